# Test programs of the project: how each is built, how one loads the built module, and the
# whole-program run under valgrind memcheck that a memcheck build adds to each.
include_guard(GLOBAL)

option(VELT_MEMCHECK
    "Also run every test program once, whole, under valgrind memcheck (tests labelled memcheck)" OFF)

if(VELT_MEMCHECK)
    if(CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        message(FATAL_ERROR "VELT_MEMCHECK runs the programs under valgrind: a native Linux build only")
    endif()
    find_program(VELT_VALGRIND valgrind REQUIRED DOC "valgrind, for the memcheck runs of the test programs")
    # Every process the program starts is checked too, each into its own log; an error or a
    # definite or indirect leak in any of them fails the test (memcheck_run.sh reads the logs).
    set(VELT_MEMCHECK_COMMAND ${VELT_VALGRIND}
        --leak-check=full --errors-for-leak-kinds=definite,indirect --error-exitcode=1
        --track-origins=yes --trace-children=yes --num-callers=40
        --suppressions=${PROJECT_SOURCE_DIR}/tests/reliability/valgrind.supp)
    set(VELT_MEMCHECK_LOG_DIR ${PROJECT_BINARY_DIR}/valgrind)
endif()

# The module loads the driver named here, the simulator of this build: a test never picks
# NI's driver by accident (velt_wine_tests sets the same under Wine).
set(VELT_TEST_DRIVER_ENVIRONMENT "VELT_DAQMX_LIBRARY=$<TARGET_FILE:nicaiu>")

# velt_test_program(<name> SOURCES <file>... [LIBRARIES <library>...] [ARGUMENTS <arg>...]
#                   [MEMCHECK_SHARDS <count>])
#
# Every test program goes through here, whatever registers its tests: built from its sources
# with the project's warnings and, in a memcheck build, run once with all its cases (and the
# ARGUMENTS, for a program that needs some) as the test <name>_memcheck. One valgrind start
# per program, not per case, keeps the run short and drives many module loads in one process.
# A GoogleTest program too long for one run gives MEMCHECK_SHARDS: its cases are then dealt to
# that many runs (<name>_memcheck_1 ...), GoogleTest's own sharding, which CTest spreads
# over the cores; together they run every case once.
function(velt_test_program name)
    cmake_parse_arguments(ARG "" "MEMCHECK_SHARDS" "SOURCES;LIBRARIES;ARGUMENTS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    velt_warnings(${name})
    # In an optimised build the program's own code is optimised for debugging (-Og): GoogleTest's
    # macros make large functions that take -O2 long to optimise (half a test's compile time),
    # and the tests spend their time in the code under test, which keeps the build's flags.
    # A fuzzing build's targets keep them too, for their speed.
    if(NOT VELT_FUZZING)
        target_compile_options(${name} PRIVATE
            "$<$<AND:$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>,$<NOT:$<CONFIG:Debug>>>:-Og>")
    endif()
    if(NOT VELT_MEMCHECK)
        return()
    endif()

    # valgrind puts its own operator new in place of every other, so a program that counts
    # allocations with the counting allocator never sees one: such a program carries the label
    # replaces-operator-new, which the memcheck preset leaves out. The link libraries are read
    # when the tests are written, so a library linked after this call counts too.
    set(replaces_new "$<IN_LIST:velt_test_allocator,$<TARGET_PROPERTY:${name},LINK_LIBRARIES>>")
    set(labels "$<IF:${replaces_new},memcheck;replaces-operator-new,memcheck>")
    if(NOT ARG_MEMCHECK_SHARDS OR ARG_MEMCHECK_SHARDS LESS 2)
        velt_memcheck_test(${name}_memcheck ${name} ${name} "${labels}" "" ${ARG_ARGUMENTS})
        return()
    endif()
    foreach(shard RANGE 1 ${ARG_MEMCHECK_SHARDS})
        math(EXPR index "${shard} - 1")
        velt_memcheck_test(${name}_memcheck_${shard} ${name} ${name}_${shard} "${labels}"
            "GTEST_TOTAL_SHARDS=${ARG_MEMCHECK_SHARDS};GTEST_SHARD_INDEX=${index}" ${ARG_ARGUMENTS})
        # Long runs first, so that the short ones fill the cores at the end (CTest orders a
        # first run, with no times recorded yet, by this cost).
        set_tests_properties(${name}_memcheck_${shard} PROPERTIES COST 100)
    endforeach()
endfunction()

# The test <test> that runs the program <name> under valgrind with the given labels, more
# environment and the arguments after them; its processes' logs go to valgrind/<logs>/.
function(velt_memcheck_test test name logs labels environment)
    add_test(NAME ${test}
        COMMAND sh ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/memcheck_run.sh ${VELT_MEMCHECK_LOG_DIR}/${logs}
                ${VELT_MEMCHECK_COMMAND} --log-file=${VELT_MEMCHECK_LOG_DIR}/${logs}/%p.valgrind
                $<TARGET_FILE:${name}> ${ARGN})
    set_tests_properties(${test} PROPERTIES
        LABELS "${labels}"
        ENVIRONMENT "${VELT_TEST_DRIVER_ENVIRONMENT}")
    if(environment)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${environment})
    endif()
endfunction()

# The program or library loads the built module by path, as a host does: VELT_MODULE_PATH
# names the file (as the program sees it: under Wine with a drive), built before the target.
function(velt_loads_module target)
    target_compile_definitions(${target} PRIVATE
        VELT_MODULE_PATH="${VELT_TEST_PATH_PREFIX}$<TARGET_FILE:veltmod_dal_HolbrinNI6501>")
    add_dependencies(${target} veltmod_dal_HolbrinNI6501)
endfunction()
