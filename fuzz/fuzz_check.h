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
    static constexpr std::size_t GuardSize = 1024;

    explicit GuardedBuffer(std::size_t capacity = Velt::HostStringCapacity)
        : capacity(capacity), bytes(capacity + GuardSize, static_cast<char>(Fill))
    {
    }

    char* Data() { return bytes.data(); }

    // The guard is whole, and a buffer that was written to holds a terminated text.
    void Check(const char* call) const
    {
        for (std::size_t i = capacity; i < bytes.size(); ++i) {
            if (static_cast<unsigned char>(bytes[i]) != Fill)
                FuzzFailure("nothing is written past the buffer's capacity",
                            std::string(call) + " wrote byte " + std::to_string(i) + " of a " +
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

    bool Touched() const
    {
        for (std::size_t i = 0; i < capacity; ++i) {
            if (static_cast<unsigned char>(bytes[i]) != Fill)
                return true;
        }
        return false;
    }

    bool Terminated() const { return std::memchr(bytes.data(), '\0', capacity) != nullptr; }

    std::string Text() const { return Terminated() ? std::string(bytes.data()) : std::string(); }

private:
    std::size_t capacity;
    std::vector<char> bytes;
};

#endif // VELT_FUZZ_CHECK_H
