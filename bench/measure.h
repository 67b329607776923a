// The measuring loop every benchmark shares: one call first, so that what a first call sets
// up is not counted, then the timed calls with their allocations reported per call.
#ifndef VELT_BENCH_MEASURE_H
#define VELT_BENCH_MEASURE_H

#include "counting_allocator.h"

#include <benchmark/benchmark.h>

#include <exception>
#include <string>
#include <utility>

namespace VeltBench {

using VeltTest::AllocationTotals;
using VeltTest::AllocationWindow;

// Counter names, read back by the summary.
constexpr const char* AllocationsCounter = "allocs/call";
constexpr const char* BytesCounter = "bytes/call";

// Per host call: an iteration that makes several calls divides by their number.
inline void ReportAllocations(benchmark::State& state, const AllocationTotals& totals, double callsPerIteration)
{
    state.counters[AllocationsCounter] =
        benchmark::Counter(static_cast<double>(totals.count) / callsPerIteration, benchmark::Counter::kAvgIterations);
    state.counters[BytesCounter] =
        benchmark::Counter(static_cast<double>(totals.bytes) / callsPerIteration, benchmark::Counter::kAvgIterations);
}

// call() returns whether it did what it should; a failing first call skips the benchmark
// rather than timing an error path.
template <class Call>
void MeasureCall(benchmark::State& state, Call&& call, double callsPerIteration = 1.0)
{
    if (!call()) {
        state.SkipWithError("the call failed before the loop");
        return;
    }
    const AllocationWindow window;
    for (auto _ : state)
        benchmark::DoNotOptimize(call());
    ReportAllocations(state, window.Elapsed(), callsPerIteration);
}

// Registers body under name; an exception (the module or device not usable) skips it.
template <class Body>
benchmark::internal::Benchmark* Register(const std::string& name, Body body)
{
    return benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) {
        try {
            body(state);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
        }
    });
}

} // namespace VeltBench

#endif // VELT_BENCH_MEASURE_H
