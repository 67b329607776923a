// The simulator's control interface behind nicaiu_sim.h: reset, fault rules, wires, unplugging,
// line levels and the call log, each under the frame's lock.
#include "simulator.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace nicaiu {

// Returns counts, log, tasks and wiring to their state at load and makes the handles given out so
// far invalid. Fault rules are removed, including those from the environment. The level dump goes
// on in the same file.
void Simulator::Reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    model.Reset();
    model.SetWiring(settings.wiring);
    faults.Clear();
    std::fill(std::begin(callCounts), std::end(callCounts), 0);
    callsOfAllFunctions = 0;
    // Has to follow both the zeroed count and the model's reset, which plugs every device in: an
    // unplug set for call 1 then takes effect again.
    FollowSchedule();
    collectingLog = false;
    log.clear();
    ClearLatestError();
}

bool Simulator::SetWires(std::string_view wires, std::string& error)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Parsed into a separate object, so malformed text leaves the present wires in place.
    Wiring wiring;
    if (!ParseWiring(wires, model.DeviceNames(), wiring, error))
        return false;
    model.SetWiring(wiring);
    return true;
}

bool Simulator::SetFaults(std::string_view rules, std::string& error)
{
    // Parsing touches nothing shared and needs no lock. The old rules go only once the whole text
    // has proved valid.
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
    // A number without a function name is refused before the rule is stored.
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
    // Keeps a number that names no function from indexing callCounts.
    if (!FunctionName(function))
        return 0;
    std::lock_guard<std::mutex> lock(mutex);
    return callCounts[function];
}

DAQmxInt32 Simulator::GetLevels(const char* device, int first, int count, bool states, DAQmxUInt8* out)
{
    if (!device || !out)
        return status::kNullPointer;
    std::lock_guard<std::mutex> lock(mutex);
    const auto index = model.FindDevice(device);
    if (!index)
        return status::kDeviceInvalid;
    // Levels of all devices lie in one array, a block of kLinesPerDevice for each. The caller must
    // keep first + count within that block.
    const auto from = model.Levels().begin() + static_cast<std::ptrdiff_t>(*index * kLinesPerDevice + first);
    // A meter on a line of an unplugged device finds no voltage: it reads 0.
    std::transform(from, from + count, out, [states](std::uint8_t level) { return states ? level : ReadsHigh(level); });
    return 0;
}

DAQmxInt32 Simulator::Unplug(const char* device) { return SetPresent(device, false); }

DAQmxInt32 Simulator::Replug(const char* device) { return SetPresent(device, true); }

DAQmxInt32 Simulator::SetPresent(const char* device, bool present)
{
    if (!device)
        return status::kNullPointer;
    std::lock_guard<std::mutex> lock(mutex);
    const auto index = model.FindDevice(device);
    if (!index)
        return status::kDeviceInvalid;
    // Asking for the state a device is already in changes nothing and still returns 0.
    if (present)
        model.Replug(*index);
    else
        model.Unplug(*index);
    return 0;
}

DAQmxUInt32 Simulator::LiveTaskCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<DAQmxUInt32>(model.LiveTaskCount());
}

void Simulator::SetLogCollecting(bool collecting)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Switching collection off keeps the records gathered so far; they can still be read.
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
    // Copied under the lock, because a later call may grow the log and move its records.
    record = log[index];
    return true;
}

} // namespace nicaiu
