#!/usr/bin/env bash
# The benchmark command: installs what is missing, builds an optimised build of its own in
# build/bench, runs the benchmarks and prints their results with the summary table, then
# velthost's pulse trains with their timing. Arguments go to the benchmark program, e.g.
# --benchmark_filter=WriteProperty; "pulse [MS COUNT PERIOD_MS]..." runs the trains alone, each
# idle and beside a load, at normal and real-time priority, and with 1 ms driver calls.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. scripts/lib.sh

need_build_packages
cmake --preset default -B build/bench -DCMAKE_BUILD_TYPE=Release \
    -DVELT_BUILD_TESTS=OFF -DVELT_BUILD_TOOLS=ON -DVELT_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j2 --target velt_bench velt_pulse_bench

# Many short repetitions in random order: a build running beside them disturbs some
# repetitions of every benchmark rather than all of one. The simulator's log and waveform
# would be measured with every call: they stay off. The module loads this build's simulator,
# never NI's driver.
simulated() {
    env -u NICAIU_SIM_LOG -u NICAIU_SIM_VCD -u NICAIU_SIM_FAULTS -u NICAIU_SIM_UNPLUG -u NICAIU_SIM_DEVICES \
        -u NICAIU_SIM_CALL_LATENCY_US \
        VELT_DAQMX_LIBRARY="$root/build/bench/sim/libnicaiu.so" "$@"
}

if [ "${1:-}" = pulse ]; then
    shift
    simulated build/bench/bench/velt_pulse_bench "$@"
    exit 0
fi
simulated build/bench/bench/velt_bench \
    --benchmark_repetitions=10 --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true "$@"
echo
echo "Pulse trains of velthost against the simulator:"
simulated build/bench/bench/velt_pulse_bench
