# Every test program once under valgrind memcheck, with all its cases, in build/memcheck: the
# memcheck preset, whose tests (label memcheck) are one whole-program run per test program.
# The programs the tests start (velthost, the driver's probes) are checked too; an error or
# a definite or indirect leak in any process fails (cmake/memcheck_run.sh reads every log).
need_build_packages || exit 1
need_packages valgrind || exit 1
need_locale de_DE.UTF-8 || exit 1
started=$SECONDS
build=build/memcheck
# Each test writes its program's logs afresh; a program gone from the build leaves none behind.
rm -rf "$build/valgrind"
cmake --workflow --preset memcheck
status=$?

# valgrind puts its own operator new in place of every other, so a program that counts
# allocations with its own never sees one: those run in the plain and sanitized suites.
echo "Skipped under valgrind, since they replace operator new:"
ctest --test-dir "$build" -N -L replaces-operator-new
echo "valgrind memcheck: $(find "$build/valgrind" -name '*.valgrind' 2>/dev/null | wc -l) processes checked in $((SECONDS - started)) s"
[ "$status" -eq 0 ]
