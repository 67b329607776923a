#include "simulator.h"

#include "ascii_text.h"
#include "call_record.h"
#include "channel_text.h"
#include "error_text.h"
#include "settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>

namespace nicaiu {
namespace {

constexpr std::size_t kMaxLogRecords = 10000;

// Handles are task ids dressed as pointers: never an address, never given out twice.
DAQmxTaskHandle HandleOf(std::uint64_t id)
{
    // Handles are task numbers dressed as the driver's opaque pointer: never dereferenced,
    // never reused, and checked against the live tasks on every call.
    return reinterpret_cast<DAQmxTaskHandle>(static_cast<std::uintptr_t>(id)); // NOLINT(performance-no-int-to-ptr)
}

std::uint64_t IdOf(DAQmxTaskHandle handle)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
}

std::string Number(long long value)
{
    std::string text;
    AppendNumber(text, value);
    return text;
}

DAQmxInt32 InvalidTask()
{
    return SetLatestError(status::kInvalidTask,
                          FormatError("Task specified is invalid or does not exist.", {}, {}, status::kInvalidTask));
}

DAQmxInt32 NullPointer(std::string_view parameter, std::string_view taskName)
{
    return SetLatestError(status::kNullPointer,
                          FormatError("Null pointer passed for a required parameter.", {{"Parameter", parameter}},
                                      taskName, status::kNullPointer));
}

DAQmxInt32 InvalidValue(std::string_view parameter, long long value, std::string_view taskName)
{
    const std::string requested = Number(value);
    return SetLatestError(status::kInvalidValue,
                          FormatError("Requested value is not a supported value for this parameter.",
                                      {{"Parameter", parameter}, {"Requested Value", requested}}, taskName,
                                      status::kInvalidValue));
}

DAQmxInt32 DeviceInvalid(std::string_view device, std::string_view taskName)
{
    return SetLatestError(
        status::kDeviceInvalid,
        FormatError("Device identifier is invalid.", {{"Device Specified", device}}, taskName, status::kDeviceInvalid));
}

DAQmxInt32 DeviceCannotBeAccessed(std::string_view device, std::string_view taskName)
{
    return SetLatestError(status::kDeviceCannotBeAccessed,
                          FormatError("Device cannot be accessed.", {{"Device Specified", device}}, taskName,
                                      status::kDeviceCannotBeAccessed));
}

// A text answered by NI's convention: a bufferSize of 0 asks for the size needed (the
// terminator included); a buffer too small for the whole text is refused and left empty.
DAQmxInt32 AnswerText(std::string_view text, char* data, DAQmxUInt32 bufferSize)
{
    const std::size_t needed = text.size() + 1;
    if (bufferSize == 0)
        return static_cast<DAQmxInt32>(needed);
    if (!data)
        return NullPointer("data", {});
    if (bufferSize < needed) {
        data[0] = '\0';
        const std::string size = Number(static_cast<long long>(needed));
        return SetLatestError(status::kBufferTooSmall,
                              FormatError("Buffer is too small to fit the string.", {{"Required Size in Bytes", size}},
                                          {}, status::kBufferTooSmall));
    }
    text.copy(data, text.size());
    data[text.size()] = '\0';
    return 0;
}

Simulator theSimulator;

} // namespace

Simulator& TheSimulator() { return theSimulator; }

Simulator::Simulator() : loadTime(std::chrono::steady_clock::now())
{
    Settings settings = ReadSettingsFromEnvironment();
    devices = settings.devices;
    unplugged.assign(devices.size(), false);
    levels.assign(devices.size() * kLinesPerDevice, 0);
    holder.assign(levels.size(), 0);
    scheduledUnplug = settings.unplug;
    for (const auto& rule : settings.faults)
        faults.Add(rule);
    logToStandardError = settings.logToStandardError;
    std::string error;
    if (!settings.vcdPath.empty() && !vcd.Open(settings.vcdPath, devices, levels, error))
        ReportIgnoredSetting("NICAIU_SIM_VCD", error);
}

Simulator::~Simulator() { vcd.Close(MicrosecondsSinceLoad()); }

std::uint64_t Simulator::MicrosecondsSinceLoad() const
{
    const auto elapsed = std::chrono::steady_clock::now() - loadTime;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

std::string Simulator::DeviceOf(std::uint16_t line) const { return devices[line / kLinesPerDevice]; }

std::string Simulator::LineInDevice(std::uint16_t line) const
{
    const int inDevice = line % kLinesPerDevice;
    return "port" + Number(inDevice / kLinesPerPort) + "/line" + Number(inDevice % kLinesPerPort);
}

std::optional<std::size_t> Simulator::FindDevice(const char* name) const
{
    for (std::size_t index = 0; index < devices.size(); ++index)
        if (EqualsIgnoringCase(devices[index], name))
            return index;
    return std::nullopt;
}

void Simulator::RecordLevels()
{
    if (vcd.IsOpen())
        vcd.Record(MicrosecondsSinceLoad(), levels);
}

// ---- devices unplugged and plugged in again

// Every task with a line on the device dies and gives the device's lines up, and the lines
// keep no level.
void Simulator::RemoveDevice(std::size_t device)
{
    if (unplugged[device])
        return;
    unplugged[device] = true;
    const std::size_t first = device * kLinesPerDevice;
    for (auto& [id, task] : tasks) {
        const bool onDevice = std::any_of(task.lines.begin(), task.lines.end(), [&](std::uint16_t line) {
            return line >= first && line < first + kLinesPerDevice;
        });
        if (onDevice && task.lostDevice.empty())
            task.lostDevice = devices[device];
    }
    std::fill_n(holder.begin() + static_cast<std::ptrdiff_t>(first), kLinesPerDevice, 0);
    std::fill_n(levels.begin() + static_cast<std::ptrdiff_t>(first), kLinesPerDevice, kLevelGone);
    RecordLevels();
}

// The device comes back with all its lines low and free; tasks that died with it stay dead.
void Simulator::ReturnDevice(std::size_t device)
{
    if (!unplugged[device])
        return;
    unplugged[device] = false;
    std::fill_n(levels.begin() + static_cast<std::ptrdiff_t>(device * kLinesPerDevice), kLinesPerDevice, 0);
    RecordLevels();
}

// ---- bookkeeping shared by the six calls

Simulator::Call Simulator::BeginCall(Function function)
{
    const int index = static_cast<int>(function);
    Call call{function, ++callCounts[index], 0};
    ++callsOfAllFunctions;
    if (scheduledUnplug && callsOfAllFunctions == scheduledUnplug->callNumber)
        RemoveDevice(scheduledUnplug->device);
    if (scheduledUnplug && callsOfAllFunctions == scheduledUnplug->replugNumber)
        ReturnDevice(scheduledUnplug->device);
    if (faults.Empty())
        return call;
    call.scripted = faults.StatusFor(index, call.number).value_or(0);
    if (call.Fails()) {
        SetLatestError(call.scripted,
                       FormatError("Simulated failure requested by a fault rule.",
                                   {{"Function", FunctionName(index)}, {"Call Number", Number(call.number)}}, {},
                                   call.scripted));
    }
    return call;
}

DAQmxInt32 Simulator::FinishCall(const Call& call, DAQmxInt32 status)
{
    if (call.scripted <= 0 || status < 0)
        return status;
    const int index = static_cast<int>(call.function);
    return SetLatestError(call.scripted,
                          FormatError("Simulated warning requested by a fault rule.",
                                      {{"Function", FunctionName(index)}, {"Call Number", Number(call.number)}}, {},
                                      call.scripted));
}

void Simulator::Log(const NicaiuSimCallRecord& record)
{
    if (collectingLog && log.size() < kMaxLogRecords)
        log.push_back(record);
    if (logToStandardError) {
        const std::string line = "nicaiu-sim: " + FormatCallRecord(record) + "\n";
        // Standard error is the last resort: a failure there has nowhere left to go.
        static_cast<void>(std::fputs(line.c_str(), stderr));
    }
}

void Simulator::RecordTask(NicaiuSimCallRecord& record, DAQmxTaskHandle handle, const Task* task) const
{
    record.task = IdOf(handle);
    if (task)
        CopyText(record.lines, task->linesText);
}

Simulator::Task* Simulator::Find(DAQmxTaskHandle handle)
{
    const auto found = tasks.find(IdOf(handle));
    return found == tasks.end() ? nullptr : &found->second;
}

// ---- the frame every driver call runs in

template <typename Work, typename Describe>
DAQmxInt32 Simulator::RunCall(Function function, Work&& work, Describe&& describe)
{
    std::lock_guard<std::mutex> lock(mutex);
    const Call call = BeginCall(function);
    const DAQmxInt32 status = FinishCall(call, call.Fails() ? call.scripted : work());
    if (Logging()) {
        NicaiuSimCallRecord record{};
        record.function = static_cast<DAQmxInt32>(function);
        record.status = status;
        describe(record);
        Log(record);
    }
    return status;
}

// ---- DAQmxCreateTask

DAQmxInt32 Simulator::CreateTask(const char* taskName, DAQmxTaskHandle* taskHandle)
{
    std::uint64_t id = 0;
    const DAQmxInt32 status = RunCall(
        Function::CreateTask, [&] { return taskHandle ? AddTask(taskName, id) : NullPointer("taskHandle", {}); },
        [&](NicaiuSimCallRecord& record) {
            record.task = id;
            record.nullArguments = (taskName ? 0u : NICAIU_SIM_NULL_NAME) | (taskHandle ? 0u : NICAIU_SIM_NULL_OUTPUT);
            CopyText(record.name, taskName ? taskName : "");
        });
    if (taskHandle)
        *taskHandle = HandleOf(id);
    return status;
}

DAQmxInt32 Simulator::AddTask(const char* taskName, std::uint64_t& id)
{
    std::string name = taskName ? taskName : "";
    if (name.empty()) {
        name = "_unnamedTask<" + Number(unnamedTasks++) + ">";
    } else {
        for (const auto& [otherId, other] : tasks) {
            if (EqualsIgnoringCase(other.name, name)) {
                return SetLatestError(
                    status::kDuplicateTaskName,
                    FormatError("Task cannot be created, because a task with the same name already exists.",
                                {{"Task Name Requested", name}}, {}, status::kDuplicateTaskName));
            }
        }
    }
    id = nextTaskId++;
    tasks[id].name = std::move(name);
    return 0;
}

// ---- DAQmxCreateDOChan

DAQmxInt32 Simulator::CreateDOChan(DAQmxTaskHandle handle, const char* lines, const char* nameToAssignToLines,
                                   DAQmxInt32 lineGrouping)
{
    return RunCall(
        Function::CreateDOChan, [&] { return AddChannel(IdOf(handle), Find(handle), lines, lineGrouping); },
        [&](NicaiuSimCallRecord& record) {
            record.task = IdOf(handle);
            record.nullArguments =
                (lines ? 0u : NICAIU_SIM_NULL_LINES) | (nameToAssignToLines ? 0u : NICAIU_SIM_NULL_NAME);
            CopyText(record.lines, lines ? lines : "");
            CopyText(record.name, nameToAssignToLines ? nameToAssignToLines : "");
            record.lineGrouping = lineGrouping;
        });
}

DAQmxInt32 Simulator::AddChannel(std::uint64_t id, Task* task, const char* lines, DAQmxInt32 lineGrouping)
{
    if (!task)
        return InvalidTask();
    if (!task->lostDevice.empty())
        return DeviceCannotBeAccessed(task->lostDevice, task->name);
    if (!lines)
        return NullPointer("lines", task->name);
    if (lineGrouping != DAQmx_Val_ChanPerLine && lineGrouping != DAQmx_Val_ChanForAllLines)
        return InvalidValue("lineGrouping", lineGrouping, task->name);
    if (task->running) {
        return SetLatestError(status::kTaskRunning,
                              FormatError("Specified operation cannot be performed while the task is running.", {},
                                          task->name, status::kTaskRunning));
    }

    const ChannelText parsed = ParseChannelText(lines, devices);
    if (parsed.status == status::kDeviceInvalid)
        return DeviceInvalid(parsed.device, task->name);
    if (parsed.status != 0) {
        const std::string channel = parsed.device.empty() ? std::string(lines) : parsed.channel;
        const char* sentence = "Physical channel specified does not exist on this device.\n"
                               "Refer to the documentation for channels available on this device.";
        return SetLatestError(
            parsed.status, parsed.device.empty()
                               ? FormatError(sentence, {{"Physical Channel Name", channel}}, task->name, parsed.status)
                               : FormatError(sentence, {{"Device", parsed.device}, {"Physical Channel Name", channel}},
                                             task->name, parsed.status));
    }

    // An unplugged device is unknown to the driver until it returns.
    for (const auto line : parsed.lines)
        if (unplugged[line / kLinesPerDevice])
            return DeviceInvalid(DeviceOf(line), task->name);

    std::vector<bool> inTask(levels.size(), false);
    for (const auto line : task->lines)
        inTask[line] = true;
    for (const auto line : parsed.lines) {
        const std::string device = DeviceOf(line);
        const std::string channel = LineInDevice(line);
        if (inTask[line]) {
            return SetLatestError(
                status::kChannelAlreadyInTask,
                FormatError("Specified channel cannot be added to the task, because a channel with the "
                            "same name is already in the task.",
                            {{"Device", device}, {"Physical Channel Name", channel}}, task->name,
                            status::kChannelAlreadyInTask));
        }
        inTask[line] = true;
        if (holder[line] != 0 && holder[line] != id) {
            const auto owner = tasks.find(holder[line]);
            const std::string ownerName = owner == tasks.end() ? std::string() : owner->second.name;
            return SetLatestError(
                status::kResourceReserved,
                FormatError("The specified resource is reserved. The operation could not be completed "
                            "as specified.",
                            {{"Device", device}, {"Physical Channel Name", channel}, {"Reserved By Task", ownerName}},
                            task->name, status::kResourceReserved));
        }
    }

    const auto first = static_cast<std::uint16_t>(task->lines.size());
    const auto count = static_cast<std::uint16_t>(parsed.lines.size());
    if (lineGrouping == DAQmx_Val_ChanForAllLines) {
        task->channels.push_back({first, count});
    } else {
        for (std::uint16_t i = 0; i < count; ++i)
            task->channels.push_back({static_cast<std::uint16_t>(first + i), 1});
    }
    for (const auto line : parsed.lines) {
        task->lines.push_back(line);
        holder[line] = id;
    }
    if (!task->linesText.empty())
        task->linesText += ',';
    task->linesText += lines;
    return 0;
}

// ---- DAQmxWriteDigitalLines

DAQmxInt32 Simulator::WriteDigitalLines(DAQmxTaskHandle handle, DAQmxInt32 numSampsPerChan, DAQmxUInt32 autoStart,
                                        DAQmxFloat64 timeout, DAQmxUInt32 dataLayout, const DAQmxUInt8* writeArray,
                                        DAQmxInt32* sampsPerChanWritten)
{
    // Software-timed lines change at once; the timeout has nothing to wait for.
    const DAQmxInt32 status = RunCall(
        Function::WriteDigitalLines,
        [&] { return Write(Find(handle), numSampsPerChan, autoStart != 0, dataLayout, writeArray); },
        [&](NicaiuSimCallRecord& record) {
            const Task* task = Find(handle);
            RecordTask(record, handle, task);
            record.nullArguments = writeArray ? 0u : NICAIU_SIM_NULL_DATA;
            record.numSampsPerChan = numSampsPerChan;
            record.autoStart = autoStart;
            record.timeout = timeout;
            record.dataLayout = dataLayout;
            if (task && writeArray && numSampsPerChan > 0) {
                const auto bytes = static_cast<std::uint64_t>(numSampsPerChan) * task->lines.size();
                record.dataCount =
                    static_cast<DAQmxUInt32>(std::min<std::uint64_t>(bytes, std::numeric_limits<DAQmxUInt32>::max()));
                std::memcpy(record.data, writeArray, std::min<std::size_t>(record.dataCount, NICAIU_SIM_DATA_SIZE));
            }
        });
    if (sampsPerChanWritten)
        *sampsPerChanWritten = status >= 0 ? numSampsPerChan : 0;
    return status;
}

DAQmxInt32 Simulator::Write(Task* task, DAQmxInt32 samples, bool autoStart, DAQmxUInt32 layout, const DAQmxUInt8* data)
{
    if (!task)
        return InvalidTask();
    if (!task->lostDevice.empty())
        return DeviceCannotBeAccessed(task->lostDevice, task->name);
    if (samples < 0)
        return InvalidValue("numSampsPerChan", samples, task->name);
    if (layout != DAQmx_Val_GroupByChannel && layout != DAQmx_Val_GroupByScanNumber)
        return InvalidValue("dataLayout", layout, task->name);
    if (task->lines.empty()) {
        return SetLatestError(
            status::kNoChannelsInTask,
            FormatError("Specified operation cannot be performed when there are no channels in the task.", {},
                        task->name, status::kNoChannelsInTask));
    }
    if (!data && samples > 0)
        return NullPointer("writeArray", task->name);
    if (!task->running && !autoStart) {
        return SetLatestError(
            status::kWriteNotRunning,
            FormatError("Write cannot be performed when the auto start input to DAQmx Write is false, task is not "
                        "running, and timing for the task is not configured or Timing Type is set to On Demand.\n"
                        "Set auto start to true, start the task, or configure timing and specify Timing Type other "
                        "than On Demand.",
                        {}, task->name, status::kWriteNotRunning));
    }

    // Byte of a line of a channel in a sample: per channel all its samples (grouped by
    // channel), or per sample all channels (grouped by scan number).
    const std::size_t sampleCount = static_cast<std::size_t>(samples);
    const std::size_t lineCount = task->lines.size();
    const auto byteIndex = [&](std::size_t sample, const Channel& channel, std::size_t k) {
        return layout == DAQmx_Val_GroupByChannel ? sampleCount * channel.first + sample * channel.count + k
                                                  : sample * lineCount + channel.first + k;
    };

    for (std::size_t sample = 0; sample < sampleCount; ++sample) {
        for (const auto& channel : task->channels) {
            for (std::size_t k = 0; k < channel.count; ++k) {
                const DAQmxUInt8 value = data[byteIndex(sample, channel, k)];
                if (value <= 1)
                    continue;
                const std::uint16_t line = task->lines[channel.first + k];
                const std::string name = DeviceOf(line) + "/" + LineInDevice(line);
                return SetLatestError(status::kInvalidLineValue,
                                      FormatError("Data written to a digital line must be 0 or 1.",
                                                  {{"Physical Channel Name", name},
                                                   {"Sample Index", Number(static_cast<long long>(sample))},
                                                   {"Value Written", Number(value)}},
                                                  task->name, status::kInvalidLineValue));
            }
        }
    }

    task->running = true;
    for (std::size_t sample = 0; sample < sampleCount; ++sample) {
        for (const auto& channel : task->channels)
            for (std::size_t k = 0; k < channel.count; ++k)
                levels[task->lines[channel.first + k]] = data[byteIndex(sample, channel, k)];
        RecordLevels();
    }
    return 0;
}

// ---- DAQmxStopTask, DAQmxClearTask

DAQmxInt32 Simulator::StopTask(DAQmxTaskHandle handle)
{
    return RunCall(
        Function::StopTask, [&] { return Stop(Find(handle)); },
        [&](NicaiuSimCallRecord& record) { RecordTask(record, handle, Find(handle)); });
}

DAQmxInt32 Simulator::Stop(Task* task)
{
    if (!task)
        return InvalidTask();
    if (!task->lostDevice.empty())
        return DeviceCannotBeAccessed(task->lostDevice, task->name);
    // Stopping a stopped task is allowed; its lines stay held until it is cleared.
    task->running = false;
    return 0;
}

DAQmxInt32 Simulator::ClearTask(DAQmxTaskHandle handle)
{
    // The cleared task leaves the table during the call and lives on here until its record
    // has shown the lines it had.
    TaskTable::node_type cleared;
    return RunCall(
        Function::ClearTask, [&] { return ReleaseTask(handle, cleared); },
        [&](NicaiuSimCallRecord& record) { RecordTask(record, handle, cleared ? &cleared.mapped() : Find(handle)); });
}

DAQmxInt32 Simulator::ReleaseTask(DAQmxTaskHandle handle, TaskTable::node_type& released)
{
    const auto found = tasks.find(IdOf(handle));
    if (found == tasks.end())
        return InvalidTask();
    // The lines keep their levels, as the device's outputs do. A task that lost its device
    // no longer holds the lines it had there; another task may hold them now.
    for (const auto line : found->second.lines)
        if (holder[line] == found->first)
            holder[line] = 0;
    released = tasks.extract(found);
    return 0;
}

// ---- DAQmxGetExtendedErrorInfo

DAQmxInt32 Simulator::GetExtendedErrorInfo(char* errorString, DAQmxUInt32 bufferSize)
{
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
            const std::size_t length = std::min<std::size_t>(text.size(), bufferSize - 1);
            text.copy(errorString, length);
            errorString[length] = '\0';
            return length == text.size() ? 0 : needed;
        },
        [&](NicaiuSimCallRecord& record) {
            record.nullArguments = errorString ? 0u : NICAIU_SIM_NULL_OUTPUT;
            record.bufferSize = bufferSize;
        });
}

// ---- the device queries

DAQmxInt32 Simulator::FindPresentDevice(const char* name, std::size_t& index) const
{
    if (!name)
        return NullPointer("device", {});
    const auto found = FindDevice(name);
    // An unplugged device is unknown to the driver until it returns.
    if (!found || unplugged[*found])
        return DeviceInvalid(name, {});
    index = *found;
    return 0;
}

DAQmxInt32 Simulator::GetSysDevNames(char* data, DAQmxUInt32 bufferSize)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::string names;
    for (std::size_t device = 0; device < devices.size(); ++device) {
        if (unplugged[device])
            continue;
        if (!names.empty())
            names += ", ";
        names += devices[device];
    }
    return AnswerText(names, data, bufferSize);
}

DAQmxInt32 Simulator::GetDevProductType(const char* device, char* data, DAQmxUInt32 bufferSize)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t index = 0;
    const DAQmxInt32 status = FindPresentDevice(device, index);
    return status != 0 ? status : AnswerText(kProductType, data, bufferSize);
}

DAQmxInt32 Simulator::GetDevSerialNum(const char* device, DAQmxUInt32* data)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t index = 0;
    if (const DAQmxInt32 status = FindPresentDevice(device, index); status != 0)
        return status;
    if (!data)
        return NullPointer("data", {});
    *data = SerialNumberOf(devices[index]);
    return 0;
}

// ---- control interface

void Simulator::Reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    tasks.clear();
    std::fill(unplugged.begin(), unplugged.end(), false);
    std::fill(holder.begin(), holder.end(), 0);
    std::fill(levels.begin(), levels.end(), 0);
    RecordLevels();
    unnamedTasks = 0;
    faults.Clear();
    std::fill(std::begin(callCounts), std::end(callCounts), 0);
    callsOfAllFunctions = 0;
    collectingLog = false;
    log.clear();
    ClearLatestError();
}

bool Simulator::SetFaults(std::string_view rules, std::string& error)
{
    std::vector<FaultRule> parsed;
    if (!ParseFaultRules(rules, parsed, error))
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    faults.Clear();
    for (const auto& rule : parsed)
        faults.Add(rule);
    return true;
}

bool Simulator::AddFault(const FaultRule& rule)
{
    if (!FunctionName(rule.function))
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    faults.Add(rule);
    return true;
}

void Simulator::ClearFaults()
{
    std::lock_guard<std::mutex> lock(mutex);
    faults.Clear();
}

DAQmxUInt32 Simulator::CallCount(int function)
{
    if (!FunctionName(function))
        return 0;
    std::lock_guard<std::mutex> lock(mutex);
    return callCounts[function];
}

DAQmxInt32 Simulator::GetLevels(const char* device, int first, int count, DAQmxUInt8* out)
{
    if (!device || !out)
        return status::kNullPointer;
    std::lock_guard<std::mutex> lock(mutex);
    const auto index = FindDevice(device);
    if (!index)
        return status::kDeviceInvalid;
    const auto from = levels.begin() + static_cast<std::ptrdiff_t>(*index * kLinesPerDevice + first);
    // A line of an unplugged device drives nothing: it reads 0.
    std::transform(from, from + count, out, [](std::uint8_t level) { return static_cast<DAQmxUInt8>(level == 1); });
    return 0;
}

DAQmxInt32 Simulator::Unplug(const char* device) { return SetPresent(device, false); }

DAQmxInt32 Simulator::Replug(const char* device) { return SetPresent(device, true); }

DAQmxInt32 Simulator::SetPresent(const char* device, bool present)
{
    if (!device)
        return status::kNullPointer;
    std::lock_guard<std::mutex> lock(mutex);
    const auto index = FindDevice(device);
    if (!index)
        return status::kDeviceInvalid;
    if (present)
        ReturnDevice(*index);
    else
        RemoveDevice(*index);
    return 0;
}

DAQmxUInt32 Simulator::LiveTaskCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<DAQmxUInt32>(tasks.size());
}

void Simulator::SetLogCollecting(bool collecting)
{
    std::lock_guard<std::mutex> lock(mutex);
    collectingLog = collecting;
}

void Simulator::ClearLog()
{
    std::lock_guard<std::mutex> lock(mutex);
    log.clear();
}

DAQmxUInt32 Simulator::LogCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<DAQmxUInt32>(log.size());
}

bool Simulator::ReadLog(DAQmxUInt32 index, NicaiuSimCallRecord& record)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (index >= log.size())
        return false;
    record = log[index];
    return true;
}

} // namespace nicaiu
