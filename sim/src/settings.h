// The simulator's settings, read from the environment once at load. A malformed value gets
// one message on standard error and the simulator runs without that setting.
#ifndef NICAIU_SETTINGS_H
#define NICAIU_SETTINGS_H

#include "call_latency.h"
#include "fault_rules.h"
#include "wiring.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nicaiu {

// A device taken away from a given driver call on, as when its USB cable is pulled, and
// possibly plugged back in at a later call.
struct ScheduledUnplug {
    std::size_t device;             // index among the devices
    std::uint32_t callNumber;       // 1-based, counting the calls of all six functions
    std::uint32_t replugNumber = 0; // the call that finds it back; 0 when it stays away
};

struct Settings {
    std::vector<std::string> devices{"Dev1"}; // NICAIU_SIM_DEVICES
    bool logToStandardError = false;          // NICAIU_SIM_LOG
    std::string vcdPath;                      // NICAIU_SIM_VCD; empty for none
    std::vector<FaultRule> faults;            // NICAIU_SIM_FAULTS
    std::optional<ScheduledUnplug> unplug;    // NICAIU_SIM_UNPLUG
    Wiring wiring;                            // NICAIU_SIM_WIRES
    CallLatency latency;                      // NICAIU_SIM_CALL_LATENCY_US
};

// The texts of the variables, empty for one that is unset (an empty value counts as unset).
struct SettingTexts {
    std::string_view devices; // NICAIU_SIM_DEVICES
    std::string_view log;     // NICAIU_SIM_LOG
    std::string_view faults;  // NICAIU_SIM_FAULTS
    std::string_view unplug;  // NICAIU_SIM_UNPLUG
    std::string_view wires;   // NICAIU_SIM_WIRES
    std::string_view vcd;     // NICAIU_SIM_VCD
    std::string_view latency; // NICAIU_SIM_CALL_LATENCY_US
};

// The settings those texts give. Each malformed one is left out (the devices fall back to
// Dev1) and adds one notice, "NAME ignored: why", to notices.
Settings ParseSettings(const SettingTexts& texts, std::vector<std::string>& notices);

// ParseSettings over the environment, each notice printed on standard error.
Settings ReadSettingsFromEnvironment();

// Comma-separated names of letters, digits, '_' and '-', distinct without case, at most 8;
// "none" alone for no device at all.
bool ParseDeviceNames(std::string_view text, std::vector<std::string>& devices, std::string& error);

// "DEVICE@N" or "DEVICE@N-M": one of devices (compared without case), then a call number
// from 1, then a later one for the replug; spaces allowed around the parts.
bool ParseScheduledUnplug(std::string_view text, const std::vector<std::string>& devices, ScheduledUnplug& unplug,
                          std::string& error);

// The notice for a setting left out: "NAME ignored: why".
std::string IgnoredSetting(const char* variable, const std::string& why);

} // namespace nicaiu

#endif // NICAIU_SETTINGS_H
