// Copying texts into host-supplied buffers of HostStringCapacity bytes.
// Every text a device hands to the host goes through CopyToHostBuffer.
#ifndef VELT_HOST_BUFFER_H
#define VELT_HOST_BUFFER_H

#include "velt_device.h"

#include <cstring>
#include <string_view>

// Copies at most HostStringCapacity - 1 bytes of text into destination and always
// terminates it. True when the whole text fit, false when it was cut.
inline bool CopyToHostBuffer(char* destination, std::string_view text) noexcept
{
    constexpr std::size_t room = Velt::HostStringCapacity - 1;
    const bool fits = text.size() <= room;
    const std::size_t count = fits ? text.size() : room;
    if (count != 0)
        std::memcpy(destination, text.data(), count);
    destination[count] = '\0';
    return fits;
}

// Builds a text piece by piece straight into a host buffer, cut at the buffer's capacity
// and terminated after every piece.
class HostBufferWriter {
public:
    explicit HostBufferWriter(char* destination) noexcept : destination(destination) { destination[0] = '\0'; }

    void Append(std::string_view piece) noexcept
    {
        const std::size_t room = Velt::HostStringCapacity - 1 - used;
        const std::size_t count = piece.size() < room ? piece.size() : room;
        if (count != 0)
            std::memcpy(destination + used, piece.data(), count);
        used += count;
        destination[used] = '\0';
    }

private:
    char* destination;
    std::size_t used = 0;
};

#endif // VELT_HOST_BUFFER_H
