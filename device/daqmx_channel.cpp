// The NI-DAQmx task and channel over "Dev1/port1/line0:7", the write of all eight lines as
// one sample, and the one error path every status takes.
#include "daqmx_channel.h"

#include <cassert>
#include <cstdio>
#include <string_view>

namespace {

constexpr const char* PhysicalChannel = "Dev1/port1/line0:7";
constexpr DAQmxInt32 SamplesPerChannel = 1;
constexpr DAQmxUInt32 AutoStart = 1;
constexpr DAQmxFloat64 WriteTimeoutSeconds = 10.0;
constexpr DAQmxUInt32 ErrorTextSize = 2048;

constexpr const char* CreateTaskFunction = "DAQmxCreateTask";
constexpr const char* CreateChannelFunction = "DAQmxCreateDOChan";
constexpr const char* WriteFunction = "DAQmxWriteDigitalLines";

// "NI-DAQmx error -200279 in DAQmxWriteDigitalLines", how every driver status is named.
void AppendStatus(DeviceErrorReason& reason, DAQmxInt32 status, const char* function)
{
    reason.Append("NI-DAQmx ").Append(status < 0 ? "error " : "warning ").AppendNumber(status);
    reason.Append(" in ").Append(function);
}

} // namespace

DAQmxInt32 DaqmxChannel::Open(const DaqmxFunctions& functions, DeviceErrorReason& reason)
{
    // A held task would be lost to the driver for good.
    assert(task == nullptr);
    driver = &functions;
    task = nullptr;
    const char* function = CreateTaskFunction;
    DAQmxInt32 status = driver->CreateTask("", &task);
    if (status == 0) {
        function = CreateChannelFunction;
        status = driver->CreateDOChan(task, PhysicalChannel, "", DAQmx_Val_ChanForAllLines);
        if (status == 0)
            return 0;
    }
    // Also a task that was never created ends here: a later request names this status.
    lastEnd = TaskEnd{TaskEnd::Cause::DriverStatus, status, function};
    reason.Clear();
    return ReportStatusAndEndTask(status, function, reason);
}

DAQmxInt32 DaqmxChannel::Write(const Levels& levels, DeviceErrorReason& reason)
{
    if (driver == nullptr) {
        reason.Clear();
        AppendWhyNoTask(reason);
        return NoDriver;
    }
    const bool withoutTask = task == nullptr;
    const DAQmxInt32 status = driver->WriteDigitalLines(task, SamplesPerChannel, AutoStart, WriteTimeoutSeconds,
                                                        DAQmx_Val_GroupByChannel, levels.data(), nullptr, nullptr);
    if (status == 0)
        return 0;
    reason.Clear();
    if (withoutTask) {
        // What ended the task tells the host more than the driver's complaint about a missing
        // one, and comes first so that a long driver text never cuts it off.
        AppendWhyNoTask(reason);
        reason.Append(". The write without a task gave ");
    } else {
        lastEnd = TaskEnd{TaskEnd::Cause::DriverStatus, status, WriteFunction};
    }
    return ReportStatusAndEndTask(status, WriteFunction, reason);
}

void DaqmxChannel::Release(ReleaseCause cause)
{
    if (task == nullptr)
        return;
    EndTask();
    lastEnd.cause = cause == ReleaseCause::Shutdown ? TaskEnd::Cause::Shutdown : TaskEnd::Cause::FailedInitialize;
}

void DaqmxChannel::AppendWhyNoTask(DeviceErrorReason& reason) const
{
    switch (lastEnd.cause) {
    case TaskEnd::Cause::NeverOpened:
        reason.Append("the device was never initialized; Initialize loads the NI-DAQmx driver and opens a task");
        return;
    case TaskEnd::Cause::DriverStatus:
        // An error of DAQmxCreateTask leaves no task behind to release.
        if (lastEnd.status < 0 && std::string_view(lastEnd.function) == CreateTaskFunction)
            reason.Append("no task was created after ");
        else
            reason.Append("the task was released after ");
        AppendStatus(reason, lastEnd.status, lastEnd.function);
        break;
    case TaskEnd::Cause::Shutdown:
        reason.Append("the task was released by Shutdown");
        break;
    case TaskEnd::Cause::FailedInitialize:
        reason.Append("the task was released when Initialize failed after opening the channel");
        break;
    }
    reason.Append("; Initialize opens a new one");
}

void DaqmxChannel::AppendWriteStatus(DeviceErrorReason& reason, DAQmxInt32 status)
{
    AppendStatus(reason, status, WriteFunction);
}

void DaqmxChannel::EndTask()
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
    EndTask();
    AppendStatus(reason, status, function);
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
