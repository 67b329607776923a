// The NI-DAQmx task and channel over "Dev1/port1/line0:7", the write of all eight lines as
// one sample, and the one error path every status takes.
#include "daqmx_channel.h"

#include <cassert>
#include <cstdio>

namespace {

constexpr const char* PhysicalChannel = "Dev1/port1/line0:7";
constexpr DAQmxInt32 SamplesPerChannel = 1;
constexpr DAQmxUInt32 AutoStart = 1;
constexpr DAQmxFloat64 WriteTimeoutSeconds = 10.0;
constexpr DAQmxUInt32 ErrorTextSize = 2048;

// "NI-DAQmx error -200279 in DAQmxWriteDigitalLines", the start of every driver reason.
void RecordStatus(DeviceErrorReason& reason, DAQmxInt32 status, const char* function)
{
    reason.Record("NI-DAQmx ").Append(status < 0 ? "error " : "warning ").AppendNumber(status);
    reason.Append(" in ").Append(function);
}

} // namespace

DAQmxInt32 DaqmxChannel::Open(const DaqmxFunctions& functions, DeviceErrorReason& reason)
{
    // A held task would be lost to the driver for good.
    assert(task == nullptr);
    driver = &functions;
    task = nullptr;
    DAQmxInt32 status = driver->CreateTask("", &task);
    if (status == 0) {
        status = driver->CreateDOChan(task, PhysicalChannel, "", DAQmx_Val_ChanForAllLines);
        if (status != 0)
            return ReportStatusAndEndTask(status, "DAQmxCreateDOChan", reason);
        return 0;
    }
    return ReportStatusAndEndTask(status, "DAQmxCreateTask", reason);
}

DAQmxInt32 DaqmxChannel::Write(const Levels& levels, DeviceErrorReason& reason)
{
    if (driver == nullptr) {
        reason.Record("the device is not initialized: Initialize loads the NI-DAQmx driver and opens a task");
        return NoDriver;
    }
    const bool withoutTask = task == nullptr;
    const DAQmxInt32 status = driver->WriteDigitalLines(task, SamplesPerChannel, AutoStart, WriteTimeoutSeconds,
                                                        DAQmx_Val_GroupByChannel, levels.data(), nullptr, nullptr);
    if (status == 0)
        return 0;
    ReportStatusAndEndTask(status, "DAQmxWriteDigitalLines", reason);
    if (status < 0 && withoutTask)
        reason.Append(" (the device holds no task: Initialize opens a new one)");
    return status;
}

void DaqmxChannel::Release()
{
    if (task == nullptr)
        return;
    driver->StopTask(task);
    driver->ClearTask(task);
    task = nullptr;
}

DAQmxInt32 DaqmxChannel::ReportStatusAndEndTask(DAQmxInt32 status, const char* function, DeviceErrorReason& reason)
{
    char text[ErrorTextSize] = {};
    // The driver's text belongs to the failed call: fetch it before the task goes.
    if (status < 0)
        driver->GetExtendedErrorInfo(text, ErrorTextSize);
    // Every nonzero status ends the task, warnings included.
    Release();
    RecordStatus(reason, status, function);
    if (status < 0) {
        text[ErrorTextSize - 1] = '\0';
        reason.Append(": ").Append(text);
        // Standard output is the one place this line goes: if it fails, nothing is left to
        // tell, and the host still hears of the error through the request's result.
        static_cast<void>(std::printf("DAQmx Error: %s\n", text));
        static_cast<void>(std::fflush(stdout));
    } else {
        reason.Append(" ended the task");
    }
    return status;
}
