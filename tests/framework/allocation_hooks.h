// The replaced global operator new of the allocation tests: it counts every allocation
// and the ones not yet freed, and can be told to fail after a number of them.
#ifndef VELT_ALLOCATION_HOOKS_H
#define VELT_ALLOCATION_HOOKS_H

#include <cstddef>

namespace VeltTest {

// Allocations made through the global operator new so far.
std::size_t AllocationCount() noexcept;

// Allocations made through the global operator new and not yet given back to operator
// delete: the same before and after a piece of work that leaks nothing.
std::size_t LiveAllocationCount() noexcept;

// While it lives, only the given number of allocations succeed; the rest throw
// std::bad_alloc.
class MemoryRunsOut {
public:
    explicit MemoryRunsOut(long allowed) noexcept;
    ~MemoryRunsOut();
    MemoryRunsOut(const MemoryRunsOut&) = delete;
    MemoryRunsOut& operator=(const MemoryRunsOut&) = delete;
};

} // namespace VeltTest

#endif // VELT_ALLOCATION_HOOKS_H
