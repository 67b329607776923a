// The simulator's settings, read from the environment once at load. A malformed value gets
// one message on standard error and the simulator runs without that setting.
#ifndef NICAIU_SETTINGS_H
#define NICAIU_SETTINGS_H

#include "fault_rules.h"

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
};

Settings ReadSettingsFromEnvironment();

// Comma-separated names of letters, digits, '_' and '-', distinct without case, at most 8.
bool ParseDeviceNames(std::string_view text, std::vector<std::string>& devices, std::string& error);

// "DEVICE@N" or "DEVICE@N-M": one of devices (compared without case), then a call number
// from 1, then a later one for the replug; spaces allowed around the parts.
bool ParseScheduledUnplug(std::string_view text, const std::vector<std::string>& devices, ScheduledUnplug& unplug,
                          std::string& error);

// The message for a setting left out, as printed on standard error.
void ReportIgnoredSetting(const char* variable, const std::string& why);

} // namespace nicaiu

#endif // NICAIU_SETTINGS_H
