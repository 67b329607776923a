#include "device_model.h"

namespace nicaiu {

DAQmxUInt32 SerialNumberOf(std::string_view device)
{
    // FNV-1a over the name in lower case: fixed by the name alone and spread over 32 bits, as
    // real serial numbers look.
    std::uint32_t hash = 2166136261u;
    for (const char c : device) {
        hash ^= static_cast<std::uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace nicaiu
