# Every test program once under valgrind memcheck, with all its cases: the memcheck preset,
# which is the default build (step 10's, the same programs with the same flags) with one more
# test per test program, label memcheck, running the whole program under valgrind; a long
# program's cases are shared out over a few such runs. The programs the tests start (velthost,
# the driver's probes) are checked too; an error or a definite or indirect leak in any process
# fails (cmake/memcheck_run.sh reads every log). Afterwards the folder is configured as the
# default preset again, so that a plain ctest there never starts valgrind.
need_build_packages || exit 1
need_packages valgrind || exit 1
need_locale de_DE.UTF-8 || exit 1
started=$SECONDS
build=build/default
# Each test writes its program's logs afresh; a program gone from the build leaves none behind.
rm -rf "$build/valgrind"
cmake --workflow --preset memcheck
status=$?

# valgrind puts its own operator new in place of every other, so a program that counts
# allocations with its own never sees one: those run in the plain and sanitized suites.
echo "Skipped under valgrind, since they replace operator new:"
ctest --test-dir "$build" -N -L replaces-operator-new
echo "valgrind memcheck: $(find "$build/valgrind" -name '*.valgrind' 2>/dev/null | wc -l) processes checked in $((SECONDS - started)) s"
cmake --preset default > /dev/null || status=1
[ "$status" -eq 0 ]
