// The benchmark program: checks that allocations inside the module are counted, measures a
// device's memory, runs the benchmarks, then prints the summary with the targets.
#include "bench_names.h"
#include "device_memory.h"
#include "host_device.h"
#include "summary.h"

#include <benchmark/benchmark.h>

#include <exception>
#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Kept loaded for the whole run, so that each benchmark's device does not load it anew.
    std::unique_ptr<VeltBench::HostModule> module;
    VeltBench::DeviceMemory memory;
    try {
        VeltBench::PrepareSimulator();
        module = std::make_unique<VeltBench::HostModule>();
        VeltBench::RequireModuleAllocationsCounted(module->Exports());
        memory = VeltBench::MeasureDeviceMemory(module->Exports());
    } catch (const std::exception& error) {
        std::cerr << "velt_bench: " << error.what() << '\n';
        return 2;
    }

    VeltBench::RegisterHostCallBenchmarks();
    VeltBench::RegisterTableScalingBenchmarks();
    VeltBench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool targetsHold = VeltBench::PrintSummary(std::cout, reporter.Rows(), memory);
    benchmark::Shutdown();
    // A missed target is reported, not an error of the program: timings depend on the machine.
    std::cout << (targetsHold ? "All targets hold.\n" : "Some targets do not hold.\n");
    return 0;
}
