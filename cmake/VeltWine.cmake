# Running the test suite's cross-built Windows programs under Wine: a private, quiet Wine
# prefix per build tree that never shows a dialog, and the driver's folder on the DLL path.
include_guard(GLOBAL)

# True when the tests are Windows programs that CTest starts through Wine.
set(VELT_TESTS_UNDER_WINE OFF)
if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(VELT_TESTS_UNDER_WINE ON)
endif()

# Put in front of an absolute build path (a $<TARGET_FILE:...> too) that a test program
# receives: Wine shows the Unix root as drive Z:, and a Windows program needs a drive.
set(VELT_TEST_PATH_PREFIX "")
if(VELT_TESTS_UNDER_WINE)
    set(VELT_TEST_PATH_PREFIX "Z:")
endif()

if(NOT VELT_TESTS_UNDER_WINE)
    return()
endif()

set(VELT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of the Windows tests")

# One Wine session for the whole run: the first test creates the prefix (once; it takes
# seconds and must not happen in several tests at once) and starts a server that outlives
# each program and ends by itself shortly after the last one. Nothing kills it: another
# run in the same build tree may still be using it.
add_test(NAME wine_session COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine-session.sh)
set_tests_properties(wine_session PROPERTIES FIXTURES_SETUP wine)

# Runs the named tests with the Wine settings. The module loads the simulator of this build,
# named by VELT_DAQMX_LIBRARY, and a host that wants the simulator's control functions before
# the module has loaded it finds nicaiu.dll on Wine's DLL search path.
function(velt_wine_tests)
    set(environment
        WINEPREFIX=${VELT_WINEPREFIX}
        WINEDEBUG=-all
        "WINEDLLOVERRIDES=mscoree,mshtml="
        DISPLAY=)
    if(TARGET nicaiu)
        list(APPEND environment "WINEPATH=Z:$<TARGET_FILE_DIR:nicaiu>" "VELT_DAQMX_LIBRARY=Z:$<TARGET_FILE:nicaiu>")
    endif()
    foreach(test IN LISTS ARGN)
        if(NOT test STREQUAL "wine_session")
            set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine)
        endif()
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${environment})
    endforeach()
endfunction()

velt_wine_tests(wine_session)
