/*
 * Turns the simulator's environment variables into Settings. The raw texts are gathered first,
 * then each is given to its own parser, and a refused text leaves a notice on standard error
 * instead of stopping the program. The device names are settled before the rest because the unplug
 * and wire texts are read against them.
 */
#include "settings.h"

#include "ascii_text.h"
#include "device_model.h"
#include "notice.h"

#include <cstdlib>
#include <limits>

namespace nicaiu {
namespace {

// The error text in ParseDeviceNames spells this limit out as 63, so the two must change together.
constexpr std::size_t kMaxDeviceNameLength = 63;

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The variable's value; empty when unset, which leaves the default.
std::string_view Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

} // namespace

// On failure devices still holds the names before the bad one, so a caller may use the list only
// when the result is true.
bool ParseDeviceNames(std::string_view text, std::vector<std::string>& devices, std::string& error)
{
    devices.clear();
    // Only "none" gives an empty list; an empty text goes on to the loop and is refused as an
    // empty name.
    if (EqualsIgnoringCase(Trim(text), "none"))
        return true;
    for (const auto piece : Split(text, ',')) {
        const auto name = Trim(piece);
        if (EqualsIgnoringCase(name, "none")) {
            error = "\"none\" (no device at all) stands alone";
            return false;
        }
        bool valid = !name.empty() && name.size() <= kMaxDeviceNameLength;
        for (const char c : name)
            valid = valid && IsNameCharacter(c);
        if (!valid) {
            error = "device name ";
            AppendQuoted(error, name);
            error += " is not 1 to 63 letters, digits, '_' or '-'";
            return false;
        }
        // Names are looked up without case, so of "Dev1" and "dev1" the second could not be
        // reached.
        for (const auto& known : devices) {
            if (EqualsIgnoringCase(known, name)) {
                error = "device name ";
                AppendQuoted(error, name);
                error += " is listed twice";
                return false;
            }
        }
        // Tested before the name is added, so the eighth name is accepted and the ninth refused.
        if (devices.size() == kMaxDevices) {
            error = "more than 8 devices";
            return false;
        }
        devices.emplace_back(name);
    }
    return true;
}

// "Dev1@5" sets call 5 alone, "Dev1@5-9" also sets replugNumber to 9. When only the part after the
// dash is bad, unplug has already been changed, so its content counts only on true.
bool ParseScheduledUnplug(std::string_view text, const std::vector<std::string>& devices, ScheduledUnplug& unplug,
                          std::string& error)
{
    const auto at = text.find('@');
    if (at == std::string_view::npos) {
        error = "expected DEVICE@N or DEVICE@N-M, for example Dev1@5";
        return false;
    }
    const auto name = Trim(text.substr(0, at));
    std::size_t device = 0;
    while (device < devices.size() && !EqualsIgnoringCase(devices[device], name))
        ++device;
    if (device == devices.size()) {
        error = "no device named ";
        AppendQuoted(error, name);
        return false;
    }
    const auto calls = text.substr(at + 1);
    // Searched for after the @ only, because a device name may itself contain a dash, as in
    // "my-dev@5-9".
    const auto dash = calls.find('-');
    const auto number = ParseWholeNumber(Trim(calls.substr(0, dash)), false);
    if (!number || *number < 1 || *number > std::numeric_limits<std::uint32_t>::max()) {
        error = "the call number after @ must be a whole number from 1";
        return false;
    }
    // The 0 means that no replug was given. It cannot clash with a real number, since a replug
    // must be greater than a call number of at least 1.
    unplug = {device, static_cast<std::uint32_t>(*number), 0};
    if (dash == std::string_view::npos)
        return true;
    const auto replug = ParseWholeNumber(Trim(calls.substr(dash + 1)), false);
    if (!replug || *replug <= *number || *replug > std::numeric_limits<std::uint32_t>::max()) {
        error = "the call number after - must be a whole number greater than the one after @";
        return false;
    }
    unplug.replugNumber = static_cast<std::uint32_t>(*replug);
    return true;
}

std::string IgnoredSetting(const char* variable, const std::string& why)
{
    std::string message = variable;
    message += " ignored: ";
    message += why;
    return message;
}

// An empty text counts as not set and keeps the default without a notice.
Settings ParseSettings(const SettingTexts& texts, std::vector<std::string>& notices)
{
    Settings settings;
    std::string error;

    if (!texts.devices.empty()) {
        // Parsed into a list of its own so that a refused text leaves the default devices in
        // place.
        std::vector<std::string> names;
        if (ParseDeviceNames(texts.devices, names, error))
            settings.devices = names;
        else
            notices.push_back(IgnoredSetting("NICAIU_SIM_DEVICES", error + "; using Dev1"));
    }

    if (!texts.log.empty()) {
        if (texts.log == "1" || texts.log == "0")
            settings.logToStandardError = texts.log == "1";
        else
            notices.push_back(IgnoredSetting("NICAIU_SIM_LOG", "expected 1 (on) or 0 (off)"));
    }

    // A refused text leaves no rules at all, not those before the bad one, because ParseFaultRules
    // clears its list on failure.
    if (!texts.faults.empty() && !ParseFaultRules(texts.faults, settings.faults, error))
        notices.push_back(IgnoredSetting("NICAIU_SIM_FAULTS", error));

    if (!texts.unplug.empty()) {
        ScheduledUnplug parsed{};
        // Uses the devices as settled above: if the device text was refused, a name from it is
        // unknown here and this setting is ignored too.
        if (ParseScheduledUnplug(texts.unplug, settings.devices, parsed, error))
            settings.unplug = parsed;
        else
            notices.push_back(IgnoredSetting("NICAIU_SIM_UNPLUG", error));
    }

    if (!texts.wires.empty() && !ParseWiring(texts.wires, settings.devices, settings.wiring, error))
        notices.push_back(IgnoredSetting("NICAIU_SIM_WIRES", error));

    if (!texts.latency.empty() && !ParseCallLatency(texts.latency, settings.latency, error))
        notices.push_back(IgnoredSetting("NICAIU_SIM_CALL_LATENCY_US", error));

    settings.vcdPath = std::string(texts.vcd);
    return settings;
}

// Reading the environment and printing the notices are kept here, so ParseSettings can be run on
// plain texts without either.
Settings ReadSettingsFromEnvironment()
{
    SettingTexts texts;
    texts.devices = Variable("NICAIU_SIM_DEVICES");
    texts.log = Variable("NICAIU_SIM_LOG");
    texts.faults = Variable("NICAIU_SIM_FAULTS");
    texts.unplug = Variable("NICAIU_SIM_UNPLUG");
    texts.wires = Variable("NICAIU_SIM_WIRES");
    texts.vcd = Variable("NICAIU_SIM_VCD");
    texts.latency = Variable("NICAIU_SIM_CALL_LATENCY_US");
    std::vector<std::string> notices;
    Settings settings = ParseSettings(texts, notices);
    for (const auto& notice : notices)
        PrintNotice(notice);
    return settings;
}

} // namespace nicaiu
