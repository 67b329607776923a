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

# Bounds checks in the standard library's containers and strings, for the code that reads
# what people type and load (the tools, the simulator's settings and model): an index past
# the end stops the program with a message instead of reading a neighbour's bytes. The device
# library leaves them out: a failed check would end the host with it.
function(velt_checked_containers target)
    target_compile_definitions(${target} PRIVATE _GLIBCXX_ASSERTIONS)
endfunction()
