// The replaced global operator new of the test and benchmark programs that link it: it counts
// every allocation and the blocks still held, and can make allocations fail from the n-th on.
#ifndef VELT_TEST_COUNTING_ALLOCATOR_H
#define VELT_TEST_COUNTING_ALLOCATOR_H

#include <cstddef>
#include <cstdint>

namespace VeltTest {

struct AllocationTotals {
    std::uint64_t count = 0;
    // Bytes asked for.
    std::uint64_t bytes = 0;
    // Bytes the heap holds for them, less those given back (its usable sizes; with glibc
    // only, else 0): what stays allocated, transient allocations not included.
    std::int64_t heldBytes = 0;
};

// Allocations made through any form of the global operator new since the program started.
// Where the program shares its C++ runtime with a loaded module (ELF), the module's too.
AllocationTotals AllocationsSoFar() noexcept;

// Blocks allocated through the global operator new and not yet given back: the same before
// and after a piece of work that leaks nothing.
std::size_t LiveAllocations() noexcept;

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

// While it lives, the nth allocation (counted from 1) and every later one fail, as when
// memory has run out: the throwing forms throw std::bad_alloc, the nothrow forms give null.
class AllocationsFailFrom {
public:
    explicit AllocationsFailFrom(std::size_t nth) noexcept;
    ~AllocationsFailFrom();
    AllocationsFailFrom(const AllocationsFailFrom&) = delete;
    AllocationsFailFrom& operator=(const AllocationsFailFrom&) = delete;

    // Whether any allocation failed so far.
    bool Failed() const noexcept;
};

#if !defined(_WIN32)
// Allocations made with the library that holds this address anywhere on the call stack
// always succeed: the simulated driver stands for NI's, which fails by status, not by
// throwing, so only the module's own allocations are made to fail.
void SpareAllocationsOfLibraryAt(const void* address) noexcept;
#endif

} // namespace VeltTest

#endif // VELT_TEST_COUNTING_ALLOCATOR_H
