// The simulated driver's plain model: the devices, present or unplugged, what drives each of
// their lines, the wires between lines and the level each line settles at, the task holding
// each line, and the tasks with their channels. It has no lock, no call counting, no fault
// rules and no log: the call frame (simulator.h) adds those.
#ifndef NICAIU_TASK_MODEL_H
#define NICAIU_TASK_MODEL_H

#include "daqmx_api.h"
#include "device_model.h"
#include "error_text.h"
#include "wiring.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nicaiu {

// Told of every change of the line levels in turn, such as each sample of a write.
class LevelWatcher {
public:
    // States of all lines across devices (device * 24 + port * 8 + line): kLevelLow ...
    // kLevelGone (device_model.h).
    virtual void LevelsChanged(const std::vector<std::uint8_t>& levels) = 0;

protected:
    LevelWatcher() = default;
    ~LevelWatcher() = default;
    LevelWatcher(const LevelWatcher&) = default;
    LevelWatcher& operator=(const LevelWatcher&) = default;
};

class TaskModel {
public:
    // A range of Task::lines that one channel covers, in data order.
    struct Channel {
        std::uint16_t first;
        std::uint16_t count;
    };
    // What the channels of a task do; a task holds channels of one kind.
    enum class Direction : std::uint8_t { None, Output, Input };
    struct Task {
        std::string name;
        Direction direction = Direction::None;
        std::string linesText; // the lines arguments of its channels, joined by commas
        std::vector<Channel> channels;
        std::vector<std::uint16_t> lines;
        bool running = false;
        // The device whose removal ended the task; empty while the task is usable. A task
        // stays dead when its device returns, as the driver's tasks do.
        std::string lostDevice;
    };

    // Every device present and just powered up (no line driven), no wires, no tasks.
    explicit TaskModel(std::vector<std::string> devices, LevelWatcher* watcher = nullptr);

    // The driver's requests. Each returns 0 or a negative status; a refusal leaves why in
    // LastFailure(). Tasks are known by ids from 1, never given out twice.
    DAQmxInt32 CreateTask(const char* taskName, std::uint64_t* id);
    // Output lines, or input lines, which stop driving and read what their net carries.
    DAQmxInt32 AddChannel(std::uint64_t id, const char* lines, DAQmxInt32 lineGrouping, Direction direction);
    DAQmxInt32 Write(std::uint64_t id, DAQmxInt32 samples, bool autoStart, DAQmxUInt32 layout, const DAQmxUInt8* data);
    // Samples of the input lines' levels as they are now, one byte per line, into data of size
    // bytes; samples -1 reads one (a static task). samplesRead receives how many were read.
    DAQmxInt32 Read(std::uint64_t id, DAQmxInt32 samples, DAQmxUInt32 fillMode, DAQmxUInt8* data, DAQmxUInt32 size,
                    DAQmxInt32& samplesRead);
    DAQmxInt32 Stop(std::uint64_t id);
    // Takes the task out of the model and frees its lines; released keeps it.
    DAQmxInt32 Clear(std::uint64_t id, std::optional<Task>& released);
    // The index of a device that is present; an unplugged one is unknown until it returns.
    DAQmxInt32 FindPresentDevice(const char* name, std::size_t& index);
    // The devices present, "Dev1, Dev2"; empty for none.
    std::string PresentDeviceNames() const;
    // Records a refusal of the model's own kind (for arguments the frame checks) and returns
    // its status.
    DAQmxInt32 Refuse(DAQmxInt32 status, ErrorDetails details, std::string_view taskName);
    const Failure& LastFailure() const { return failure; }

    const Task* Find(std::uint64_t id) const;
    std::optional<std::size_t> FindDevice(std::string_view name) const;
    const std::string& DeviceName(std::size_t device) const { return devices[device]; }
    const std::vector<std::string>& DeviceNames() const { return devices; }
    const std::vector<std::uint8_t>& Levels() const { return levels; }
    std::size_t LiveTaskCount() const { return tasks.size(); }

    // Takes a device away as if its USB cable were pulled: every task with a line on it dies
    // and its lines keep no level and are free. Nothing happens when it is away already.
    void Unplug(std::size_t device);
    // Brings the device back as just powered up (no line driven); tasks that died with it
    // stay dead.
    void Replug(std::size_t device);
    // Every device present and just powered up, no tasks; ids keep counting up; the wires stay.
    void Reset();
    // Replaces the wires between lines; the levels settle again at once.
    void SetWiring(const Wiring& wiring);

private:
    using TaskTable = std::map<std::uint64_t, Task>;

    Task* FindTask(std::uint64_t id);
    // The checks a write and a read share, in the driver's order: a live task on a present
    // device, a sample count and data order it takes, channels of that direction. The task,
    // or null with the status of the refusal in refusal.
    Task* TransferTask(std::uint64_t id, Direction direction, DAQmxInt32 samples, DAQmxUInt32 layout,
                       DAQmxInt32& refusal);
    // Works out every line's state from what drives it and its net, then tells the watcher.
    void Settle();
    std::string LineInDevice(std::uint16_t line) const; // "port1/line3"
    bool Present(std::size_t line) const { return !unplugged[line / kLinesPerDevice]; }

    static constexpr std::uint8_t kUndriven = 2;

    std::vector<std::string> devices;
    std::vector<bool> unplugged;       // per device
    std::vector<std::uint8_t> drive;   // per line: what its own output does, 0, 1 or kUndriven
    std::vector<bool> grounded;        // per line: wired to ground
    Nets nets;                         // lines joined by wires
    std::vector<std::uint8_t> levels;  // per line across devices: its state, as Settle found it
    std::vector<std::uint64_t> holder; // per line: id of the task holding it, 0 when free
    TaskTable tasks;
    std::uint64_t nextTaskId = 1; // never reset, so that no id is ever reused
    std::uint32_t unnamedTasks = 0;
    Failure failure;
    LevelWatcher* watcher;
};

} // namespace nicaiu

#endif // NICAIU_TASK_MODEL_H
