// Why a device's latest request answered DeviceError, in words, kept until DescribeError hands
// it to the host. A fixed buffer: recording never allocates, also when memory has run out.
#ifndef VELT_DEVICE_ERROR_REASON_H
#define VELT_DEVICE_ERROR_REASON_H

#include "fixed_text.h"
#include "velt_device.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class DeviceErrorReason {
public:
    // As long as a host buffer can show; a longer reason is cut.
    static constexpr std::size_t Capacity = Velt::HostStringCapacity;

    bool IsEmpty() const noexcept { return used == 0; }
    std::string_view Text() const noexcept { return std::string_view(text, used); }
    void Clear() noexcept
    {
        used = 0;
        text[0] = '\0';
    }

    // Starts a new reason with first.
    DeviceErrorReason& Record(std::string_view first) noexcept
    {
        Clear();
        return Append(first);
    }

    // Adds a piece on one line: a run of line breaks (the driver's texts have them) becomes
    // "; ", or a blank after a full stop, so that a host shows the reason as one line.
    DeviceErrorReason& Append(std::string_view piece) noexcept
    {
        FixedText writer = Writer();
        bool breakPending = false;
        for (const char c : piece) {
            if (c == '\n' || c == '\r') {
                breakPending = writer.Size() != 0;
                continue;
            }
            if (breakPending) {
                writer.Put(writer.Text().back() == '.' ? ' ' : ';');
                if (writer.Text().back() == ';')
                    writer.Put(' ');
                breakPending = false;
            }
            writer.Put(c);
        }
        used = writer.Size();
        return *this;
    }

    DeviceErrorReason& AppendNumber(std::int32_t value) noexcept
    {
        used = Writer().Number(value).Size();
        return *this;
    }

    // Puts context in front of the reason recorded so far, cutting its end when both do not fit.
    void Prepend(std::string_view context) noexcept { used = Writer().Prepend(context).Size(); }

private:
    FixedText Writer() noexcept { return FixedText(text, Capacity, used); }

    char text[Capacity] = {};
    std::size_t used = 0;
};

#endif // VELT_DEVICE_ERROR_REASON_H
