# Sanitizer and fuzzing instrumentation of every target of the build, chosen by cache
# variables so that a preset turns it on without touching any target.
include_guard(GLOBAL)

set(VELT_SANITIZERS "" CACHE STRING
    "Sanitizers every target is built with, e.g. address;undefined (empty: none)")
option(VELT_FUZZING "Instrument every target for libFuzzer's coverage guidance (clang only)" OFF)

if(VELT_SANITIZERS)
    list(JOIN VELT_SANITIZERS "," velt_sanitizer_list)
    # Every report ends the program: a test that only prints a report would still pass.
    add_compile_options(-fsanitize=${velt_sanitizer_list} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${velt_sanitizer_list})
endif()

if(VELT_FUZZING)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VELT_FUZZING needs clang (libFuzzer); this build uses ${CMAKE_CXX_COMPILER_ID}")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The sanitizers' run-time options, in every program of the build (and no library: the
# runtime asks the program).
if(VELT_SANITIZERS OR VELT_FUZZING)
    add_library(velt_sanitizer_options OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_options.c)
    velt_warnings(velt_sanitizer_options)
    link_libraries("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:velt_sanitizer_options>")
endif()

# clang links the sanitizer runtime (and libFuzzer) into executables only: a shared library
# reaches them through the program that loads it, so its link must allow symbols that
# are undefined until then. GCC links its shared runtimes into every library instead.
function(velt_sanitized_shared_library target)
    if((VELT_SANITIZERS OR VELT_FUZZING) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_link_options(${target} PRIVATE -Wl,-z,undefs)
    endif()
endfunction()
