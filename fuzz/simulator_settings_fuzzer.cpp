// Fuzz target: the simulated driver's settings as the environment gives them, each text from
// the input (devices, log, fault rules, unplug window, wires, dump path, calls' latency, in
// that order, one a line; missing lines are unset). It only parses: no call is made, so no
// latency is ever waited for.
//
// Whatever the texts, parsing ends without a crash, and each setting is either taken, whole
// and valid, or left out with exactly one notice that names its variable. A taken wiring
// names lines of the devices taken, and once applied to the model every wire joins lines of
// one level and every line wired to ground reads low, before and after a write.
#include "device_model.h"
#include "driver_functions.h"
#include "settings.h"
#include "task_model.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace nicaiu;

// Prints the rule and its detail, then ends the process through abort, which a fuzzer records as a
// crash together with the input. Nothing after a call to it runs, so the checks below may index
// and dereference on the strength of the ones before them.
[[noreturn]] void Broken(const char* rule, const std::string& detail)
{
    std::fprintf(stderr, "\n*** broken rule: %s\n*** %s\n", rule, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// The detail is built by the caller even when the rule holds, so costly texts slow every run.
void Require(bool holds, const char* rule, const std::string& detail = std::string())
{
    if (!holds)
        Broken(rule, detail);
}

// Plain ranges rather than isalnum, so neither the locale nor the sign of char matters: a byte
// above 0x7F is refused.
bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Folds A to Z only and compares all other bytes exactly, so "Dev1" equals "DEV1".
bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The notices about one variable.
std::size_t NoticesAbout(const std::vector<std::string>& notices, const std::string& variable)
{
    std::size_t count = 0;
    // rfind from position 0 is a prefix test, and its result adds 0 or 1. Including " ignored: "
    // keeps a variable whose name merely begins with this one from being counted.
    for (const auto& notice : notices)
        count += notice.rfind(variable + " ignored: ", 0) == 0;
    return count;
}

// Taken, or left out with one notice; an unset text is always taken as the default.
void RequireTakenOrNoticed(std::string_view text, bool taken, const std::vector<std::string>& notices,
                           const char* variable)
{
    const std::size_t count = NoticesAbout(notices, variable);
    Require(count <= 1, "at most one notice per variable", variable);
    Require(!text.empty() || count == 0, "an unset variable gets no notice", variable);
    // Holds in both directions: a setting taken with one notice fails, and so does one left out
    // with none.
    Require(taken == (count == 0), "a setting left out is noticed, a setting taken is not", variable);
}

void CheckDevices(const Settings& settings)
{
    Require(settings.devices.size() <= kMaxDevices, "at most 8 devices");
    for (std::size_t i = 0; i < settings.devices.size(); ++i) {
        const std::string& name = settings.devices[i];
        Require(!name.empty() && name.size() <= 63, "a device name has 1 to 63 characters", name);
        for (const char c : name)
            Require(IsNameCharacter(c), "a device name has letters, digits, '_' and '-' only", name);
        // Each name is compared with the earlier ones only, which covers every pair once: 28
        // comparisons for 8 names.
        for (std::size_t j = 0; j < i; ++j)
            Require(!SameIgnoringCase(settings.devices[j], name), "device names are distinct without case", name);
    }
}

// Every wire joins lines of one level, and every line wired to ground reads low.
void CheckLevels(const TaskModel& model, const Wiring& wiring, const char* when)
{
    // Levels are indexed by the line numbers in the wiring without a bounds check, so the wiring
    // must already have been held against the number of lines, as CheckWiring does before calling.
    const auto& levels = model.Levels();
    for (const auto& [a, b] : wiring.wires)
        Require(levels[a] == levels[b], "a wire joins lines of one level",
                std::string(when) + ": lines " + std::to_string(a) + " and " + std::to_string(b));
    for (const auto line : wiring.grounded)
        Require(levels[line] == kLevelLow, "a line wired to ground reads low",
                std::string(when) + ": line " + std::to_string(line));
    for (const auto level : levels)
        Require(level <= kLevelPulledUp, "a present device's line is low, high or pulled up", when);
}

void CheckWiring(const Settings& settings, const std::uint8_t* data, std::size_t size)
{
    // Line numbers run on across the devices, from 0 to lineCount - 1. Without devices the count
    // is 0, and any wire or grounded line breaks a rule.
    const std::size_t lineCount = settings.devices.size() * kLinesPerDevice;
    const Wiring& wiring = settings.wiring;
    for (std::size_t i = 0; i < wiring.wires.size(); ++i) {
        const auto& [a, b] = wiring.wires[i];
        // The order a < b rules out a line wired to itself and gives each wire one form: 3-5,
        // never 5-3.
        Require(a < b && b < lineCount, "a wire joins two different lines of the devices present",
                std::to_string(a) + "-" + std::to_string(b));
        // Strictly rising neighbours are enough to prove that no wire occurs twice anywhere in the
        // list.
        Require(i == 0 || wiring.wires[i - 1] < wiring.wires[i], "each wire once, in order");
    }
    for (std::size_t i = 0; i < wiring.grounded.size(); ++i) {
        Require(wiring.grounded[i] < lineCount, "a grounded line is a line of the devices present");
        Require(i == 0 || wiring.grounded[i - 1] < wiring.grounded[i], "each grounded line once, in order");
    }

    // The model is built only now, after every line number has been checked.
    TaskModel model(settings.devices);
    model.SetWiring(wiring);
    CheckLevels(model, wiring, "at power-up");
    // With no device there is no devices[0] to name a port of, so the write is left out.
    if (settings.devices.empty())
        return;
    // A write of the first device's port 1 with bits from the input.
    std::uint64_t id = 0;
    const std::string lines = settings.devices[0] + "/port1";
    // The second call needs the id that the first fills in; || keeps it from running when no task
    // was made.
    if (model.CreateTask("", &id) != 0 ||
        model.AddChannel(id, lines.c_str(), DAQmx_Val_ChanForAllLines, TaskModel::Direction::Output) != 0)
        Broken("a task on port 1 of a device present is made", lines);
    DAQmxUInt8 pattern[8];
    for (std::size_t line = 0; line < 8; ++line)
        pattern[line] = static_cast<DAQmxUInt8>(size > 0 ? (data[(line * 7) % size] >> (line % 8)) & 1 : line & 1);
    Require(model.Write(id, 1, true, DAQmx_Val_GroupByChannel, pattern) == 0, "the write is taken");
    CheckLevels(model, wiring, "after a write");
}

} // namespace

// Splits the input into seven texts, parses them once, holds each setting against its text and
// notices, tries the wiring on a model, and parses again to compare. A broken rule aborts, so
// returning means all of them held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view fields[7];
    std::size_t from = 0;
    // For "a\nb" (size 3) the first field is "a" and from becomes 2; the second is "b" and from
    // becomes 4, which ends the loop and leaves the rest empty. The bound also keeps substr from
    // throwing on a start past the end. Whatever follows a seventh line end is ignored.
    for (std::size_t i = 0; i < 7 && from <= input.size(); ++i) {
        const std::size_t end = std::min(input.find('\n', from), input.size());
        fields[i] = input.substr(from, end - from);
        from = end + 1;
    }
    SettingTexts texts;
    texts.devices = fields[0];
    texts.log = fields[1];
    texts.faults = fields[2];
    texts.unplug = fields[3];
    texts.wires = fields[4];
    texts.vcd = fields[5];
    texts.latency = fields[6];

    std::vector<std::string> notices;
    const Settings settings = ParseSettings(texts, notices);
    for (const auto& notice : notices)
        Require(notice.rfind("NICAIU_SIM_", 0) == 0 && notice.find(" ignored: ") != std::string::npos,
                "a notice names its variable and says it is ignored", notice);

    CheckDevices(settings);
    const bool devicesTaken = NoticesAbout(notices, "NICAIU_SIM_DEVICES") == 0;
    RequireTakenOrNoticed(texts.devices, devicesTaken, notices, "NICAIU_SIM_DEVICES");
    if (!devicesTaken)
        Require(settings.devices == std::vector<std::string>{"Dev1"}, "devices left out fall back to Dev1");

    // Here the expected outcome comes from the text itself: a text such as "01" or "true" must
    // bring a notice.
    RequireTakenOrNoticed(texts.log, texts.log.empty() || texts.log == "0" || texts.log == "1", notices,
                          "NICAIU_SIM_LOG");
    Require(settings.logToStandardError == (texts.log == "1"), "the log is on for 1 alone");

    const bool faultsTaken = NoticesAbout(notices, "NICAIU_SIM_FAULTS") == 0;
    RequireTakenOrNoticed(texts.faults, faultsTaken, notices, "NICAIU_SIM_FAULTS");
    // One bad rule drops the whole list, so no part of a refused text may remain.
    Require(faultsTaken || settings.faults.empty(), "fault rules left out are none");
    for (const auto& rule : settings.faults)
        Require(FunctionName(rule.function) != nullptr, "a fault rule names a driver function");

    RequireTakenOrNoticed(texts.unplug, texts.unplug.empty() || settings.unplug.has_value(), notices,
                          "NICAIU_SIM_UNPLUG");
    if (const auto& unplug = settings.unplug) {
        Require(unplug->device < settings.devices.size(), "the unplugged device is a device present");
        Require(unplug->callNumber >= 1, "the unplug's call counts from 1");
        // A replug number of 0 is exempt from the order. With the unplug at call 5, a replug at 5
        // breaks the rule and one at 6 keeps it.
        Require(unplug->replugNumber == 0 || unplug->replugNumber > unplug->callNumber,
                "the replug comes after the unplug");
    }

    const bool wiresTaken = NoticesAbout(notices, "NICAIU_SIM_WIRES") == 0;
    RequireTakenOrNoticed(texts.wires, wiresTaken, notices, "NICAIU_SIM_WIRES");
    Require(wiresTaken || (settings.wiring.wires.empty() && settings.wiring.grounded.empty()),
            "wires left out are none");
    // Any text is accepted as a path, an empty one included, so there is no refusal to look for.
    Require(settings.vcdPath == texts.vcd, "the dump's path is taken as it is");

    const bool latencyTaken = NoticesAbout(notices, "NICAIU_SIM_CALL_LATENCY_US") == 0;
    RequireTakenOrNoticed(texts.latency, latencyTaken, notices, "NICAIU_SIM_CALL_LATENCY_US");
    Require(latencyTaken || settings.latency == CallLatency{}, "a latency left out is none");
    Require(settings.latency.everyCall <= kMaxCallLatencyMicroseconds, "no call waits longer than one second");
    for (const auto& rule : settings.latency.rules) {
        Require(FunctionName(rule.function) != nullptr, "a latency rule names a driver function");
        Require(rule.microseconds <= kMaxCallLatencyMicroseconds, "no call waits longer than one second");
    }
    CheckWiring(settings, data, size);

    // The same texts give the same settings.
    std::vector<std::string> again;
    // The second parse gets its own empty notice list. State carried over from the first would
    // show as a difference here, in the notices and their order too.
    const Settings repeated = ParseSettings(texts, again);
    Require(again == notices && repeated.devices == settings.devices && repeated.wiring == settings.wiring &&
                repeated.latency == settings.latency,
            "parsing is a function of the texts alone");
    return 0;
}
