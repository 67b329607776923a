// The replaced global operator new and delete in all their forms: each allocation may be
// made to fail, adds to the counters, then goes to malloc (or the aligned allocator).
#include "counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#  include <malloc.h>
#endif
#if !defined(_WIN32)
#  include <dlfcn.h>
#  include <execinfo.h>
#endif

namespace {

// Relaxed: only totals are read, and never while another thread allocates on purpose.
std::atomic<std::uint64_t> allocationCount{0};
std::atomic<std::uint64_t> allocationBytes{0};
// Signed, because a stretch of work that frees more than it allocates gives a negative difference
// between two readings.
std::atomic<std::int64_t> heldBytes{0};
std::atomic<std::int64_t> liveBlocks{0};

// Failing is armed by one test thread at a time.
bool armed = false;
// Counted only while armed and only for allocations that are not spared, so the n-th means the
// n-th that could fail.
std::size_t allocationsSeen = 0;
std::size_t failFrom = 0;
std::size_t failures = 0;
#if !defined(_WIN32)
// Load address of the library whose allocations are spared; null spares none.
const void* sparedLibrary = nullptr;
#endif

// Usable size as the heap reports it, which may exceed the size asked for. The block must still be
// allocated, so it is read after malloc and before free.
std::int64_t HeldSize(void* memory) noexcept
{
#if defined(__GLIBC__)
    return static_cast<std::int64_t>(malloc_usable_size(memory));
#else
    (void)memory;
    return 0;
#endif
}

bool CalledFromSparedLibrary() noexcept
{
#if defined(_WIN32)
    return false;
#else
    if (sparedLibrary == nullptr)
        return false;
    // Callers further out than 64 frames are not looked at.
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Frame 0 is this function itself, so the search starts at its caller.
    for (int frame = 1; frame < count; ++frame) {
        Dl_info info{};
        if (dladdr(frames[frame], &info) != 0 && info.dli_fbase == sparedLibrary)
            return true;
    }
    return false;
#endif
}

bool MustFail() noexcept
{
    // The order matters: while unarmed nothing is walked or counted, and a spared allocation
    // returns before the increment. With failFrom 3 the first two see 1 and 2 and succeed, the
    // third sees 3 and fails, as does every later one until disarmed.
    if (!armed || CalledFromSparedLibrary() || ++allocationsSeen < failFrom)
        return false;
    ++failures;
    return true;
}

// Adds the requested size, not the rounded one. A null from the allocator still counts as a
// request but holds no block; a failure forced by MustFail never gets here.
void* Counted(void* memory, std::size_t size) noexcept
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    allocationBytes.fetch_add(size, std::memory_order_relaxed);
    if (memory != nullptr) {
        heldBytes.fetch_add(HeldSize(memory), std::memory_order_relaxed);
        liveBlocks.fetch_add(1, std::memory_order_relaxed);
    }
    return memory;
}

void* Allocate(std::size_t size) noexcept
{
    if (MustFail())
        return nullptr;
    // malloc may answer null for zero bytes, which OrThrow would take for exhausted memory, so one
    // byte is asked for instead.
    return Counted(std::malloc(size != 0 ? size : 1), size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    if (MustFail())
        return nullptr;
    const auto align = static_cast<std::size_t>(alignment);
#if defined(_WIN32)
    return Counted(_aligned_malloc(size != 0 ? size : 1, align), size);
#else
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = ((size != 0 ? size : 1) + align - 1) / align * align;
    return Counted(std::aligned_alloc(align, rounded), size);
#endif
}

// Undoes what Counted added for a held block. Deleting null is legal and was never counted as a
// block, so it changes nothing.
void Uncount(void* memory) noexcept
{
    if (memory == nullptr)
        return;
    heldBytes.fetch_sub(HeldSize(memory), std::memory_order_relaxed);
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

void Free(void* memory) noexcept
{
    // Before the free, since the size can't be read from a released block.
    Uncount(memory);
    std::free(memory);
}

void FreeAligned(void* memory) noexcept
{
#if defined(_WIN32)
    // Memory from _aligned_malloc must go back through _aligned_free; elsewhere plain free takes
    // blocks of aligned_alloc.
    Uncount(memory);
    _aligned_free(memory);
#else
    Free(memory);
#endif
}

void* OrThrow(void* memory)
{
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

} // namespace

namespace VeltTest {

AllocationTotals AllocationsSoFar() noexcept
{
    // Three separate loads, so another thread allocating in between can make the totals disagree
    // slightly.
    return {allocationCount.load(std::memory_order_relaxed), allocationBytes.load(std::memory_order_relaxed),
            heldBytes.load(std::memory_order_relaxed)};
}

std::size_t LiveAllocations() noexcept { return static_cast<std::size_t>(liveBlocks.load(std::memory_order_relaxed)); }

AllocationsFailFrom::AllocationsFailFrom(std::size_t nth) noexcept
{
    allocationsSeen = 0;
    failures = 0;
    failFrom = nth;
    // Armed last, once the counters of an earlier use are cleared.
    armed = true;
}

AllocationsFailFrom::~AllocationsFailFrom() { armed = false; }

// The count outlives the disarming and is reset by the next construction.
bool AllocationsFailFrom::Failed() const noexcept { return failures != 0; }

#if !defined(_WIN32)
void SpareAllocationsOfLibraryAt(const void* address) noexcept
{
    Dl_info info{};
    // An address that lies in no loaded object switches the sparing off.
    sparedLibrary = dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
    // The first backtrace loads the unwinder; it must not happen inside a counted call.
    void* frames[4];
    backtrace(frames, 4);
}
#endif

} // namespace VeltTest

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }

void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void* operator new(std::size_t size, std::align_val_t alignment) { return OrThrow(AllocateAligned(size, alignment)); }

void* operator new[](std::size_t size, std::align_val_t alignment) { return OrThrow(AllocateAligned(size, alignment)); }

// The nothrow forms skip OrThrow and hand the null on to the caller.
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}

void operator delete(void* memory) noexcept { Free(memory); }

void operator delete[](void* memory) noexcept { Free(memory); }

// The size the compiler passes is not needed: Free asks the heap itself.
void operator delete(void* memory, std::size_t) noexcept { Free(memory); }

void operator delete[](void* memory, std::size_t) noexcept { Free(memory); }

// Called when a constructor throws after a nothrow new, so that the block is still uncounted.
void operator delete(void* memory, const std::nothrow_t&) noexcept { Free(memory); }

void operator delete[](void* memory, const std::nothrow_t&) noexcept { Free(memory); }

// Aligned forms must pair with AllocateAligned, as the two kinds of block are released differently
// on Windows.
void operator delete(void* memory, std::align_val_t) noexcept { FreeAligned(memory); }

void operator delete[](void* memory, std::align_val_t) noexcept { FreeAligned(memory); }

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { FreeAligned(memory); }

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { FreeAligned(memory); }

void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(memory); }

void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(memory); }
