// The replaced global operator new and delete in all their forms: each allocation adds to
// the counters, then goes to malloc (or the aligned allocator) as usual.
#include "allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#  include <malloc.h>
#endif

namespace {

// Relaxed: only totals are read, and never while another thread allocates on purpose.
std::atomic<std::uint64_t> allocationCount{0};
// Sums the sizes callers asked for, before any rounding: a request for 0 bytes adds 0 here
// although a byte is allocated for it.
std::atomic<std::uint64_t> allocationBytes{0};
// Signed, because a difference of two readings can go below zero: a window that frees a block
// allocated before it began ends with less held than at its start.
std::atomic<std::int64_t> heldBytes{0};

// Counted adds this figure and Free subtracts it for the same block, so the two must come from the
// same query for the balance to return to zero.
std::int64_t HeldSize(void* memory) noexcept
{
#if defined(__GLIBC__)
    return static_cast<std::int64_t>(malloc_usable_size(memory));
#else
    (void)memory;
    return 0;
#endif
}

// A failed allocation still adds to the count and the bytes, since those record requests; only a
// block that was really obtained adds to the held bytes.
void* Counted(void* memory, std::size_t size) noexcept
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    allocationBytes.fetch_add(size, std::memory_order_relaxed);
    if (memory != nullptr)
        heldBytes.fetch_add(HeldSize(memory), std::memory_order_relaxed);
    return memory;
}

// malloc(0) may return null, which operator new would report as bad_alloc, so an empty request
// takes one byte.
void* Allocate(std::size_t size) noexcept { return Counted(std::malloc(size != 0 ? size : 1), size); }

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    const auto align = static_cast<std::size_t>(alignment);
#if defined(_WIN32)
    return Counted(_aligned_malloc(size != 0 ? size : 1, align), size);
#else
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = ((size != 0 ? size : 1) + align - 1) / align * align;
    // With size 100 and alignment 64, rounded is (100 + 63) / 64 * 64 = 128, and size 0 gives 64.
    // The counter still receives the caller's size.
    return Counted(std::aligned_alloc(align, rounded), size);
#endif
}

void Free(void* memory) noexcept
{
    // The size has to be read before the block is released; afterwards the pointer may not be
    // queried.
    if (memory != nullptr)
        heldBytes.fetch_sub(HeldSize(memory), std::memory_order_relaxed);
    std::free(memory);
}

// Memory from _aligned_malloc may only go back through _aligned_free, while aligned_alloc's goes
// to plain free. The Windows branch leaves heldBytes alone, which matches HeldSize adding 0 there.
void FreeAligned(void* memory) noexcept
{
#if defined(_WIN32)
    _aligned_free(memory);
#else
    Free(memory);
#endif
}

} // namespace

namespace VeltBench {

AllocationTotals AllocationsSoFar() noexcept
{
    // Three separate loads, not one snapshot: an allocation on another thread can fall between
    // them.
    return {allocationCount.load(std::memory_order_relaxed), allocationBytes.load(std::memory_order_relaxed),
            heldBytes.load(std::memory_order_relaxed)};
}

} // namespace VeltBench

void* operator new(std::size_t size)
{
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}

// Forwards to the single-object form, which does the counting, so an array is counted once.
void* operator new[](std::size_t size) { return ::operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* memory = AllocateAligned(size, alignment))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }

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

// The sized forms ignore the size, as the heap itself knows the block's.
void operator delete(void* memory, std::size_t) noexcept { Free(memory); }

void operator delete[](void* memory, std::size_t) noexcept { Free(memory); }

void operator delete(void* memory, const std::nothrow_t&) noexcept { Free(memory); }

void operator delete[](void* memory, const std::nothrow_t&) noexcept { Free(memory); }

// The aligned forms must pair with AllocateAligned, so they go to FreeAligned and not to Free.
void operator delete(void* memory, std::align_val_t) noexcept { FreeAligned(memory); }

void operator delete[](void* memory, std::align_val_t) noexcept { FreeAligned(memory); }

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { FreeAligned(memory); }

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { FreeAligned(memory); }

void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(memory); }

void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(memory); }
