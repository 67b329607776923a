// The replaced global operator new of the allocation failure test: it counts live blocks and
// can make every allocation from the N-th on fail, sparing those one library makes.
#ifndef VELT_FAILING_ALLOCATOR_H
#define VELT_FAILING_ALLOCATOR_H

#include <cstddef>

namespace VeltTest {

// Blocks allocated through the global operator new and not yet freed.
std::size_t LiveAllocations() noexcept;

// Allocations made with the library that holds this address anywhere on the call stack
// always succeed: the simulated driver stands for NI's, which fails by status, not by
// throwing, so only the module's own allocations are made to fail.
void SpareAllocationsOfLibraryAt(const void* address) noexcept;

// While it lives, the nth allocation (counted from 1) and every later one throw
// std::bad_alloc, as when memory has run out.
class AllocationsFailFrom {
public:
    explicit AllocationsFailFrom(std::size_t nth) noexcept;
    ~AllocationsFailFrom();
    AllocationsFailFrom(const AllocationsFailFrom&) = delete;
    AllocationsFailFrom& operator=(const AllocationsFailFrom&) = delete;

    // Whether any allocation failed so far.
    bool Failed() const noexcept;
};

} // namespace VeltTest

#endif // VELT_FAILING_ALLOCATOR_H
