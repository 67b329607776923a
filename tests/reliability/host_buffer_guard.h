// A host buffer of HostStringCapacity bytes followed by guard bytes: what the module writes
// must end in a zero within the capacity, and no byte past the capacity may change.
#ifndef VELT_TEST_HOST_BUFFER_GUARD_H
#define VELT_TEST_HOST_BUFFER_GUARD_H

#include "velt_device.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

class GuardedHostBuffer {
public:
    static constexpr char Fill = '\xA5';

    explicit GuardedHostBuffer(std::size_t capacity = Velt::HostStringCapacity)
        : capacity(capacity), bytes(capacity + 4096, Fill)
    {}

    char* Data() { return bytes.data(); }

    // Nothing past the capacity changed, and a buffer that was written to is terminated.
    ::testing::AssertionResult Intact() const
    {
        for (std::size_t i = capacity; i < bytes.size(); ++i) {
            if (bytes[i] != Fill)
                return ::testing::AssertionFailure()
                       << "byte " << i << " past the capacity of " << capacity << " was written";
        }
        if (Touched() && !Terminated())
            return ::testing::AssertionFailure()
                   << "the text written has no terminating zero within " << capacity << " bytes";
        return ::testing::AssertionSuccess();
    }

    bool Touched() const
    {
        for (std::size_t i = 0; i < capacity; ++i) {
            if (bytes[i] != Fill)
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

#endif // VELT_TEST_HOST_BUFFER_GUARD_H
