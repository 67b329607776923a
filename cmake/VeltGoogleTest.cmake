# GoogleTest for the test suite: the installed package on a native build, and built from
# Debian's sources (/usr/src/googletest) with the project's compiler in a cross build.
set(VELT_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, built with the project when no installed package fits the target")

if(NOT CMAKE_CROSSCOMPILING)
    find_package(GTest QUIET)
endif()

if(NOT TARGET GTest::gtest)
    if(NOT EXISTS ${VELT_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest: no package found and no sources in ${VELT_GOOGLETEST_SOURCE_DIR}")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    # With MSVC, the tests and GoogleTest share the DLL runtime the project uses.
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${VELT_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
