# The unit and end-to-end tests under valgrind memcheck, in build/memcheck (the default
# preset's configuration): no leak, no invalid access, no use of uninitialised memory.
#
# The programs the tests start (velthost, the driver's probes) are checked too. Each test
# program runs once with all its cases, which is far quicker than one valgrind start per
# case and also drives many module loads and devices in one process.
need_build_packages || exit 1
need_packages valgrind binutils || exit 1
need_locale de_DE.UTF-8 || exit 1
started=$SECONDS
build=build/memcheck
logs=$PWD/$build/valgrind
cmake --preset default -B "$build" -DVELT_BUILD_FUZZERS=ON || exit 1
cmake --build "$build" -j2 || exit 1
rm -rf "$logs" && mkdir -p "$logs" || exit 1
# The module loads the driver the variable names: this build's simulator, as in the suite.
export VELT_DAQMX_LIBRARY=$PWD/$build/sim/libnicaiu.so

memcheck=(valgrind --leak-check=full --errors-for-leak-kinds=definite,indirect --error-exitcode=1
          --track-origins=yes --trace-children=yes --num-callers=40
          --suppressions="$PWD/tests/reliability/valgrind.supp")

# "PROGRAM<TAB>WORKING DIRECTORY<TAB>COMMAND" for every registered test, from CTest itself.
ctest --test-dir "$build" -N -V |
    sed -n -e 's/^[0-9]*: Test command: //p' -e 's/^[0-9]*: Working Directory: //p' |
    paste - - | awk -F '\t' '{ split($1, word, " "); print word[1] "\t" $2 "\t" $1 }' > "$logs/tests.txt" || exit 1

failed=()
declare -A done_programs=()
while IFS=$'\t' read -r program directory command; do
    # Only our own programs: not the cmake scripts of the layout check.
    [[ $program == "$PWD/$build/"* ]] || continue
    name=${program#"$PWD/$build/"}
    # A GoogleTest program runs once for all its cases; any other test as CTest runs it.
    if [[ $command == *--gtest_filter=* ]]; then
        [[ -n ${done_programs[$program]:-} ]] && continue
        done_programs[$program]=1
        run=("$program")
    else
        eval "run=($command)"
    fi
    # valgrind puts its own operator new in place of every other, so a program that counts
    # allocations with its own never sees one: those run in the plain and sanitized suites.
    # grep reads the whole listing: with -q it would stop early, and under pipefail nm's
    # broken pipe would make the test fail at random.
    if nm -C --defined-only "$program" | grep -E ' [TW] operator new\(unsigned long\)$' > /dev/null; then
        echo "skipped (replaces operator new): $name"
        continue
    fi
    log="$logs/${name//\//_}"
    program_started=$SECONDS
    if ( cd "$directory" && "${memcheck[@]}" --log-file="$log.%p.valgrind" "${run[@]}" ) > "$log.out" 2>&1; then
        echo "clean: $name ($((SECONDS - program_started)) s)"
    else
        echo "FAILED: $name (output in $log.out)"
        tail -n 30 "$log.out"
        failed+=("$name")
    fi
done < "$logs/tests.txt"

# A started program's findings are in its own log, whatever its exit code told the test.
for report in "$logs"/*.valgrind; do
    if grep -qE 'ERROR SUMMARY: [1-9]' "$report"; then
        echo "valgrind errors in $report:"
        cat "$report"
        failed+=("$report")
    fi
done

echo "valgrind memcheck: $(ls "$logs"/*.valgrind | wc -l) processes checked in $((SECONDS - started)) s"
[ ${#failed[@]} -eq 0 ]
