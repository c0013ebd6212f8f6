# One place that sets the project's warnings for every target; RTTY_WERROR (the test
# command's builds) makes each of them an error.
option(RTTY_WERROR "Treat every warning as an error" OFF)
function(rtty_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
    if(RTTY_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
