# Warning flags shared by every target of the project: warnings are errors on
# GCC, Clang and MSVC alike.
function(velt_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /permissive- /utf-8)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    endif()
    # Our targets only: GoogleTest, built from its sources in the Windows build, keeps its own.
    set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR ON)
endfunction()
