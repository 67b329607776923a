// The summary printed after a run: each host call's time as a ratio to the floor measured
// in the same run, its allocations per call, the table's growth and the checked targets.
#ifndef VELT_BENCH_SUMMARY_H
#define VELT_BENCH_SUMMARY_H

#include "device_memory.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace VeltBench {

// One benchmark's result: its median CPU time over the repetitions (unlike the elapsed
// time, it leaves out the moments other programs had the processor), and the mean
// allocation counts, so that an allocation in any repetition shows.
struct SummaryRow {
    std::int64_t order = 0; // registration order of its family
    std::string family;     // the name without the property count
    std::int64_t count = 0; // the property count of a table benchmark, else 0
    double nanoseconds = 0; // CPU time per iteration
    double allocations = 0; // per call
    double bytes = 0;       // per call
    double pairedRatio = 0; // the paired benchmark's ratio to the floor, the median
    std::string error;      // why it was skipped; empty when it ran
};

// The console reporter's output, while keeping each benchmark's figures for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override;

    // In the order the benchmarks were registered, however they were interleaved.
    std::vector<SummaryRow> Rows() const;

private:
    SummaryRow& RowFor(const Run& run);

    std::vector<SummaryRow> rows;
    std::vector<std::string> keys;
};

// Returns false when a target does not hold.
bool PrintSummary(std::ostream& out, const std::vector<SummaryRow>& rows, const DeviceMemory& memory);

} // namespace VeltBench

#endif // VELT_BENCH_SUMMARY_H
