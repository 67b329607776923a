// Copying texts into host-supplied buffers of HostStringCapacity bytes.
// Every text a device hands to the host goes through a HostBufferWriter.
#ifndef VELT_HOST_BUFFER_H
#define VELT_HOST_BUFFER_H

#include "fixed_text.h"
#include "velt_device.h"

#include <string_view>

// Builds a text piece by piece straight into a host buffer, cut at the buffer's capacity
// and terminated after every piece.
class HostBufferWriter : public FixedText {
public:
    explicit HostBufferWriter(char* destination) noexcept : FixedText(destination, Velt::HostStringCapacity) {}
};

// Copies at most HostStringCapacity - 1 bytes of text into destination and always
// terminates it. True when the whole text fit, false when it was cut.
inline bool CopyToHostBuffer(char* destination, std::string_view text) noexcept
{
    return HostBufferWriter(destination).Append(text).IsWhole();
}

#endif // VELT_HOST_BUFFER_H
