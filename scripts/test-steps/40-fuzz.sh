# The fuzz targets (fuzz/) with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, build/fuzz), each for VELT_FUZZ_SECONDS (60 by default); any finding fails.
#
# The checked-in seeds and fixed findings are replayed first; a finding's input is left in
# build/fuzz/findings/<target>/.
# The tools' libraries that targets fuzz need nlohmann-json (velthost's JSON output).
need_packages cmake ninja-build clang libclang-rt-14-dev nlohmann-json3-dev || exit 1
started=$SECONDS
seconds=${VELT_FUZZ_SECONDS:-60}
cmake --workflow --preset fuzz || exit 1

# The sanitizers' options are built into the targets (cmake/sanitizer_options.c).
# The module loads the driver the variable names: this build's simulator, never NI's.
export VELT_DAQMX_LIBRARY=$PWD/build/fuzz/sim/libnicaiu.so
failed=0
stamp=build/fuzz/run-started
touch "$stamp"
for binary in build/fuzz/fuzz/*_fuzzer; do
    target=$(basename "$binary")
    # New inputs go to the first folder, a working copy; the checked-in seeds stay as they are.
    corpus=build/fuzz/corpus/$target
    findings=build/fuzz/findings/$target
    log=build/fuzz/$target.log
    mkdir -p "$corpus" "$findings"
    if "$binary" -max_total_time="$seconds" -max_len=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$target" > "$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "$target: $runs runs in $seconds s, no finding"
        # The sanitizers do not see reads of uninitialised memory; valgrind does. The inputs
        # this run found run again under memcheck, in the replay program the valgrind step
        # built, with that build's simulator: the replay program steers the copy it links, which
        # must be the one the module loads.
        replay=build/memcheck/fuzz/$target
        if [ -x "$replay" ] && command -v valgrind > /dev/null; then
            find "$corpus" -type f -newer "$stamp" > "$log.new"
            if xargs -r -a "$log.new" env VELT_DAQMX_LIBRARY="$PWD/build/memcheck/sim/libnicaiu.so" valgrind -q --error-exitcode=1 --track-origins=yes --leak-check=full \
                --errors-for-leak-kinds=definite,indirect "$replay" > "$log.memcheck" 2>&1; then
                echo "$target: $(wc -l < "$log.new") new inputs clean under valgrind memcheck"
            else
                echo "$target: valgrind memcheck finding (log: $log.memcheck)"
                grep -v '^replaying' "$log.memcheck" | tail -n 60
                failed=1
            fi
        fi
    else
        echo "$target: FINDING (log: $log, input in $findings/)"
        grep -v -E '^#[0-9]+|^INFO:|^"' "$log" | tail -n 60
        echo "Reproduce with: $binary $findings/<file>; once mended, add the file to fuzz/regressions/$target/"
        failed=1
    fi
done
echo "fuzzing done in $((SECONDS - started)) s"
[ "$failed" -eq 0 ]
