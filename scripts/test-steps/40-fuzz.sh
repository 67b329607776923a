# The fuzz targets (fuzz/) with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, build/fuzz), each for VELT_FUZZ_SECONDS (60 by default); any finding fails.
#
# The checked-in seeds and fixed findings are replayed first; a finding's input is left in
# build/fuzz/findings/<target>/. A target's run is one process on one core, so as many targets
# run at once as there are cores (VELT_FUZZ_JOBS): each still gets its full time.
# The tools' libraries that targets fuzz need nlohmann-json (velthost's JSON output).
need_packages cmake ninja-build clang libclang-rt-14-dev nlohmann-json3-dev || exit 1
started=$SECONDS
seconds=${VELT_FUZZ_SECONDS:-60}
jobs=${VELT_FUZZ_JOBS:-$(nproc)}
cmake --workflow --preset fuzz || exit 1

# The sanitizers' options are built into the targets (cmake/sanitizer_options.c).
# The module loads the driver the variable names: this build's simulator, never NI's.
export VELT_DAQMX_LIBRARY=$PWD/build/fuzz/sim/libnicaiu.so
stamp=build/fuzz/run-started
touch "$stamp"

# Fuzzes one target, then replays under valgrind the inputs it found; writes its report to
# build/fuzz/<target>.report and fails on a finding.
fuzz_target() {
    local binary=$1 target corpus findings log replay
    target=$(basename "$binary")
    # New inputs go to the first folder, a working copy; the checked-in seeds stay as they are.
    corpus=build/fuzz/corpus/$target
    findings=build/fuzz/findings/$target
    log=build/fuzz/$target.log
    mkdir -p "$corpus" "$findings"
    exec > "build/fuzz/$target.report" 2>&1
    if ! "$binary" -max_total_time="$seconds" -max_len=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$target" > "$log" 2>&1; then
        echo "$target: FINDING (log: $log, input in $findings/)"
        grep -v -E '^#[0-9]+|^INFO:|^"' "$log" | tail -n 60
        echo "Reproduce with: $binary $findings/<file>; once mended, add the file to fuzz/regressions/$target/"
        return 1
    fi
    echo "$target: $(sed -n 's/^stat::number_of_executed_units: *//p' "$log") runs in $seconds s, no finding"
    # The sanitizers do not see reads of uninitialised memory; valgrind does. The inputs this
    # run found run again under memcheck, in the replay program of the default build (step 10),
    # with that build's simulator: the replay program steers the copy it links, which must be
    # the one the module loads.
    replay=build/default/fuzz/$target
    if [ -x "$replay" ] && command -v valgrind > /dev/null; then
        find "$corpus" -type f -newer "$stamp" > "$log.new"
        if ! xargs -r -a "$log.new" env VELT_DAQMX_LIBRARY="$PWD/build/default/sim/libnicaiu.so" valgrind -q --error-exitcode=1 --track-origins=yes --leak-check=full \
            --errors-for-leak-kinds=definite,indirect "$replay" > "$log.memcheck" 2>&1; then
            echo "$target: valgrind memcheck finding (log: $log.memcheck)"
            grep -v '^replaying' "$log.memcheck" | tail -n 60
            return 1
        fi
        echo "$target: $(wc -l < "$log.new") new inputs clean under valgrind memcheck"
    fi
}

targets=(build/fuzz/fuzz/*_fuzzer)
running=0
for binary in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    target=$(basename "$binary")
    rm -f "build/fuzz/$target.status"
    ( fuzz_target "$binary"; echo $? > "build/fuzz/$target.status" ) &
    running=$((running + 1))
done
wait

# The reports in the targets' order, whichever finished first.
failed=0
for binary in "${targets[@]}"; do
    target=$(basename "$binary")
    cat "build/fuzz/$target.report"
    [ "$(cat "build/fuzz/$target.status" 2>/dev/null)" = 0 ] || failed=1
done
echo "fuzzing done in $((SECONDS - started)) s ($jobs at a time)"
[ "$failed" -eq 0 ]
