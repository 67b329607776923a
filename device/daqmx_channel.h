// The NI-DAQmx side of the shutter: one task with one digital output channel over the eight
// lines of port 1 of "Dev1", written one sample at a time; every nonzero status ends the task.
#ifndef VELT_DAQMX_CHANNEL_H
#define VELT_DAQMX_CHANNEL_H

#include "daqmx_api.h"

#include <array>

class DaqmxChannel {
public:
    static constexpr int LineCount = 8;
    // Byte n is the level of line n: 0 low, 1 high.
    using Levels = std::array<DAQmxUInt8, LineCount>;

    DaqmxChannel() = default;
    // Leaves a held task to the driver: ending it is Release's work, which Shutdown does.
    ~DaqmxChannel() = default;
    DaqmxChannel(const DaqmxChannel&) = delete;
    DaqmxChannel& operator=(const DaqmxChannel&) = delete;

    bool HoldsTask() const { return task != nullptr; }

    // Creates the task and its channel; called only while no task is held. Answers 0, or
    // the driver's status after it has ended the task.
    DAQmxInt32 Open();
    // Writes the eight levels once, also without a task (the driver then answers with an
    // error). Answers 0, or the driver's status after it has ended the task.
    DAQmxInt32 Write(const Levels& levels);
    // Stops and clears the task, when one is held; the driver's answers do not matter here.
    void Release();

private:
    // The one path of every nonzero status: an error's text is fetched, the task ended and
    // the text printed; a warning ends the task silently. Answers the status unchanged.
    DAQmxInt32 ReportStatusAndEndTask(DAQmxInt32 status);

    DAQmxTaskHandle task = nullptr;
};

#endif // VELT_DAQMX_CHANNEL_H
