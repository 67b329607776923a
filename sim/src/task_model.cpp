/*
 * Models tasks, the lines they hold and the electrical state of those lines. Writes store what
 * each line drives, Settle works out a level for each group of wired lines from that, the ground
 * wires and the devices present, and reads look only at those levels. Code that changes drive,
 * wiring or presence therefore has to end in Settle. Requests are checked in full before anything
 * changes, so a refused one leaves tasks and lines as they were, with its details kept for the
 * error text. There is no locking here; callers must take turns.
 */
#include "task_model.h"

#include "ascii_text.h"
#include "channel_text.h"
#include "daqmx_digital_input.h"

#include <algorithm>

namespace nicaiu {

TaskModel::TaskModel(std::vector<std::string> deviceNames, LevelWatcher* levelWatcher)
    : devices(std::move(deviceNames)), watcher(levelWatcher)
{
    // Lines of all devices share one numbering, device * kLinesPerDevice + line in the device, and
    // each per-line vector is indexed by it.
    const std::size_t lineCount = devices.size() * kLinesPerDevice;
    unplugged.assign(devices.size(), false);
    drive.assign(lineCount, kUndriven);
    grounded.assign(lineCount, false);
    nets = Nets(lineCount);
    // This is what Settle would find with nothing wired or driven, so the constructor need not
    // call the watcher.
    levels.assign(lineCount, kLevelPulledUp);
    // A holder of 0 means the line is free, so no task may have the id 0.
    holder.assign(lineCount, 0);
}

// Stores the details and hands the status back, so a check can refuse in one return statement.
// Success doesn't clear them: they mean something only right after a refusal.
DAQmxInt32 TaskModel::Refuse(DAQmxInt32 status, ErrorDetails details, std::string_view taskName)
{
    failure.status = status;
    failure.details = std::move(details);
    failure.taskName = taskName;
    return status;
}

const TaskModel::Task* TaskModel::Find(std::uint64_t id) const
{
    const auto found = tasks.find(id);
    return found == tasks.end() ? nullptr : &found->second;
}

TaskModel::Task* TaskModel::FindTask(std::uint64_t id)
{
    const auto found = tasks.find(id);
    return found == tasks.end() ? nullptr : &found->second;
}

// Finds unplugged devices too. FindPresentDevice adds that check for queries that must not see
// them.
std::optional<std::size_t> TaskModel::FindDevice(std::string_view name) const
{
    for (std::size_t index = 0; index < devices.size(); ++index)
        if (EqualsIgnoringCase(devices[index], name))
            return index;
    return std::nullopt;
}

void TaskModel::Settle()
{
    // A net reads low when any of its lines is wired to ground or driven low (open-drain
    // outputs: low wins), high when a task drives a line of it high, and otherwise rests on the
    // pull-ups. Lines of an unplugged device drive nothing and read no level.
    for (std::size_t net = 0; net < nets.Count(); ++net) {
        std::uint8_t level = kLevelPulledUp;
        for (const std::uint16_t* line = nets.begin(net); line != nets.end(net); ++line) {
            // A ground wire counts even on an unplugged device's line, since it needs no power
            // from the device. Low ends the search because nothing can override it; a high only
            // notes itself, as a later line may still pull low.
            if (grounded[*line] || (Present(*line) && drive[*line] == 0)) {
                level = kLevelLow;
                break;
            }
            if (Present(*line) && drive[*line] == 1)
                level = kLevelHigh;
        }
        // Presence is tested again for each line, as one net can join devices: the line on the
        // powered one gets the level while its partner on the unplugged one reads as gone.
        for (const std::uint16_t* line = nets.begin(net); line != nets.end(net); ++line)
            levels[*line] = Present(*line) ? level : kLevelGone;
    }
    // Called after each settling, whether or not a level differs from before.
    if (watcher)
        watcher->LevelsChanged(levels);
}

std::string TaskModel::LineInDevice(std::uint16_t line) const
{
    const int inDevice = line % kLinesPerDevice;
    return "port" + NumberText(inDevice / kLinesPerPort) + "/line" + NumberText(inDevice % kLinesPerPort);
}

// ---- tasks and their channels

DAQmxInt32 TaskModel::CreateTask(const char* taskName, std::uint64_t* id)
{
    if (!id)
        return Refuse(status::kNullPointer, {{"Parameter", "taskHandle"}}, {});
    std::string name = taskName ? taskName : "";
    if (name.empty()) {
        // Null and empty names both end up here. The first one after load or reset is
        // _unnamedTask<0>.
        name = "_unnamedTask<" + NumberText(unnamedTasks++) + ">";
    } else {
        // Names are compared without case, so "Relay" is refused while "relay" lives.
        for (const auto& [otherId, other] : tasks)
            if (EqualsIgnoringCase(other.name, name))
                return Refuse(status::kDuplicateTaskName, {{"Task Name Requested", name}}, {});
    }
    *id = nextTaskId++;
    tasks[*id].name = std::move(name);
    return 0;
}

DAQmxInt32 TaskModel::AddChannel(std::uint64_t id, const char* lines, DAQmxInt32 lineGrouping, Direction direction)
{
    Task* task = FindTask(id);
    if (!task)
        return Refuse(status::kInvalidTask, {}, {});
    // Replugging the device doesn't clear lostDevice, so such a task refuses work until it is
    // cleared.
    if (!task->lostDevice.empty())
        return Refuse(status::kDeviceCannotBeAccessed, {{"Device Specified", task->lostDevice}}, task->name);
    if (!lines)
        return Refuse(status::kNullPointer, {{"Parameter", "lines"}}, task->name);
    if (lineGrouping != DAQmx_Val_ChanPerLine && lineGrouping != DAQmx_Val_ChanForAllLines) {
        return Refuse(status::kInvalidValue,
                      {{"Parameter", "lineGrouping"}, {"Requested Value", NumberText(lineGrouping)}}, task->name);
    }
    if (task->running)
        return Refuse(status::kTaskRunning, {}, task->name);
    // The first channel fixes the direction of the task; until then it is None and either kind is
    // accepted.
    if (task->direction != Direction::None && task->direction != direction)
        return Refuse(status::kMixedChannelTypes, {}, task->name);

    const ChannelText parsed = ParseChannelText(lines, devices);
    if (parsed.status == status::kDeviceInvalid)
        return Refuse(status::kDeviceInvalid, {{"Device Specified", parsed.device}}, task->name);
    if (parsed.status != 0) {
        // When the parser could not tie the fault to a device, the error quotes the whole text;
        // otherwise it names the device and the one channel at fault.
        if (parsed.device.empty())
            return Refuse(parsed.status, {{"Physical Channel Name", lines}}, task->name);
        return Refuse(parsed.status, {{"Device", parsed.device}, {"Physical Channel Name", parsed.channel}},
                      task->name);
    }

    // An unplugged device is unknown to the driver until it returns.
    for (const auto line : parsed.lines)
        if (unplugged[line / kLinesPerDevice])
            return Refuse(status::kDeviceInvalid, {{"Device Specified", devices[line / kLinesPerDevice]}}, task->name);

    // Marks both the lines the task has and those of this request as they are checked, so a line
    // named twice in one text is refused like one added earlier.
    std::vector<bool> inTask(levels.size(), false);
    for (const auto line : task->lines)
        inTask[line] = true;
    for (const auto line : parsed.lines) {
        const std::string& device = devices[line / kLinesPerDevice];
        if (inTask[line]) {
            return Refuse(status::kChannelAlreadyInTask,
                          {{"Device", device}, {"Physical Channel Name", LineInDevice(line)}}, task->name);
        }
        inTask[line] = true;
        if (holder[line] != 0 && holder[line] != id) {
            const Task* owner = Find(holder[line]);
            return Refuse(status::kResourceReserved,
                          {{"Device", device},
                           {"Physical Channel Name", LineInDevice(line)},
                           {"Reserved By Task", owner ? owner->name : std::string()}},
                          task->name);
        }
    }

    // Taken before the new lines are appended. Channels refer to positions in the task's own list:
    // with 3 lines present and 2 added, one channel for all lines is {3, 2}, and one for each line
    // gives {3, 1} and {4, 1}.
    const auto first = static_cast<std::uint16_t>(task->lines.size());
    const auto count = static_cast<std::uint16_t>(parsed.lines.size());
    if (lineGrouping == DAQmx_Val_ChanForAllLines) {
        task->channels.push_back({first, count});
    } else {
        for (std::uint16_t i = 0; i < count; ++i)
            task->channels.push_back({static_cast<std::uint16_t>(first + i), 1});
    }
    // The order of the text is kept, because it decides which data byte belongs to which line.
    for (const auto line : parsed.lines) {
        task->lines.push_back(line);
        holder[line] = id;
    }
    if (!task->linesText.empty())
        task->linesText += ',';
    task->linesText += lines;
    task->direction = direction;
    // Output lines are not touched here: they keep their present level until the first write.
    if (direction == Direction::Input) {
        // An input stops driving its line, which then reads what its net carries.
        bool released = false;
        for (const auto line : parsed.lines) {
            // A line can still be driven by an output task that was cleared, as Clear leaves drive
            // alone. Levels are settled only if some line was really released.
            released = released || drive[line] != kUndriven;
            drive[line] = kUndriven;
        }
        if (released)
            Settle();
    }
    return 0;
}

// ---- writing, reading, stopping and clearing

TaskModel::Task* TaskModel::TransferTask(std::uint64_t id, Direction direction, DAQmxInt32 samples, DAQmxUInt32 layout,
                                         DAQmxInt32& refusal)
{
    // A read may ask for all there are (-1); the data's order is named by its own parameter.
    const bool output = direction == Direction::Output;
    // So a write accepts 0 samples or more, and a read -1 or more.
    const DAQmxInt32 fewestSamples = output ? 0 : DAQmx_Val_Auto;
    const char* layoutParameter = output ? "dataLayout" : "fillMode";
    // The order of the checks decides which error is reported when several apply. A task that is
    // returned has at least one line and the right direction; otherwise refusal holds the status.
    Task* task = FindTask(id);
    if (!task) {
        refusal = Refuse(status::kInvalidTask, {}, {});
    } else if (!task->lostDevice.empty()) {
        refusal = Refuse(status::kDeviceCannotBeAccessed, {{"Device Specified", task->lostDevice}}, task->name);
    } else if (samples < fewestSamples) {
        refusal = Refuse(status::kInvalidValue,
                         {{"Parameter", "numSampsPerChan"}, {"Requested Value", NumberText(samples)}}, task->name);
    } else if (layout != DAQmx_Val_GroupByChannel && layout != DAQmx_Val_GroupByScanNumber) {
        refusal = Refuse(status::kInvalidValue,
                         {{"Parameter", layoutParameter}, {"Requested Value", NumberText(layout)}}, task->name);
    } else if (task->lines.empty()) {
        // Checked before the direction, because a task without channels has none and would be
        // reported as being of the wrong kind.
        refusal = Refuse(status::kNoChannelsInTask, {}, task->name);
    } else if (task->direction != direction) {
        refusal = Refuse(output ? status::kNoOutputChannels : status::kNoInputChannels, {}, task->name);
    } else {
        return task;
    }
    return nullptr;
}

DAQmxInt32 TaskModel::Write(std::uint64_t id, DAQmxInt32 samples, bool autoStart, DAQmxUInt32 layout,
                            const DAQmxUInt8* data)
{
    DAQmxInt32 refusal = 0;
    Task* task = TransferTask(id, Direction::Output, samples, layout, refusal);
    if (!task)
        return refusal;
    // A null array is allowed with 0 samples: such a write changes no line but can start the task.
    if (!data && samples > 0)
        return Refuse(status::kNullPointer, {{"Parameter", "writeArray"}}, task->name);
    // Once a write has started the task, later ones may leave autoStart off until it is stopped.
    if (!task->running && !autoStart)
        return Refuse(status::kWriteNotRunning, {}, task->name);

    // Byte of a line of a channel in a sample: per channel all its samples (grouped by
    // channel), or per sample all channels (grouped by scan number).
    const std::size_t sampleCount = static_cast<std::size_t>(samples);
    const std::size_t lineCount = task->lines.size();
    // Channels are consecutive, so channel.first is also the number of lines before it. With
    // channels {0, 2} and {2, 1} and 2 samples, the second channel's first byte is at 2 * 2 = 4
    // grouped by channel and at 2 grouped by scan number.
    const auto byteIndex = [&](std::size_t sample, const Channel& channel, std::size_t k) {
        return layout == DAQmx_Val_GroupByChannel ? sampleCount * channel.first + sample * channel.count + k
                                                  : sample * lineCount + channel.first + k;
    };

    // All bytes are checked before the first is driven, so a bad value in the last sample leaves
    // the lines unchanged.
    for (std::size_t sample = 0; sample < sampleCount; ++sample) {
        for (const auto& channel : task->channels) {
            for (std::size_t k = 0; k < channel.count; ++k) {
                const DAQmxUInt8 value = data[byteIndex(sample, channel, k)];
                if (value <= 1)
                    continue;
                const std::uint16_t line = task->lines[channel.first + k];
                return Refuse(status::kInvalidLineValue,
                              {{"Physical Channel Name", devices[line / kLinesPerDevice] + "/" + LineInDevice(line)},
                               {"Sample Index", NumberText(static_cast<long long>(sample))},
                               {"Value Written", NumberText(value)}},
                              task->name);
            }
        }
    }

    task->running = true;
    // Levels are settled after each sample, so a 1 followed by a 0 in one write reaches the
    // watcher as two changes.
    for (std::size_t sample = 0; sample < sampleCount; ++sample) {
        for (const auto& channel : task->channels)
            for (std::size_t k = 0; k < channel.count; ++k)
                drive[task->lines[channel.first + k]] = data[byteIndex(sample, channel, k)];
        Settle();
    }
    return 0;
}

DAQmxInt32 TaskModel::Read(std::uint64_t id, DAQmxInt32 samples, DAQmxUInt32 fillMode, DAQmxUInt8* data,
                           DAQmxUInt32 size, DAQmxInt32& samplesRead)
{
    // Cleared before the checks, so a refused read reports no samples.
    samplesRead = 0;
    DAQmxInt32 refusal = 0;
    Task* task = TransferTask(id, Direction::Input, samples, fillMode, refusal);
    if (!task)
        return refusal;
    // A static task has one sample to give whenever it is asked for all there are.
    const std::size_t sampleCount = samples == DAQmx_Val_Auto ? 1 : static_cast<std::size_t>(samples);
    const std::size_t lineCount = task->lines.size();
    if (!data && sampleCount > 0)
        return Refuse(status::kNullPointer, {{"Parameter", "readArray"}}, task->name);
    // Each line takes one byte in a sample: asking for all there are on 8 lines needs 8 bytes. The
    // product is taken in 64 bits so that a huge count can't wrap to a small size.
    const std::uint64_t needed = static_cast<std::uint64_t>(sampleCount) * lineCount;
    if (size < needed) {
        return Refuse(status::kReadBufferTooSmall,
                      {{"Required Size in Bytes", NumberText(static_cast<long long>(needed))},
                       {"Buffer Size in Bytes", NumberText(size)}},
                      task->name);
    }

    // Software-timed: every sample is taken now, from the levels the lines have settled at.
    task->running = true;
    // Nothing settles between samples, so asking for several gives the same values repeated.
    for (std::size_t sample = 0; sample < sampleCount; ++sample) {
        for (const auto& channel : task->channels) {
            for (std::size_t k = 0; k < channel.count; ++k) {
                // The same layout as in Write; the two have to stay in step.
                const std::size_t at = fillMode == DAQmx_Val_GroupByChannel
                                           ? sampleCount * channel.first + sample * channel.count + k
                                           : sample * lineCount + channel.first + k;
                data[at] = ReadsHigh(levels[task->lines[channel.first + k]]);
            }
        }
    }
    samplesRead = static_cast<DAQmxInt32>(sampleCount);
    return 0;
}

// What the task drove stays on its lines. The next write has to ask for autoStart again.
DAQmxInt32 TaskModel::Stop(std::uint64_t id)
{
    Task* task = FindTask(id);
    if (!task)
        return Refuse(status::kInvalidTask, {}, {});
    if (!task->lostDevice.empty())
        return Refuse(status::kDeviceCannotBeAccessed, {{"Device Specified", task->lostDevice}}, task->name);
    // Stopping a stopped task is allowed; its lines stay held until it is cleared.
    task->running = false;
    return 0;
}

DAQmxInt32 TaskModel::Clear(std::uint64_t id, std::optional<Task>& released)
{
    // A lost device is no obstacle here, unlike in the other task calls: clearing is how such a
    // task is got rid of.
    const auto found = tasks.find(id);
    if (found == tasks.end())
        return Refuse(status::kInvalidTask, {}, {});
    // The lines keep their levels, as the device's outputs do. A task that lost its device
    // no longer holds the lines it had there; another task may hold them now.
    for (const auto line : found->second.lines)
        if (holder[line] == found->first)
            holder[line] = 0;
    // Moved out before the erase destroys it, so the caller can still look at its lines.
    released = std::move(found->second);
    tasks.erase(found);
    return 0;
}

// ---- devices

DAQmxInt32 TaskModel::FindPresentDevice(const char* name, std::size_t& index)
{
    if (!name)
        return Refuse(status::kNullPointer, {{"Parameter", "device"}}, {});
    const auto found = FindDevice(name);
    // An unplugged device is unknown to the driver until it returns.
    if (!found || unplugged[*found])
        return Refuse(status::kDeviceInvalid, {{"Device Specified", name}}, {});
    // Set on success only; after a refusal the caller's index is unchanged.
    index = *found;
    return 0;
}

// Names are joined as "Dev1, Dev2" in their configured order; the text is empty when no device is
// present.
std::string TaskModel::PresentDeviceNames() const
{
    std::string names;
    for (std::size_t device = 0; device < devices.size(); ++device) {
        if (unplugged[device])
            continue;
        if (!names.empty())
            names += ", ";
        names += devices[device];
    }
    return names;
}

void TaskModel::Unplug(std::size_t device)
{
    if (unplugged[device])
        return;
    unplugged[device] = true;
    const std::size_t first = device * kLinesPerDevice;
    for (auto& [id, task] : tasks) {
        // One line on the device is enough to lose the whole task, even if its other lines are on
        // a device still present.
        const bool onDevice = std::any_of(task.lines.begin(), task.lines.end(), [&](std::uint16_t line) {
            return line >= first && line < first + kLinesPerDevice;
        });
        // The first device lost is kept, so the task's errors go on naming the same one if another
        // leaves later.
        if (onDevice && task.lostDevice.empty())
            task.lostDevice = devices[device];
    }
    // Frees the lines for new tasks once the device is back, even while the old task has not been
    // cleared.
    std::fill_n(holder.begin() + static_cast<std::ptrdiff_t>(first), kLinesPerDevice, 0);
    // Without power it forgets what it drove: it comes back as at power-up.
    std::fill_n(drive.begin() + static_cast<std::ptrdiff_t>(first), kLinesPerDevice, kUndriven);
    Settle();
}

// Brings back only the device, with its outputs undriven. Tasks that lost it stay unusable and
// have to be cleared and created anew.
void TaskModel::Replug(std::size_t device)
{
    if (!unplugged[device])
        return;
    unplugged[device] = false;
    Settle();
}

void TaskModel::Reset()
{
    // The id counter is left running, so a handle from before the reset can't match a task created
    // after it.
    tasks.clear();
    std::fill(unplugged.begin(), unplugged.end(), false);
    std::fill(holder.begin(), holder.end(), 0);
    std::fill(drive.begin(), drive.end(), kUndriven);
    // Wires and grounds are still in force here; a caller that wants others sets them afterwards.
    Settle();
    unnamedTasks = 0;
}

void TaskModel::SetWiring(const Wiring& wiring)
{
    // Replaces all earlier wires rather than adding to them. What the tasks drive is kept and
    // settles anew over the new nets.
    nets = Nets(levels.size(), wiring);
    std::fill(grounded.begin(), grounded.end(), false);
    for (const auto line : wiring.grounded)
        if (line < grounded.size())
            grounded[line] = true;
    Settle();
}

} // namespace nicaiu
