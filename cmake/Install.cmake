# What `cmake --install` puts in place: each program in bin with its manual page in
# man1, and the README and licence in the doc folder. A new program adds one line,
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

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
