// C++ helpers over the simulator's control interface for tests in the same process: levels as
// arrays and numbers, the call log as records and text, fault rules and the latest error text.
#ifndef NICAIU_SIM_HPP
#define NICAIU_SIM_HPP

#include "nicaiu_sim.h"

#include <array>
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
    std::array<DAQmxUInt8, 8> levels;
    if (NicaiuSimGetPortLevels(device, port, levels.data()) != 0)
        return -1;
    int value = 0;
    for (int line = 0; line < 8; ++line)
        value |= (levels[line] & 1) << line;
    return value;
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

#endif // NICAIU_SIM_HPP
