// The simulator's settings, read from the environment once at load. A malformed value gets
// one message on standard error and the simulator runs without that setting.
#ifndef NICAIU_SETTINGS_H
#define NICAIU_SETTINGS_H

#include "fault_rules.h"

#include <string>
#include <string_view>
#include <vector>

namespace nicaiu {

struct Settings {
    std::vector<std::string> devices{"Dev1"};  // NICAIU_SIM_DEVICES
    bool logToStandardError = false;           // NICAIU_SIM_LOG
    std::string vcdPath;                       // NICAIU_SIM_VCD; empty for none
    std::vector<FaultRule> faults;             // NICAIU_SIM_FAULTS
};

Settings ReadSettingsFromEnvironment();

// Comma-separated names of letters, digits, '_' and '-', distinct without case, at most 8.
bool ParseDeviceNames(std::string_view text, std::vector<std::string>& devices, std::string& error);

// The message for a setting left out, as printed on standard error.
void ReportIgnoredSetting(const char* variable, const std::string& why);

}  // namespace nicaiu

#endif  // NICAIU_SETTINGS_H
