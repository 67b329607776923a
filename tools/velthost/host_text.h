// The buffer velthost hands a device for every text the device writes: the full size the
// host interface promises, zero-filled, and read back safely even without a final zero.
#ifndef VELTHOST_HOST_TEXT_H
#define VELTHOST_HOST_TEXT_H

#include "velt_device.h"

#include <array>
#include <cstring>
#include <string>

class HostText {
public:
    char* data() { return bytes.data(); }

    // The text up to the first zero, or the whole buffer when a device wrote no zero.
    std::string str() const
    {
        const void* zero = std::memchr(bytes.data(), '\0', bytes.size());
        const std::size_t length =
            zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data()) : bytes.size();
        return std::string(bytes.data(), length);
    }

private:
    std::array<char, Velt::HostStringCapacity> bytes{};
};

#endif // VELTHOST_HOST_TEXT_H
