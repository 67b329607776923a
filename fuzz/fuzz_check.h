// What the fuzz targets check after every call: a broken rule stops the program with the
// rule and its details, which libFuzzer (or a replay) reports as a finding.
#ifndef VELT_FUZZ_CHECK_H
#define VELT_FUZZ_CHECK_H

#include "velt_device.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

[[noreturn]] inline void FuzzFailure(const char* rule, const std::string& detail)
{
    std::fprintf(stderr, "\n*** broken rule: %s\n*** %s\n", rule, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Require(bool holds, const char* rule, const std::string& detail = std::string())
{
    if (!holds)
        FuzzFailure(rule, detail);
}

// An output buffer of a given capacity with guard bytes behind it: the callee may use the
// capacity, never a byte past it, and whatever it writes must end in a zero within it.
class GuardedBuffer {
public:
    static constexpr unsigned char Fill = 0xA5;
    // On the stack, so that checks after every call cost no allocation; the sanitizer's
    // red zones still catch a write past the guard.
    static constexpr std::size_t StorageSize = 4096;
    static constexpr std::size_t MinimumGuard = 1024;

    explicit GuardedBuffer(std::size_t capacity = Velt::HostStringCapacity) : capacity(capacity)
    {
        if (capacity + MinimumGuard > StorageSize)
            FuzzFailure("a guarded buffer fits its storage", std::to_string(capacity));
        std::memset(bytes, Fill, sizeof bytes);
    }

    char* Data() { return bytes; }

    // The guard is whole, and a buffer that was written to holds a terminated text.
    void Check(const char* call) const
    {
        if (!Untouched(capacity, StorageSize - capacity)) {
            std::size_t i = capacity;
            while (static_cast<unsigned char>(bytes[i]) == Fill)
                ++i;
            FuzzFailure("nothing is written past the buffer's capacity", std::string(call) + " wrote byte " +
                                                                             std::to_string(i) + " of a " +
                                                                             std::to_string(capacity) + "-byte buffer");
        }
        if (Touched())
            Require(Terminated(), "a text written into a buffer ends within its capacity", call);
    }

    // Check, and the call said it wrote: the text must be there.
    void CheckWritten(const char* call) const
    {
        Check(call);
        Require(Terminated(), "a buffer the call reports as written holds a terminated text", call);
    }

    bool Touched() const { return !Untouched(0, capacity); }

    bool Terminated() const { return std::memchr(bytes, '\0', capacity) != nullptr; }

    std::string Text() const { return Terminated() ? std::string(bytes) : std::string(); }

private:
    // Compared a block at a time: byte loops in the fuzz target itself would be traced
    // comparison by comparison and slow every run down.
    bool Untouched(std::size_t offset, std::size_t length) const
    {
        static const std::vector<char> fill(StorageSize, static_cast<char>(Fill));
        return std::memcmp(bytes + offset, fill.data(), length) == 0;
    }

    std::size_t capacity;
    char bytes[StorageSize];
};

#endif // VELT_FUZZ_CHECK_H
