// The device queries of the simulated driver (the devices present, a device's product type
// and serial number): under the frame's lock, but neither counted nor scripted nor logged.
#include "ascii_text.h"
#include "simulator.h"

namespace nicaiu {

// NI's convention: a bufferSize of 0 asks for the size needed (the terminator included); a
// buffer too small for the whole text is refused and left empty.
DAQmxInt32 Simulator::AnswerText(std::string_view text, char* data, DAQmxUInt32 bufferSize)
{
    const std::size_t needed = text.size() + 1;
    if (bufferSize == 0)
        return static_cast<DAQmxInt32>(needed);
    if (!data)
        return Refused(model.Refuse(status::kNullPointer, {{"Parameter", "data"}}, {}));
    if (bufferSize < needed) {
        data[0] = '\0';
        return Refused(model.Refuse(status::kBufferTooSmall,
                                    {{"Required Size in Bytes", NumberText(static_cast<long long>(needed))}}, {}));
    }
    CopyToBuffer(text, data, bufferSize);
    return 0;
}

DAQmxInt32 Simulator::GetSysDevNames(char* data, DAQmxUInt32 bufferSize)
{
    std::lock_guard<std::mutex> lock(mutex);
    return AnswerText(model.PresentDeviceNames(), data, bufferSize);
}

DAQmxInt32 Simulator::GetDevProductType(const char* device, char* data, DAQmxUInt32 bufferSize)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t index = 0;
    const DAQmxInt32 status = Refused(model.FindPresentDevice(device, index));
    return status != 0 ? status : AnswerText(kProductType, data, bufferSize);
}

DAQmxInt32 Simulator::GetDevSerialNum(const char* device, DAQmxUInt32* data)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t index = 0;
    if (const DAQmxInt32 status = Refused(model.FindPresentDevice(device, index)); status != 0)
        return status;
    if (!data)
        return Refused(model.Refuse(status::kNullPointer, {{"Parameter", "data"}}, {}));
    *data = SerialNumberOf(model.DeviceName(index));
    return 0;
}

} // namespace nicaiu
