// Counts every heap allocation of the process through a replaced global operator new: the
// benchmarks and the steady-state test report or check allocations per host call with it.
#ifndef VELT_BENCH_ALLOCATION_COUNTER_H
#define VELT_BENCH_ALLOCATION_COUNTER_H

#include <cstdint>

namespace VeltBench {

struct AllocationTotals {
    std::uint64_t count = 0;
    // Bytes asked for.
    std::uint64_t bytes = 0;
    // Bytes the heap holds for them, less those given back (its usable sizes; with glibc
    // only, else 0): what stays allocated, transient allocations not included.
    std::int64_t heldBytes = 0;
};

// Allocations made through any form of the global operator new since the program started.
// On Linux this includes a loaded module's: it takes operator new from the process.
AllocationTotals AllocationsSoFar() noexcept;

// The allocations made between its construction and a call of Elapsed.
class AllocationWindow {
public:
    AllocationWindow() noexcept : start(AllocationsSoFar()) {}

    AllocationTotals Elapsed() const noexcept
    {
        const AllocationTotals now = AllocationsSoFar();
        return {now.count - start.count, now.bytes - start.bytes, now.heldBytes - start.heldBytes};
    }

private:
    AllocationTotals start;
};

} // namespace VeltBench

#endif // VELT_BENCH_ALLOCATION_COUNTER_H
