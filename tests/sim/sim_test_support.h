// Shared by the simulator's in-process tests: a freshly reset simulator per test, output and
// input tasks made in one call, data bytes from bit patterns, reads, and the lines that are high.
#ifndef SIM_TEST_SUPPORT_H
#define SIM_TEST_SUPPORT_H

#include "daqmx_api.h"
#include "daqmx_digital_input.h"
#include "nicaiu_sim.h"
#include "simulated_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class SimTest : public ::testing::Test {
protected:
    void SetUp() override { NicaiuSimReset(); }
    void TearDown() override { NicaiuSimReset(); }
};

// A task with one channel for all the given lines; null when a call fails.
inline DAQmxTaskHandle TaskOn(const char* lines, const char* name = "")
{
    DAQmxTaskHandle task = nullptr;
    if (DAQmxCreateTask(name, &task) != 0)
        return nullptr;
    if (DAQmxCreateDOChan(task, lines, "", DAQmx_Val_ChanForAllLines) != 0) {
        DAQmxClearTask(task);
        return nullptr;
    }
    return task;
}

// A task with one input channel for all the given lines; null when a call fails.
inline DAQmxTaskHandle InputTaskOn(const char* lines, const char* name = "")
{
    DAQmxTaskHandle task = nullptr;
    if (DAQmxCreateTask(name, &task) != 0)
        return nullptr;
    if (DAQmxCreateDIChan(task, lines, "", DAQmx_Val_ChanForAllLines) != 0) {
        DAQmxClearTask(task);
        return nullptr;
    }
    return task;
}

// One static sample of the task's lines as text, "10100101", first line first; the status
// instead ("status -200088") when the read fails.
inline std::string ReadOnce(DAQmxTaskHandle task)
{
    DAQmxUInt8 data[64] = {};
    DAQmxInt32 read = -1;
    DAQmxInt32 bytes = -1;
    const DAQmxInt32 status =
        DAQmxReadDigitalLines(task, 1, 10.0, DAQmx_Val_GroupByChannel, data, sizeof data, &read, &bytes, nullptr);
    if (status != 0)
        return "status " + std::to_string(status);
    std::string text;
    for (DAQmxInt32 i = 0; i < bytes; ++i)
        text += static_cast<char>('0' + data[i]);
    return read == 1 ? text : "read " + std::to_string(read) + " samples";
}

// "1010" -> {1, 0, 1, 0}: one byte per character, the first for the first line.
inline std::vector<DAQmxUInt8> Bits(const std::string& pattern)
{
    std::vector<DAQmxUInt8> bytes;
    for (const char c : pattern)
        bytes.push_back(static_cast<DAQmxUInt8>(c - '0'));
    return bytes;
}

// One sample, grouped by channel, as the device writes.
inline DAQmxInt32 WriteOnce(DAQmxTaskHandle task, const std::vector<DAQmxUInt8>& data, DAQmxUInt32 autoStart = 1)
{
    return DAQmxWriteDigitalLines(task, 1, autoStart, 10.0, DAQmx_Val_GroupByChannel, data.data(), nullptr, nullptr);
}

// Lines of the device at level 1 that a task drives (pulled-up lines aside), as numbers
// port * 8 + line.
inline std::vector<int> HighLines(const char* device = "Dev1")
{
    std::vector<int> high;
    DAQmxUInt8 states[24] = {};
    NicaiuSimGetLineStates(device, states);
    for (int line = 0; line < 24; ++line)
        if (states[line] == NICAIU_SIM_LINE_HIGH)
            high.push_back(line);
    return high;
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

#endif // SIM_TEST_SUPPORT_H
