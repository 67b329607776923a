# velthost's install component (check_tool) must deliver velthost and its manual page beside
# it, and nothing else.
#
# Run as: cmake -DBUILD_DIR=build/default -DWORK_DIR=dir -P check_install.cmake

cmake_minimum_required(VERSION 3.25)
include(GNUInstallDirs)

file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component check_tool --prefix "${WORK_DIR}"
    OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install ${BUILD_DIR} --component check_tool failed")
endif()
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
list(SORT found)
set(expected "${CMAKE_INSTALL_BINDIR}/velthost;${CMAKE_INSTALL_MANDIR}/man1/velthost.1")
list(SORT expected)
if(NOT "${found}" STREQUAL "${expected}")
    message(FATAL_ERROR "velthost's install: expected '${expected}', got '${found}'")
endif()
