// The replaced global operator new and delete of the allocation test program. Kept apart
// from the tests so that no call site sees malloc and free behind new and delete.
#include "allocation_hooks.h"

#include <cstdlib>
#include <new>

namespace {

std::size_t allocationCount = 0;
std::size_t liveAllocationCount = 0;
// Allocations still allowed before every further one fails; negative: none fails.
long allocationsBeforeFailure = -1;

} // namespace

namespace VeltTest {

std::size_t AllocationCount() noexcept { return allocationCount; }

std::size_t LiveAllocationCount() noexcept { return liveAllocationCount; }

MemoryRunsOut::MemoryRunsOut(long allowed) noexcept { allocationsBeforeFailure = allowed; }

MemoryRunsOut::~MemoryRunsOut() { allocationsBeforeFailure = -1; }

} // namespace VeltTest

void* operator new(std::size_t size)
{
    if (allocationsBeforeFailure == 0)
        throw std::bad_alloc();
    if (allocationsBeforeFailure > 0)
        --allocationsBeforeFailure;
    ++allocationCount;
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        ++liveAllocationCount;
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void operator delete(void* memory) noexcept
{
    if (memory != nullptr)
        --liveAllocationCount;
    std::free(memory);
}

void operator delete[](void* memory) noexcept { ::operator delete(memory); }

void operator delete(void* memory, std::size_t) noexcept { ::operator delete(memory); }

void operator delete[](void* memory, std::size_t) noexcept { ::operator delete(memory); }
