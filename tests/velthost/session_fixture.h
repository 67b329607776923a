// What the velthost tests share: a session against the fake device module with its own
// log of lifecycle calls, and the levels of port 1 over time from a simulator's VCD file.
#ifndef VELTHOST_SESSION_FIXTURE_H
#define VELTHOST_SESSION_FIXTURE_H

#include "velthost_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// Each test gets its own log of the fake device's lifecycle calls.
class VelthostSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // velthost [options] FAKE_MODULE device commands...
    static VelthostRun Run(const char* device, Lines commands, const std::string& input = "", Lines options = {});

    std::string Log() const { return ReadTextFile(logPath); }

    std::string logPath;
};

// The lines of port 1 that are high after each change recorded in a VCD file of the
// simulated driver, as "0 2 5 7" (an unknown level as "x0", a line that nothing drives, held
// high by its pull-up, as "z0"), the initial levels first.
Lines Port1HighLinesOverTime(const std::string& vcdPath);
// True once the VCD file, which may still be being written, shows a change of port 1.
bool Port1HasChanged(const std::string& vcdPath);
// Port 1 as at power-up: no line driven.
inline const std::string kPort1PulledUp = "z0 z1 z2 z3 z4 z5 z6 z7";

// velthost with the real module and these commands, the simulator writing its VCD file to
// vcdPath and taking these fault rules and devices (empty: none, the default).
struct SimulatorSettings {
    std::string vcdPath;
    std::string faults;
    std::string devices;
};
void ApplySimulatorSettings(const SimulatorSettings& settings);

// The JSON objects of a --json run, one a line; anything else fails the test.
std::vector<nlohmann::json> JsonLines(const std::string& out);

// Expects each text in the output, in this order.
void ExpectInOrder(const std::string& output, const Lines& texts);

#endif // VELTHOST_SESSION_FIXTURE_H
