// Test access to the simulated NI-DAQmx driver in the same process: a clean state per test,
// line levels and states, the call log as records and text, fault rules, wires and the latest
// error text, in forms that compare easily.
#ifndef VELT_TEST_SIMULATED_DRIVER_H
#define VELT_TEST_SIMULATED_DRIVER_H

#include "daqmx_api.h"
#include "nicaiu_sim.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace nicaiu_sim {

// The 8 levels of a port, line0 first; all 0xFF when the device or port is unknown.
inline std::array<DAQmxUInt8, 8> PortLevels(const char* device, int port)
{
    std::array<DAQmxUInt8, 8> levels;
    if (NicaiuSimGetPortLevels(device, port, levels.data()) != 0)
        levels.fill(0xFF);
    return levels;
}

// The levels of a port as a number, bit n for line n; -1 when the device or port is unknown.
inline int PortValue(const char* device, int port)
{
    const auto levels = PortLevels(device, port);
    if (levels[0] == 0xFF)
        return -1;
    int value = 0;
    for (int line = 0; line < 8; ++line)
        value |= (levels[line] & 1) << line;
    return value;
}

// The levels of a port as text, line0 first, e.g. "10100101"; empty when unknown.
inline std::string PortText(const char* device, int port)
{
    const auto levels = PortLevels(device, port);
    if (levels[0] == 0xFF)
        return {};
    std::string text;
    for (const DAQmxUInt8 level : levels)
        text += static_cast<char>('0' + level);
    return text;
}

// The states of a port as text, line0 first, as the value change dump writes them: 0 and 1
// driven, z pulled up, x unpowered; empty when unknown.
inline std::string PortStates(const char* device, int port)
{
    std::array<DAQmxUInt8, 8> states{};
    if (NicaiuSimGetPortStates(device, port, states.data()) != 0)
        return {};
    std::string text;
    for (const DAQmxUInt8 state : states)
        text += "01zx"[state & 3];
    return text;
}

// The 24 levels of a device, port0/line0 first; all 0xFF when the device is unknown.
inline std::array<DAQmxUInt8, 24> LineLevels(const char* device)
{
    std::array<DAQmxUInt8, 24> levels;
    if (NicaiuSimGetLineLevels(device, levels.data()) != 0)
        levels.fill(0xFF);
    return levels;
}

inline std::string RecordText(const NicaiuSimCallRecord& record)
{
    std::string text(NicaiuSimFormatRecord(&record, nullptr, 0), '\0');
    NicaiuSimFormatRecord(&record, text.data(), static_cast<DAQmxUInt32>(text.size() + 1));
    return text;
}

// The calls recorded since the log was last started or cleared.
inline std::vector<NicaiuSimCallRecord> CallLog()
{
    std::vector<NicaiuSimCallRecord> records(NicaiuSimLogCount());
    for (DAQmxUInt32 i = 0; i < records.size(); ++i)
        NicaiuSimLogRead(i, &records[i]);
    return records;
}

inline std::vector<std::string> CallLogText()
{
    std::vector<std::string> lines;
    for (const auto& record : CallLog())
        lines.push_back(RecordText(record));
    return lines;
}

// Replaces the fault rules; returns why the text is malformed, empty when it was accepted.
inline std::string SetFaults(const char* rules)
{
    char message[512];
    return NicaiuSimSetFaults(rules, message, sizeof message) == 0 ? std::string() : std::string(message);
}

// Replaces the wires; returns why the text is malformed, empty when it was accepted.
inline std::string SetWires(const char* wires)
{
    char message[512];
    return NicaiuSimSetWires(wires, message, sizeof message) == 0 ? std::string() : std::string(message);
}

// The calling thread's latest error text in full, through DAQmxGetExtendedErrorInfo (a call
// the simulator counts and logs like any other).
inline std::string LatestErrorText()
{
    std::string text(2048, '\0');
    DAQmxInt32 status = DAQmxGetExtendedErrorInfo(text.data(), static_cast<DAQmxUInt32>(text.size()));
    if (status > 0) {
        text.assign(static_cast<std::size_t>(status), '\0');
        DAQmxGetExtendedErrorInfo(text.data(), static_cast<DAQmxUInt32>(text.size()));
    }
    text.resize(text.find('\0'));
    return text;
}

} // namespace nicaiu_sim

// A clean simulated driver for the life of a test, with its call log started.
class SimulatedDriver {
public:
    SimulatedDriver()
    {
        NicaiuSimReset();
        NicaiuSimLogStart();
    }
    ~SimulatedDriver() { NicaiuSimReset(); }
    SimulatedDriver(const SimulatedDriver&) = delete;
    SimulatedDriver& operator=(const SimulatedDriver&) = delete;

    std::vector<NicaiuSimCallRecord> Calls() const { return nicaiu_sim::CallLog(); }

    // The function names of the recorded calls, in order.
    std::vector<std::string> CallNames() const
    {
        std::vector<std::string> names;
        for (const NicaiuSimCallRecord& call : Calls())
            names.emplace_back(NicaiuSimFunctionName(call.function));
        return names;
    }

    void Clear() const { NicaiuSimLogClear(); }

    // The eight levels of Dev1's port 1 as "01234567"-ordered text, e.g. "10100101".
    std::string Port1() const { return nicaiu_sim::PortText("Dev1", 1); }

    void FailCall(DAQmxInt32 function, DAQmxUInt32 callNumber, DAQmxInt32 status) const
    {
        NicaiuSimAddFault(function, callNumber, status);
    }

    // The next call of the function (counted from now) answers status.
    void FailNext(DAQmxInt32 function, DAQmxInt32 status) const
    {
        NicaiuSimAddFault(function, NicaiuSimCallCount(function) + 1, status);
    }
};

#endif // VELT_TEST_SIMULATED_DRIVER_H
