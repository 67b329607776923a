// The NI-DAQmx side of the shutter: one task with one digital output channel over the eight
// lines of port 1 of "Dev1", written one sample at a time; every nonzero status ends the task.
#ifndef VELT_DAQMX_CHANNEL_H
#define VELT_DAQMX_CHANNEL_H

#include "daqmx_driver.h"
#include "device_error_reason.h"

#include <array>
#include <cstdint>

class DaqmxChannel {
public:
    static constexpr int LineCount = 8;
    // Byte n is the level of line n: 0 low, 1 high.
    using Levels = std::array<DAQmxUInt8, LineCount>;
    // What Write answers while no driver was ever given to the channel: no call was made.
    static constexpr DAQmxInt32 NoDriver = INT32_MIN;

    DaqmxChannel() = default;
    // Leaves a held task to the driver: ending it is Release's work, which Shutdown does.
    ~DaqmxChannel() = default;
    DaqmxChannel(const DaqmxChannel&) = delete;
    DaqmxChannel& operator=(const DaqmxChannel&) = delete;

    // Why a task is given back without a driver status.
    enum class ReleaseCause : std::uint8_t { Shutdown, FailedInitialize };

    bool HoldsTask() const { return task != nullptr; }

    // Creates the task and its channel through driver, which later calls use too; called
    // only while no task is held. Answers 0, or the driver's status after it has ended the
    // task, with the reason recorded.
    DAQmxInt32 Open(const DaqmxFunctions& functions, DeviceErrorReason& reason);
    // Writes the eight levels once, also without a task (the driver then answers with an
    // error, and the reason says first what ended the task). Answers 0, or the driver's
    // status after it has ended the task (an error's reason recorded), or NoDriver (its
    // reason recorded) before any Open.
    DAQmxInt32 Write(const Levels& levels, DeviceErrorReason& reason);
    // Stops and clears the task, when one is held, and remembers why; the driver's answers
    // do not matter here.
    void Release(ReleaseCause cause);
    // Appends what ended the last task (or that none was ever opened) and how to get a new
    // one, e.g. "the task was released by Shutdown; Initialize opens a new one".
    void AppendWhyNoTask(DeviceErrorReason& reason) const;
    // Appends how a status of the line write is named, e.g. "NI-DAQmx error -200279 in
    // DAQmxWriteDigitalLines".
    static void AppendWriteStatus(DeviceErrorReason& reason, DAQmxInt32 status);

private:
    // The one path of every nonzero status: an error's text is fetched, the task ended, the
    // text printed and appended to the reason; a warning ends the task silently. Answers the
    // status unchanged.
    DAQmxInt32 ReportStatusAndEndTask(DAQmxInt32 status, const char* function, DeviceErrorReason& reason);
    // Stops and clears the held task, if any; the driver's answers do not matter here.
    void EndTask();

    // What ended the last task: a small record rather than a text, so that keeping it costs
    // nothing on the write path, and the words are formed only when a request needs them.
    struct TaskEnd {
        enum class Cause : std::uint8_t { NeverOpened, DriverStatus, Shutdown, FailedInitialize };
        Cause cause = Cause::NeverOpened;
        // For DriverStatus: the status and the driver function that answered it.
        DAQmxInt32 status = 0;
        const char* function = "";
    };

    const DaqmxFunctions* driver = nullptr;
    DAQmxTaskHandle task = nullptr;
    TaskEnd lastEnd;
};

#endif // VELT_DAQMX_CHANNEL_H
