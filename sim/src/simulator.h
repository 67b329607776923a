// The simulated driver's call frame: every entry point passes through it under one mutex. It
// counts driver calls, applies fault rules, the scheduled unplug and the calls' latency, logs
// calls, dumps the line levels, and hands the work to the task model. One instance lives from
// load to unload. The frame and the counted calls are in simulator.cpp, the device queries in
// device_queries.cpp, the control interface in simulator_control.cpp.
#ifndef NICAIU_SIMULATOR_H
#define NICAIU_SIMULATOR_H

#include "daqmx_api.h"
#include "device_model.h"
#include "driver_functions.h"
#include "fault_rules.h"
#include "nicaiu_sim.h"
#include "settings.h"
#include "task_model.h"
#include "vcd_writer.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nicaiu {

class Simulator : private LevelWatcher {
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
    DAQmxInt32 CreateDIChan(DAQmxTaskHandle handle, const char* lines, const char* nameToAssignToLines,
                            DAQmxInt32 lineGrouping);
    DAQmxInt32 ReadDigitalLines(DAQmxTaskHandle handle, DAQmxInt32 numSampsPerChan, DAQmxFloat64 timeout,
                                DAQmxUInt32 fillMode, DAQmxUInt8* readArray, DAQmxUInt32 arraySizeInBytes,
                                DAQmxInt32* sampsPerChanRead, DAQmxInt32* numBytesPerSamp);
    // The device queries touch no task: they are neither counted nor scripted nor logged.
    DAQmxInt32 GetSysDevNames(char* data, DAQmxUInt32 bufferSize);
    DAQmxInt32 GetDevProductType(const char* device, char* data, DAQmxUInt32 bufferSize);
    DAQmxInt32 GetDevSerialNum(const char* device, DAQmxUInt32* data);

    void Reset();
    bool SetFaults(std::string_view rules, std::string& error);
    bool AddFault(const FaultRule& rule);
    void ClearFaults();
    DAQmxUInt32 CallCount(int function);
    // Levels (0 or 1) of count lines of the device from its line first (port * 8 + line), or
    // their states (kLevelLow ... kLevelGone) when states is set.
    DAQmxInt32 GetLevels(const char* device, int first, int count, bool states, DAQmxUInt8* levels);
    // Replaces the wires; false with why when the text is malformed.
    bool SetWires(std::string_view wires, std::string& error);
    // Takes a device away as if its USB cable were pulled, or brings it back.
    DAQmxInt32 Unplug(const char* device);
    DAQmxInt32 Replug(const char* device);
    DAQmxUInt32 LiveTaskCount();
    void SetLogCollecting(bool collecting);
    void ClearLog();
    DAQmxUInt32 LogCount();
    bool ReadLog(DAQmxUInt32 index, NicaiuSimCallRecord& record);

private:
    // A call under way: its number among calls of that function, and any scripted status.
    struct Call {
        Function function;
        std::uint32_t number;
        DAQmxInt32 scripted; // 0 when no rule applies
        bool Fails() const { return scripted < 0; }
    };

    // One driver call from start to end, under the lock: counts it and looks up its fault
    // rule, runs work (which returns the model's status) unless the rule fails the call, makes
    // a refusal the thread's latest error, lets a scripted warning replace a success, and,
    // while calls are logged, records the call with its status after describe has filled in
    // its arguments; then, with the lock released, sleeps for the call's latency
    // (NICAIU_SIM_CALL_LATENCY_US) before it returns. Each entry point supplies only work and
    // describe.
    template <typename Work, typename Describe>
    DAQmxInt32 RunCall(Function function, Work&& work, Describe&& describe);
    Call BeginCall(Function function);
    // A scripted warning replaces the status of a call that did not fail.
    DAQmxInt32 FinishCall(const Call& call, DAQmxInt32 status);
    // The model's latest refusal as the calling thread's latest error; returns its status.
    DAQmxInt32 Refused(DAQmxInt32 status);
    // A text answered by NI's convention for text getters.
    DAQmxInt32 AnswerText(std::string_view text, char* data, DAQmxUInt32 bufferSize);
    bool Logging() const { return collectingLog || settings.logToStandardError; }
    void Log(const NicaiuSimCallRecord& record);
    static void RecordTask(NicaiuSimCallRecord& record, DAQmxTaskHandle handle, const TaskModel::Task* task);
    // Unplugs or plugs in the named device, as the control calls ask.
    DAQmxInt32 SetPresent(const char* device, bool present);
    // The scheduled unplug and replug once callsOfAllFunctions calls are made: a device
    // unplugged from the N-th call on leaves right after call N - 1 (at load for the first
    // call), so that device queries between the two calls miss it too; the same for its return.
    void FollowSchedule();
    DAQmxInt32 CreateChannel(Function function, DAQmxTaskHandle handle, const char* lines,
                             const char* nameToAssignToLines, DAQmxInt32 lineGrouping);
    void LevelsChanged(const std::vector<std::uint8_t>& levels) override;
    std::uint64_t MicrosecondsSinceLoad() const;

    const std::chrono::steady_clock::time_point loadTime;
    std::mutex mutex;
    Settings settings;
    VcdWriter vcd;
    TaskModel model;

    FaultRules faults;
    std::uint32_t callCounts[kFunctionCount] = {};
    std::uint64_t callsOfAllFunctions = 0; // since load or reset

    bool collectingLog = false;
    std::vector<NicaiuSimCallRecord> log;
};

Simulator& TheSimulator();

} // namespace nicaiu

#endif // NICAIU_SIMULATOR_H
