/*
 * Turns each driver call on a task into work for the task model, run by one template that takes
 * the lock, numbers the call, consults the fault rules, keeps the error text, logs, moves the
 * unplug schedule on and then sleeps unlocked. The entry points pass it two lambdas: the first
 * calls the model, the second fills in a log record and runs after the first, so it can show
 * results. Both run under the lock. Results meant for the caller's optional pointers wait in local
 * variables and are stored once the template has returned.
 */
#include "simulator.h"

#include "ascii_text.h"
#include "call_record.h"
#include "error_text.h"
#include "notice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

namespace nicaiu {
namespace {

// When this many records are held, further calls are left out of the collected log but still
// printed if printing is on. ClearLog or Reset makes room again.
constexpr std::size_t kMaxLogRecords = 10000;

// Handles are task ids dressed as the driver's opaque pointer: never an address, never
// dereferenced, never reused, and checked against the live tasks on every call.
DAQmxTaskHandle HandleOf(std::uint64_t id)
{
    // An id of 0 becomes a null handle, which is what a refused CreateTask hands back.
    return reinterpret_cast<DAQmxTaskHandle>(static_cast<std::uintptr_t>(id)); // NOLINT(performance-no-int-to-ptr)
}

// The inverse of HandleOf. It accepts whatever the caller passes; the model's lookup by id decides
// whether it names a live task.
std::uint64_t IdOf(DAQmxTaskHandle handle)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
}

Simulator theSimulator;

} // namespace

Simulator& TheSimulator() { return theSimulator; }

// GetLevels copies the model's state bytes to the caller unconverted when states are asked for, so
// renumbering them on one side only has to stop the build.
static_assert(kLevelLow == NICAIU_SIM_LINE_LOW && kLevelHigh == NICAIU_SIM_LINE_HIGH &&
                  kLevelPulledUp == NICAIU_SIM_LINE_PULLED_UP && kLevelGone == NICAIU_SIM_LINE_UNPOWERED,
              "the model's line states are the control interface's");

// The initialisers rely on the order of the members in the class: settings comes before model,
// which needs the device names, and vcd comes before model, which reports level changes to this
// object.
Simulator::Simulator()
    : loadTime(std::chrono::steady_clock::now()), settings(ReadSettingsFromEnvironment()), model(settings.devices, this)
{
    for (const auto& rule : settings.faults)
        faults.Add(rule);
    // Wiring and schedule come before the dump is opened. The level changes they cause are not
    // recorded, and the dump starts from the levels already settled.
    model.SetWiring(settings.wiring);
    FollowSchedule();
    std::string error;
    // A dump file that can't be opened costs only the dump: the reason is printed and the
    // simulator runs on.
    if (!settings.vcdPath.empty() && !vcd.Open(settings.vcdPath, settings.devices, model.Levels(), error))
        PrintNotice(IgnoredSetting("NICAIU_SIM_VCD", error));
}

Simulator::~Simulator() { vcd.Close(MicrosecondsSinceLoad()); }

std::uint64_t Simulator::MicrosecondsSinceLoad() const
{
    // The steady clock keeps dump times from running backwards when the system time is changed.
    // The cast drops fractions, so 1.9 microseconds count as 1.
    const auto elapsed = std::chrono::steady_clock::now() - loadTime;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

// The model calls this from within its own work, when the calling method already holds the mutex.
// Locking it here would deadlock, as std::mutex is not recursive.
void Simulator::LevelsChanged(const std::vector<std::uint8_t>& levels)
{
    if (vcd.IsOpen())
        vcd.Record(MicrosecondsSinceLoad(), levels);
}

// ---- the frame every driver call runs in

Simulator::Call Simulator::BeginCall(Function function)
{
    const int index = static_cast<int>(function);
    // Counting comes first, so calls that a rule fails or the model refuses take a number too. The
    // first call of a function is number 1.
    Call call{function, ++callCounts[index], 0};
    ++callsOfAllFunctions;
    if (faults.Empty())
        return call;
    // Rules match the number among calls of this function, not the overall count: the third write
    // is 3 however many other calls came between.
    call.scripted = faults.StatusFor(index, call.number).value_or(0);
    // A scripted failure sets its error text here because the work will be skipped. A scripted
    // warning waits for FinishCall, as the work may still fail and its own error must then stand.
    if (call.Fails()) {
        SetLatestError(call.scripted,
                       FormatError(kScriptedFailureSentence,
                                   {{"Function", FunctionName(index)}, {"Call Number", NumberText(call.number)}}, {},
                                   call.scripted));
    }
    return call;
}

void Simulator::FollowSchedule()
{
    const auto& unplug = settings.unplug;
    if (!unplug)
        return;
    // The number of the call to come. With "Dev1@5-8" the device leaves once 4 calls are made and
    // returns once 7 are, so calls 5 to 7 miss it. A replugNumber of 0 never matches, since this
    // is at least 1.
    const std::uint64_t next = callsOfAllFunctions + 1;
    if (next == unplug->callNumber)
        model.Unplug(unplug->device);
    if (next == unplug->replugNumber)
        model.Replug(unplug->device);
}

DAQmxInt32 Simulator::FinishCall(const Call& call, DAQmxInt32 status)
{
    // Nothing is left to do without a rule (0), after a scripted failure (negative, already
    // reported by BeginCall) or when the work itself failed, which outranks a warning.
    if (call.scripted <= 0 || status < 0)
        return status;
    const int index = static_cast<int>(call.function);
    return SetLatestError(call.scripted,
                          FormatError(kScriptedWarningSentence,
                                      {{"Function", FunctionName(index)}, {"Call Number", NumberText(call.number)}}, {},
                                      call.scripted));
}

DAQmxInt32 Simulator::Refused(DAQmxInt32 status)
{
    // LastFailure describes this call only because the lock has been held since the model refused.
    // Zero and positive statuses pass through and leave the thread's latest error as it was.
    return status < 0 ? SetLatestError(status, ErrorText(model.LastFailure())) : status;
}

template <typename Work, typename Describe>
DAQmxInt32 Simulator::RunCall(Function function, Work&& work, Describe&& describe)
{
    DAQmxInt32 status = 0;
    std::uint32_t latency = 0;
    {
        // One lock spans numbering, work, record and schedule, so the log lists calls in the order
        // they were counted.
        std::lock_guard<std::mutex> lock(mutex);
        const Call call = BeginCall(function);
        // The work is not evaluated at all for a scripted failure, so the model stays unchanged
        // and the arguments go unchecked.
        status = FinishCall(call, call.Fails() ? call.scripted : Refused(work()));
        if (Logging()) {
            // Zeroed first, so fields that describe doesn't set read as 0 or empty text.
            NicaiuSimCallRecord record{};
            record.function = static_cast<DAQmxInt32>(function);
            record.status = status;
            describe(record);
            Log(record);
        }
        // Only now, after the work and its record: a device due to leave at the next call must
        // still be there for this one.
        FollowSchedule();
        latency = settings.latency.For(static_cast<int>(function), call.number);
    }
    // The call's time passes after its work, asleep and outside the lock: calls from other
    // threads and the control calls go on meanwhile, as beside a device's USB round trip.
    if (latency > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(latency));
    return status;
}

void Simulator::Log(const NicaiuSimCallRecord& record)
{
    if (collectingLog && log.size() < kMaxLogRecords)
        log.push_back(record);
    if (settings.logToStandardError)
        PrintNotice(FormatCallRecord(record));
}

void Simulator::RecordTask(NicaiuSimCallRecord& record, DAQmxTaskHandle handle, const TaskModel::Task* task)
{
    // The id is kept even when no such task exists; the lines then stay empty.
    record.task = IdOf(handle);
    if (task)
        CopyText(record.lines, task->linesText);
}

// ---- the driver calls that touch tasks

DAQmxInt32 Simulator::CreateTask(const char* taskName, DAQmxTaskHandle* taskHandle)
{
    std::uint64_t id = 0;
    // A missing output pointer is passed on as null, so that the model makes the refusal and its
    // error text.
    const DAQmxInt32 status = RunCall(
        Function::CreateTask, [&] { return model.CreateTask(taskName, taskHandle ? &id : nullptr); },
        [&](NicaiuSimCallRecord& record) {
            record.task = id;
            record.nullArguments = (taskName ? 0u : NICAIU_SIM_NULL_NAME) | (taskHandle ? 0u : NICAIU_SIM_NULL_OUTPUT);
            CopyText(record.name, taskName ? taskName : "");
        });
    if (taskHandle)
        *taskHandle = HandleOf(id);
    return status;
}

DAQmxInt32 Simulator::CreateDOChan(DAQmxTaskHandle handle, const char* lines, const char* nameToAssignToLines,
                                   DAQmxInt32 lineGrouping)
{
    return CreateChannel(Function::CreateDOChan, handle, lines, nameToAssignToLines, lineGrouping);
}

DAQmxInt32 Simulator::CreateDIChan(DAQmxTaskHandle handle, const char* lines, const char* nameToAssignToLines,
                                   DAQmxInt32 lineGrouping)
{
    return CreateChannel(Function::CreateDIChan, handle, lines, nameToAssignToLines, lineGrouping);
}

DAQmxInt32 Simulator::CreateChannel(Function function, DAQmxTaskHandle handle, const char* lines,
                                    const char* nameToAssignToLines, DAQmxInt32 lineGrouping)
{
    // The name for the lines goes into the log record only; the model is not given it.
    const auto direction =
        function == Function::CreateDIChan ? TaskModel::Direction::Input : TaskModel::Direction::Output;
    return RunCall(
        function, [&] { return model.AddChannel(IdOf(handle), lines, lineGrouping, direction); },
        [&](NicaiuSimCallRecord& record) {
            record.task = IdOf(handle);
            // The flags tell a null argument from an empty string, which look the same once copied
            // into the record.
            record.nullArguments =
                (lines ? 0u : NICAIU_SIM_NULL_LINES) | (nameToAssignToLines ? 0u : NICAIU_SIM_NULL_NAME);
            CopyText(record.lines, lines ? lines : "");
            CopyText(record.name, nameToAssignToLines ? nameToAssignToLines : "");
            record.lineGrouping = lineGrouping;
        });
}

DAQmxInt32 Simulator::WriteDigitalLines(DAQmxTaskHandle handle, DAQmxInt32 numSampsPerChan, DAQmxUInt32 autoStart,
                                        DAQmxFloat64 timeout, DAQmxUInt32 dataLayout, const DAQmxUInt8* writeArray,
                                        DAQmxInt32* sampsPerChanWritten)
{
    // Software-timed lines change at once; the timeout has nothing to wait for.
    const DAQmxInt32 status = RunCall(
        Function::WriteDigitalLines,
        [&] { return model.Write(IdOf(handle), numSampsPerChan, autoStart != 0, dataLayout, writeArray); },
        [&](NicaiuSimCallRecord& record) {
            const TaskModel::Task* task = model.Find(IdOf(handle));
            RecordTask(record, handle, task);
            record.nullArguments = writeArray ? 0u : NICAIU_SIM_NULL_DATA;
            record.numSampsPerChan = numSampsPerChan;
            record.autoStart = autoStart;
            record.timeout = timeout;
            record.dataLayout = dataLayout;
            if (task && writeArray && numSampsPerChan > 0) {
                // Multiplied in 64 bits, since a large sample count times the lines can exceed 32
                // bits. dataCount gives the whole size, 24 for 3 samples of 8 lines, even when
                // data has room for fewer bytes.
                const auto bytes = static_cast<std::uint64_t>(numSampsPerChan) * task->lines.size();
                record.dataCount =
                    static_cast<DAQmxUInt32>(std::min<std::uint64_t>(bytes, std::numeric_limits<DAQmxUInt32>::max()));
                std::memcpy(record.data, writeArray, std::min<std::size_t>(record.dataCount, NICAIU_SIM_DATA_SIZE));
            }
        });
    // A positive status is a warning on a write that was carried out, so it still reports the
    // samples.
    if (sampsPerChanWritten)
        *sampsPerChanWritten = status >= 0 ? numSampsPerChan : 0;
    return status;
}

DAQmxInt32 Simulator::ReadDigitalLines(DAQmxTaskHandle handle, DAQmxInt32 numSampsPerChan, DAQmxFloat64 timeout,
                                       DAQmxUInt32 fillMode, DAQmxUInt8* readArray, DAQmxUInt32 arraySizeInBytes,
                                       DAQmxInt32* sampsPerChanRead, DAQmxInt32* numBytesPerSamp)
{
    // Software-timed lines are read at once; the timeout has nothing to wait for.
    DAQmxInt32 samplesRead = 0;
    DAQmxInt32 bytesPerSample = 0;
    const DAQmxInt32 status = RunCall(
        Function::ReadDigitalLines,
        [&] {
            const DAQmxInt32 result =
                model.Read(IdOf(handle), numSampsPerChan, fillMode, readArray, arraySizeInBytes, samplesRead);
            if (const TaskModel::Task* task = model.Find(IdOf(handle)); task && result == 0)
                bytesPerSample = static_cast<DAQmxInt32>(task->lines.size());
            return result;
        },
        [&](NicaiuSimCallRecord& record) {
            const TaskModel::Task* task = model.Find(IdOf(handle));
            RecordTask(record, handle, task);
            record.nullArguments = readArray ? 0u : NICAIU_SIM_NULL_DATA;
            record.numSampsPerChan = numSampsPerChan;
            record.timeout = timeout;
            record.dataLayout = fillMode;
            record.bufferSize = arraySizeInBytes;
            // samplesRead is above 0 only after a successful read, so the buffer has been filled
            // up to that count.
            if (task && readArray && samplesRead > 0) {
                record.dataCount = static_cast<DAQmxUInt32>(static_cast<std::size_t>(samplesRead) * task->lines.size());
                std::memcpy(record.data, readArray, std::min<std::size_t>(record.dataCount, NICAIU_SIM_DATA_SIZE));
            }
        });
    // A scripted failure reads nothing: its work never ran.
    if (sampsPerChanRead)
        *sampsPerChanRead = samplesRead;
    if (numBytesPerSamp)
        *numBytesPerSamp = bytesPerSample;
    return status;
}

DAQmxInt32 Simulator::StopTask(DAQmxTaskHandle handle)
{
    return RunCall(
        Function::StopTask, [&] { return model.Stop(IdOf(handle)); },
        [&](NicaiuSimCallRecord& record) { RecordTask(record, handle, model.Find(IdOf(handle))); });
}

DAQmxInt32 Simulator::ClearTask(DAQmxTaskHandle handle)
{
    // The cleared task leaves the model during the call and lives on here until its record
    // has shown the lines it had.
    std::optional<TaskModel::Task> cleared;
    return RunCall(
        Function::ClearTask, [&] { return model.Clear(IdOf(handle), cleared); },
        [&](NicaiuSimCallRecord& record) {
            // After a refusal or a scripted failure nothing was moved into cleared, and the task,
            // if it exists, is still found in the model.
            RecordTask(record, handle, cleared ? &*cleared : model.Find(IdOf(handle)));
        });
}

DAQmxInt32 Simulator::GetExtendedErrorInfo(char* errorString, DAQmxUInt32 bufferSize)
{
    // Asking for the error text is itself a counted call, so a fault rule can hit it and replace
    // the very text asked for.
    return RunCall(
        Function::GetExtendedErrorInfo,
        [&] {
            // Without room for the text, the size it needs (with its terminator), as the
            // driver's text getters answer.
            const std::string& text = LatestError();
            const auto needed =
                static_cast<DAQmxInt32>(std::min<std::size_t>(text.size() + 1, std::numeric_limits<DAQmxInt32>::max()));
            if (!errorString || bufferSize == 0)
                return needed;
            // A short buffer gets what fits and the needed size as a positive status: a text of 40
            // characters in 10 bytes returns 41.
            return CopyToBuffer(text, errorString, bufferSize) == text.size() ? 0 : needed;
        },
        [&](NicaiuSimCallRecord& record) {
            record.nullArguments = errorString ? 0u : NICAIU_SIM_NULL_OUTPUT;
            record.bufferSize = bufferSize;
        });
}

} // namespace nicaiu
