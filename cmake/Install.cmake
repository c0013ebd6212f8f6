# What `cmake --install` puts in place: each program in bin with its manual page in
# man1, and the README (for the installed programs) and licence in the doc folder. A new program adds one line,
# rtty_install_program(name), and writes man/name.1; the installed-programs test then
# checks its --help and --version too.
include(GNUInstallDirs)

function(rtty_install_program target)
    set(page ${PROJECT_SOURCE_DIR}/man/${target}.1)
    if(NOT EXISTS ${page})
        message(FATAL_ERROR "${target} is installed but has no manual page ${page}")
    endif()
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    set_property(GLOBAL APPEND PROPERTY RTTY_INSTALLED_PROGRAMS ${target})
endfunction()

# The README as installed, for users of the installed programs: what only concerns the
# source tree (building, testing, the scripts) stands between "<!-- source tree -->"
# and "<!-- end source tree -->" lines and is left out.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
file(READ ${PROJECT_SOURCE_DIR}/README.md rtty_readme)
set(rtty_begin "<!-- source tree -->\n")
set(rtty_end "<!-- end source tree -->\n")
string(LENGTH "${rtty_end}" rtty_end_length)
set(rtty_installed_readme "")
while(TRUE)
    string(FIND "${rtty_readme}" "${rtty_begin}" rtty_at)
    if(rtty_at EQUAL -1)
        break()
    endif()
    string(SUBSTRING "${rtty_readme}" 0 ${rtty_at} rtty_kept)
    string(APPEND rtty_installed_readme "${rtty_kept}")
    string(FIND "${rtty_readme}" "${rtty_end}" rtty_at)
    if(rtty_at EQUAL -1)
        message(FATAL_ERROR "README.md: a source-tree part without its end")
    endif()
    math(EXPR rtty_at "${rtty_at} + ${rtty_end_length}")
    string(SUBSTRING "${rtty_readme}" ${rtty_at} -1 rtty_readme)
endwhile()
string(APPEND rtty_installed_readme "${rtty_readme}")
string(REPLACE "\n\n\n" "\n\n" rtty_installed_readme "${rtty_installed_readme}")
file(WRITE ${PROJECT_BINARY_DIR}/doc/README.md "${rtty_installed_readme}")
install(FILES ${PROJECT_BINARY_DIR}/doc/README.md ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
