# What a user receives: `cmake --install` of the build must deliver exactly INSTALLED, and the
# CPack ZIP exactly PACKAGED (file names, in any order). The simulated driver is in neither.
#
# Run as: cmake -DBUILD_DIR=build/windows -DCONFIG=Release -DWORK_DIR=dir -DINSTALLED=a.dll
#               -DPACKAGED=a.dll;b.exe;c.txt -P check_package.cmake

cmake_minimum_required(VERSION 3.25)

foreach(required BUILD_DIR CONFIG WORK_DIR INSTALLED PACKAGED)
    if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
        message(FATAL_ERROR "check_package: ${required} is not set")
    endif()
endforeach()

# The names of the files below a folder, relative to it, sorted.
function(files_below folder out)
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
    list(SORT found)
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(problems "")
function(expect_files what expected actual)
    list(SORT expected)
    if(NOT "${expected}" STREQUAL "${actual}")
        set(problems "${problems}  ${what}: expected '${expected}', got '${actual}'\n" PARENT_SCOPE)
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}" --prefix "${WORK_DIR}/install"
    OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install ${BUILD_DIR} failed")
endif()
files_below("${WORK_DIR}/install" installed)
expect_files("cmake --install" "${INSTALLED}" "${installed}")

execute_process(COMMAND cpack --config "${BUILD_DIR}/CPackConfig.cmake" -C "${CONFIG}" -B "${WORK_DIR}/package"
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
file(GLOB archives "${WORK_DIR}/package/*.zip")
list(LENGTH archives archive_count)
if(NOT result EQUAL 0 OR NOT archive_count EQUAL 1)
    message(FATAL_ERROR "cpack made no single ZIP:\n${output}")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}/unpacked")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${archives}" WORKING_DIRECTORY "${WORK_DIR}/unpacked"
    RESULT_VARIABLE result)
files_below("${WORK_DIR}/unpacked" packaged)
expect_files("the ZIP" "${PACKAGED}" "${packaged}")

if(problems)
    message(FATAL_ERROR "${problems}")
endif()
get_filename_component(archive_name "${archives}" NAME)
message("cmake --install: ${installed}; ${archive_name}: ${packaged}")
