// The simulated driver's state: devices, present or unplugged, and their line levels, tasks and
// the lines they hold, scripted statuses and the call log, all behind one mutex. One instance
// lives from load to unload.
#ifndef NICAIU_SIMULATOR_H
#define NICAIU_SIMULATOR_H

#include "daqmx_api.h"
#include "device_model.h"
#include "fault_rules.h"
#include "nicaiu_sim.h"
#include "settings.h"
#include "vcd_writer.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nicaiu {

class Simulator {
public:
    Simulator();
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    DAQmxInt32 CreateTask(const char* taskName, DAQmxTaskHandle* taskHandle);
    DAQmxInt32 CreateDOChan(DAQmxTaskHandle handle, const char* lines, const char* nameToAssignToLines,
                            DAQmxInt32 lineGrouping);
    DAQmxInt32 WriteDigitalLines(DAQmxTaskHandle handle, DAQmxInt32 numSampsPerChan, DAQmxUInt32 autoStart,
                                 DAQmxFloat64 timeout, DAQmxUInt32 dataLayout, const DAQmxUInt8* writeArray,
                                 DAQmxInt32* sampsPerChanWritten);
    DAQmxInt32 StopTask(DAQmxTaskHandle handle);
    DAQmxInt32 ClearTask(DAQmxTaskHandle handle);
    DAQmxInt32 GetExtendedErrorInfo(char* errorString, DAQmxUInt32 bufferSize);
    // The device queries touch no task: they are neither counted nor scripted nor logged.
    DAQmxInt32 GetSysDevNames(char* data, DAQmxUInt32 bufferSize);
    DAQmxInt32 GetDevProductType(const char* device, char* data, DAQmxUInt32 bufferSize);
    DAQmxInt32 GetDevSerialNum(const char* device, DAQmxUInt32* data);

    void Reset();
    bool SetFaults(std::string_view rules, std::string& error);
    bool AddFault(const FaultRule& rule);
    void ClearFaults();
    DAQmxUInt32 CallCount(int function);
    // Levels of count lines of the device from its line first (port * 8 + line).
    DAQmxInt32 GetLevels(const char* device, int first, int count, DAQmxUInt8* levels);
    // Takes a device away as if its USB cable were pulled, or brings it back.
    DAQmxInt32 Unplug(const char* device);
    DAQmxInt32 Replug(const char* device);
    DAQmxUInt32 LiveTaskCount();
    void SetLogCollecting(bool collecting);
    void ClearLog();
    DAQmxUInt32 LogCount();
    bool ReadLog(DAQmxUInt32 index, NicaiuSimCallRecord& record);

private:
    // A range of Task::lines that one channel covers, in data order.
    struct Channel {
        std::uint16_t first;
        std::uint16_t count;
    };
    struct Task {
        std::string name;
        std::string linesText; // the lines arguments of its channels, joined by commas
        std::vector<Channel> channels;
        std::vector<std::uint16_t> lines;
        bool running = false;
        // The device whose removal ended the task; empty while the task is usable. A task
        // stays dead when its device returns, as the driver's tasks do.
        std::string lostDevice;
    };
    // A call under way: its number among calls of that function, and any scripted status.
    struct Call {
        Function function;
        std::uint32_t number;
        DAQmxInt32 scripted; // 0 when no rule applies
        bool Fails() const { return scripted < 0; }
    };

    using TaskTable = std::map<std::uint64_t, Task>;

    // One driver call from start to end, under the lock: counts it and looks up its fault
    // rule, runs work (which returns the call's own status) unless the rule fails the call,
    // lets a scripted warning replace a success, and, while calls are logged, records the
    // call with its status after describe has filled in its arguments. Each entry point
    // supplies only work and describe.
    template <typename Work, typename Describe>
    DAQmxInt32 RunCall(Function function, Work&& work, Describe&& describe);
    Call BeginCall(Function function);
    // A scripted warning replaces the status of a call that did not fail.
    DAQmxInt32 FinishCall(const Call& call, DAQmxInt32 status);
    bool Logging() const { return collectingLog || logToStandardError; }
    void Log(const NicaiuSimCallRecord& record);
    void RecordTask(NicaiuSimCallRecord& record, DAQmxTaskHandle handle, const Task* task) const;

    Task* Find(DAQmxTaskHandle handle);
    DAQmxInt32 AddTask(const char* taskName, std::uint64_t& id);
    DAQmxInt32 AddChannel(std::uint64_t id, Task* task, const char* lines, DAQmxInt32 lineGrouping);
    DAQmxInt32 Write(Task* task, DAQmxInt32 samples, bool autoStart, DAQmxUInt32 layout, const DAQmxUInt8* data);
    DAQmxInt32 Stop(Task* task);
    // Takes the task out of the table into released and frees its lines.
    DAQmxInt32 ReleaseTask(DAQmxTaskHandle handle, TaskTable::node_type& released);
    std::optional<std::size_t> FindDevice(const char* name) const;
    // The index of a device that is present, or the status (and latest error) for one that is not.
    DAQmxInt32 FindPresentDevice(const char* name, std::size_t& index) const;
    // Unplugs or plugs in the named device, as the control calls ask.
    DAQmxInt32 SetPresent(const char* device, bool present);
    void RemoveDevice(std::size_t device);
    void ReturnDevice(std::size_t device);
    void RecordLevels();
    std::uint64_t MicrosecondsSinceLoad() const;
    std::string DeviceOf(std::uint16_t line) const;
    std::string LineInDevice(std::uint16_t line) const; // "port1/line3"

    const std::chrono::steady_clock::time_point loadTime;
    std::mutex mutex;

    std::vector<std::string> devices;
    std::vector<bool> unplugged;       // per device
    std::vector<std::uint8_t> levels;  // per line across devices
    std::vector<std::uint64_t> holder; // per line: id of the task holding it, 0 when free
    TaskTable tasks;
    std::uint64_t nextTaskId = 1; // never reset, so that no handle is ever reused
    std::uint32_t unnamedTasks = 0;

    FaultRules faults;
    std::uint32_t callCounts[kFunctionCount] = {};
    std::uint64_t callsOfAllFunctions = 0; // since load or reset
    std::optional<ScheduledUnplug> scheduledUnplug;

    bool logToStandardError = false;
    bool collectingLog = false;
    std::vector<NicaiuSimCallRecord> log;

    VcdWriter vcd;
};

Simulator& TheSimulator();

} // namespace nicaiu

#endif // NICAIU_SIMULATOR_H
