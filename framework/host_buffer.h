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

#endif // VELT_HOST_BUFFER_H
