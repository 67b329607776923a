// The NI-DAQmx task and channel over "Dev1/port1/line0:7", the write of all eight lines as
// one sample, and the one error path every status takes.
#include "daqmx_channel.h"

#include <cstdio>

namespace {

constexpr const char* PhysicalChannel = "Dev1/port1/line0:7";
constexpr DAQmxInt32 SamplesPerChannel = 1;
constexpr DAQmxUInt32 AutoStart = 1;
constexpr DAQmxFloat64 WriteTimeoutSeconds = 10.0;
constexpr DAQmxUInt32 ErrorTextSize = 2048;

} // namespace

DAQmxInt32 DaqmxChannel::Open()
{
    task = nullptr;
    DAQmxInt32 status = DAQmxCreateTask("", &task);
    if (status != 0)
        return ReportStatusAndEndTask(status);
    status = DAQmxCreateDOChan(task, PhysicalChannel, "", DAQmx_Val_ChanForAllLines);
    if (status != 0)
        return ReportStatusAndEndTask(status);
    return 0;
}

DAQmxInt32 DaqmxChannel::Write(const Levels& levels)
{
    const DAQmxInt32 status = DAQmxWriteDigitalLines(task, SamplesPerChannel, AutoStart, WriteTimeoutSeconds,
                                                     DAQmx_Val_GroupByChannel, levels.data(), nullptr, nullptr);
    return status != 0 ? ReportStatusAndEndTask(status) : 0;
}

void DaqmxChannel::Release()
{
    if (task == nullptr)
        return;
    DAQmxStopTask(task);
    DAQmxClearTask(task);
    task = nullptr;
}

DAQmxInt32 DaqmxChannel::ReportStatusAndEndTask(DAQmxInt32 status)
{
    char text[ErrorTextSize] = {};
    // The driver's text belongs to the failed call: fetch it before the task goes.
    if (status < 0)
        DAQmxGetExtendedErrorInfo(text, ErrorTextSize);
    // Every nonzero status ends the task, warnings included.
    Release();
    if (status < 0) {
        text[ErrorTextSize - 1] = '\0';
        // Standard output is the one place this line goes: if it fails, nothing is left to
        // tell, and the host still hears of the error through the request's result.
        static_cast<void>(std::printf("DAQmx Error: %s\n", text));
        static_cast<void>(std::fflush(stdout));
    }
    return status;
}
