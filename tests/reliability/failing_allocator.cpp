// The replaced global operator new and delete of the allocation failure test. The module
// loaded at run time shares the C++ runtime with the program, so these serve its
// allocations too.
#include "failing_allocator.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <new>

namespace {

std::size_t liveAllocations = 0;
bool armed = false;
std::size_t allocationsSeen = 0;
std::size_t failFrom = 0;
std::size_t failures = 0;
const void* sparedLibrary = nullptr;

bool CalledFromSparedLibrary() noexcept
{
    if (sparedLibrary == nullptr)
        return false;
    void* frames[64];
    const int count = backtrace(frames, 64);
    for (int frame = 1; frame < count; ++frame) {
        Dl_info info{};
        if (dladdr(frames[frame], &info) != 0 && info.dli_fbase == sparedLibrary)
            return true;
    }
    return false;
}

} // namespace

namespace VeltTest {

std::size_t LiveAllocations() noexcept { return liveAllocations; }

void SpareAllocationsOfLibraryAt(const void* address) noexcept
{
    Dl_info info{};
    sparedLibrary = dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
    // The first backtrace loads the unwinder; it must not happen inside a counted call.
    void* frames[4];
    backtrace(frames, 4);
}

AllocationsFailFrom::AllocationsFailFrom(std::size_t nth) noexcept
{
    allocationsSeen = 0;
    failures = 0;
    failFrom = nth;
    armed = true;
}

AllocationsFailFrom::~AllocationsFailFrom() { armed = false; }

bool AllocationsFailFrom::Failed() const noexcept { return failures != 0; }

} // namespace VeltTest

void* operator new(std::size_t size)
{
    if (armed && !CalledFromSparedLibrary() && ++allocationsSeen >= failFrom) {
        ++failures;
        throw std::bad_alloc();
    }
    void* memory = std::malloc(size != 0 ? size : 1);
    if (memory == nullptr)
        throw std::bad_alloc();
    ++liveAllocations;
    return memory;
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void operator delete(void* memory) noexcept
{
    if (memory != nullptr)
        --liveAllocations;
    std::free(memory);
}

void operator delete[](void* memory) noexcept { ::operator delete(memory); }

void operator delete(void* memory, std::size_t) noexcept { ::operator delete(memory); }

void operator delete[](void* memory, std::size_t) noexcept { ::operator delete(memory); }
