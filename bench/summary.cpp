// Gathering the runs as the console reporter prints them, and printing the summary tables
// in Markdown, ready for docs/benchmarks.md.
#include "summary.h"

#include "bench_names.h"
#include "host_device.h"
#include "measure.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace VeltBench {
namespace {

// Largest paired ratio that still holds, the limit itself included. It is also printed in the
// target line.
constexpr double WriteTargetRatio = 2.0;
// Ascending: the first count is the base of each growth ratio and the last is the one judged. The
// column headings, the "1 : 2 : 3 : 4" text and the limits of 4x and 1000x in PrintSummary are
// written out for these four values and must change with them.
const std::int64_t TableCounts[] = {10, 100, 1000, 10000};

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A counter the run never set reads as 0. PrintSummary therefore takes a paired ratio of 0 as no
// ratio at all.
double Counter(const benchmark::BenchmarkReporter::Run& run, const char* name)
{
    const auto found = run.counters.find(name);
    return found != run.counters.end() ? found->second.value : 0.0;
}

// Up to three significant digits, whole numbers from 1000 on; exactly zero prints as 0.
std::string Figure(double value)
{
    if (value == 0.0)
        return "0";
    char text[32];
    // "%.3g" alone would print 1234 as 1.23e+03, hence the switch at 1000. Small averages keep
    // their digits: 0.00123 does not round to 0.
    std::snprintf(text, sizeof text, value >= 1000.0 ? "%.0f" : "%.3g", value);
    return text;
}

std::string Ratio(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The first matching row, or null. The pointer goes into the caller's vector and lasts only while
// that is unchanged. The default count of 0 fits benchmarks without a property count.
const SummaryRow* Find(const std::vector<SummaryRow>& rows, const std::string& family, std::int64_t count = 0)
{
    for (const SummaryRow& row : rows) {
        if (row.family == family && row.count == count)
            return &row;
    }
    return nullptr;
}

bool IsTableRow(const SummaryRow& row) { return StartsWith(row.family, TablePrefix); }

// Rows that are not one host call each: the table's growth and the paired ratio.
bool IsHostCallRow(const SummaryRow& row) { return !IsTableRow(row) && row.family != PairedName; }

// Every host call except creating and deleting a device must allocate nothing.
bool MustNotAllocate(const SummaryRow& row) { return row.family != LifecycleName; }

} // namespace

// The repetitions of a benchmark and their aggregates share one run name, so they all land in one
// row. The reference is good until the next call, which may add a row and move the others.
SummaryRow& SummaryReporter::RowFor(const Run& run)
{
    const std::string key = run.run_name.str();
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found != keys.end())
        return rows[static_cast<std::size_t>(found - keys.begin())];
    // keys[i] names rows[i]: both vectors grow together and neither may be reordered alone.
    keys.push_back(key);
    rows.emplace_back();
    SummaryRow& row = rows.back();
    row.order = run.family_index;
    row.family = run.run_name.function_name;
    // The argument of a table benchmark is its property count.
    row.count = run.run_name.args.empty() ? 0 : std::stoll(run.run_name.args);
    return row;
}

std::vector<SummaryRow> SummaryReporter::Rows() const
{
    // Sorts a copy, because RowFor finds a row by its key's position.
    std::vector<SummaryRow> ordered = rows;
    std::stable_sort(ordered.begin(), ordered.end(), [](const SummaryRow& left, const SummaryRow& right) {
        return left.order != right.order ? left.order < right.order : left.count < right.count;
    });
    return ordered;
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    // Later figures overwrite earlier ones in the same row, so the aggregates have to arrive after
    // the repetitions they sum up.
    for (const Run& run : runs) {
        // Fitted complexity and its error are not the time of a call.
        if (run.report_big_o || run.report_rms)
            continue;
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        if (aggregate && run.aggregate_name != "median" && run.aggregate_name != "mean")
            continue;
        SummaryRow& row = RowFor(run);
        if (run.error_occurred) {
            // Nothing clears the error again: one failed repetition marks the whole benchmark as
            // skipped, even if others gave figures.
            row.error = run.error_message;
            continue;
        }
        // A single run stands for itself; repetitions give their median time and mean counts.
        if (!aggregate || run.aggregate_name == "median") {
            // The multiplier is the number of time units in a second. A run reported as 2.5
            // microseconds gives 2.5 * 1e9 / 1e6 = 2500 ns.
            row.nanoseconds = run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            row.pairedRatio = Counter(run, PairedRatioCounter);
        }
        if (!aggregate || run.aggregate_name == "mean") {
            // With repetitions of 0, 0 and 3 allocations the median would be 0, while the mean of
            // 1 reveals them.
            row.allocations = Counter(run, AllocationsCounter);
            row.bytes = Counter(run, BytesCounter);
        }
    }
}

// Prints the tables first and the verdicts last, collecting on the way what the verdicts need. The
// growth and paired targets are judged only when their figures exist; without them their lines are
// left out and the result is unaffected.
bool PrintSummary(std::ostream& out, const std::vector<SummaryRow>& rows, const DeviceMemory& memory)
{
    bool targetsHold = true;
    std::vector<std::string> allocating;
    for (const SummaryRow& row : rows) {
        if (!row.error.empty()) {
            out << "skipped: " << row.family << ": " << row.error << '\n';
            // A skipped benchmark counts as a missed target, since nothing was measured to show
            // that it holds.
            targetsHold = false;
        } else if (MustNotAllocate(row) && row.allocations != 0.0) {
            // Compared with exactly zero above, so even one allocation averaged over many
            // iterations is listed. The count tells the sizes of a table benchmark apart, as in
            // family/1000.
            allocating.push_back(row.count != 0 ? row.family + "/" + std::to_string(row.count) : row.family);
        }
    }

    const SummaryRow* floor = Find(rows, FloorName);
    out << "\n## Summary\n\n";
    // The floor is the divisor of every ratio below. One that never got a time is still 0, and the
    // table is then left out.
    if (floor != nullptr && floor->nanoseconds > 0.0) {
        out << "Floor: " << FloorName << ", the driver call alone, " << Figure(floor->nanoseconds)
            << " ns of CPU time per call. Each call's time relative to it, medians over the "
               "repetitions:\n\n";
        out << "| host call | x floor | allocs/call | bytes/call |\n|---|---:|---:|---:|\n";
        for (const SummaryRow& row : rows) {
            if (!IsHostCallRow(row) || !row.error.empty())
                continue;
            out << "| " << row.family << " | " << Ratio(row.nanoseconds / floor->nanoseconds) << " | "
                << Figure(row.allocations) << " | " << Figure(row.bytes) << " |\n";
        }
    }

    const SummaryRow* paired = Find(rows, PairedName);
    if (paired != nullptr && paired->error.empty() && paired->pairedRatio > 0.0)
        out << "\n"
            << WriteValueOpenName
            << " against the floor in alternating batches, under the same load: " << Ratio(paired->pairedRatio)
            << "x.\n";

    out << "\nProperty table: time per call relative to 10 properties (log2 of the count grows "
           "1 : 2 : 3 : 4).\n\n| call | 10 | 100 | 1,000 | 10,000 | allocs/call |\n|---|---:|---:|---:|---:|---:|\n";
    // The largest growth from the fewest to the most properties, of the lookups and of the walk.
    double lookupGrowth = 0.0;
    double walkGrowth = 0.0;
    // Each text must equal what follows TablePrefix in the registered name, or Find returns null
    // and the line is not printed.
    for (const char* what : {"WriteProperty", "ReadProperty", "HasProperty", "GetPropertyNameAt all"}) {
        const std::string family = std::string(TablePrefix) + what;
        const SummaryRow* base = Find(rows, family, TableCounts[0]);
        if (base == nullptr || base->nanoseconds <= 0.0)
            continue;
        // A walk over all names: per name, so that flat means constant time per call.
        const bool walk = StartsWith(what, "GetPropertyNameAt");
        out << "| " << what << (walk ? " (per name)" : "") << " |";
        double allocations = 0.0;
        for (const std::int64_t count : TableCounts) {
            const SummaryRow* row = Find(rows, family, count);
            if (row == nullptr) {
                // The dash keeps the later figures under their own headings.
                out << " - |";
                continue;
            }
            // For a walk, 200 ns over 10 names is 20 ns each and 400,000 ns over 10,000 names is
            // 40 ns each, a growth of 2.00.
            const double perCall = walk ? row->nanoseconds / static_cast<double>(count) : row->nanoseconds;
            const double basePerCall =
                walk ? base->nanoseconds / static_cast<double>(TableCounts[0]) : base->nanoseconds;
            out << ' ' << Ratio(perCall / basePerCall) << " |";
            // The largest over all sizes, so that an allocation at just one of them shows in the
            // single column.
            allocations = std::max(allocations, row->allocations);
            // The three lookups share one maximum, so the worst of them decides their target. Only
            // the last count feeds it; the sizes between are just printed.
            double& growth = walk ? walkGrowth : lookupGrowth;
            if (count == TableCounts[std::size(TableCounts) - 1])
                growth = std::max(growth, perCall / basePerCall);
        }
        out << ' ' << Figure(allocations) << " |\n";
    }

    // Divides as floating point to keep fractions: 25,000 allocations over 10,000 properties give
    // 2.5.
    const auto perProperty = [&](double total) { return Figure(total / static_cast<double>(memory.tableCount)); };
    // These figures are for information and have no part in the returned verdict.
    out << "\nMemory, from CreateDevice through Initialize: one " << DeviceName << " holds " << memory.device.heldBytes
        << " bytes of heap (" << memory.device.count << " allocations asking " << memory.device.bytes
        << " bytes), of which a task and channel of the simulated driver hold " << memory.driverShare.heldBytes << " ("
        << memory.driverShare.count << " allocations). A table of " << memory.tableCount
        << " bound integer properties holds " << perProperty(static_cast<double>(memory.table.heldBytes))
        << " bytes per property (" << perProperty(static_cast<double>(memory.table.count)) << " allocations).\n";

    out << "\nTargets:\n- zero allocations per call in steady state: ";
    if (allocating.empty()) {
        out << "holds\n";
    } else {
        targetsHold = false;
        out << "MISSED by";
        for (const std::string& name : allocating)
            out << ' ' << name << ';';
        out << '\n';
    }
    // Growth still at 0 means no lookup had both a base and a row at the largest count.
    if (lookupGrowth > 0.0) {
        // log2(10000) / log2(10) = 4: a lookup may cost that much more, no more.
        const bool holds = lookupGrowth <= 4.0;
        targetsHold = targetsHold && holds;
        out << "- lookups by name grow no faster than the logarithm of the count: " << (holds ? "holds" : "MISSED")
            << " (at most " << Ratio(lookupGrowth) << "x from 10 to 10,000 properties, the logarithm 4x)\n";
    }
    if (walkGrowth > 0.0) {
        // Linear per call would be 1000x from 10 to 10,000 names.
        const bool holds = walkGrowth < 1000.0;
        targetsHold = targetsHold && holds;
        out << "- GetPropertyNameAt over all names, per call, no worse than linear in the count: "
            << (holds ? "holds" : "MISSED") << " (" << Ratio(walkGrowth)
            << "x from 10 to 10,000 names, linear 1000x)\n";
    }
    // Judged by the paired ratio: the separate benchmarks ran at different moments.
    if (paired != nullptr && paired->error.empty() && paired->pairedRatio > 0.0) {
        const bool holds = paired->pairedRatio <= WriteTargetRatio;
        targetsHold = targetsHold && holds;
        out << "- " << WriteValueOpenName << " within " << WriteTargetRatio
            << "x the floor: " << (holds ? "holds" : "MISSED") << " (" << Ratio(paired->pairedRatio) << "x, paired)\n";
    }
    return targetsHold;
}

} // namespace VeltBench
