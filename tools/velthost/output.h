// velthost's results as shown: a command's result as lines of text or one JSON object, the
// catalogue, the property table, and numbers in a form no process locale changes.
#ifndef VELTHOST_OUTPUT_H
#define VELTHOST_OUTPUT_H

#include "pulse_train.h"
#include "wiring_verdicts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the session knows of the levels on the lines the device drives.
enum class LineLevels {
    NotYetDriven, // no write of this session reached them: they keep their levels from before
    Driven,       // the last write that drives them succeeded
    Unknown,      // a write that drives them failed: they may hold anything
};

struct ShutterState {
    bool open = false; // the device's own flag
    bool busy = false;
    std::optional<double> delayMs;  // none when the device has no delay
    bool lastRequestFailed = false; // the latest set, open or close failed
    LineLevels levels = LineLevels::Driven;
    std::string unknownBecause; // the failed write, while the levels are unknown
};

// One row of `show`; an empty optional is a question the device did not answer.
struct PropertyRow {
    std::string name;
    std::optional<std::string> type;
    std::optional<bool> readOnly;
    std::optional<bool> preInit;
    std::optional<std::string> value;
    std::vector<std::string> allowed;
    std::optional<double> lowerLimit;
    std::optional<double> upperLimit;
    bool limitsUnknown = false; // the device has limits but did not give them
};

// One property of a get with several names; no value when reading it failed.
struct NamedValue {
    std::string name;
    std::optional<std::string> value;
};

// A port's eight levels as read: bit n is line n.
struct PortLevels {
    std::string port; // "Dev1/port0"
    std::uint8_t levels = 0;
};

// One input line of a wiring check: its verdict's name, the other lines that verdict names,
// the verdict in words, what to do about it (empty when ok) and the input lines that follow
// this line's output.
struct WiringRow {
    int line = 0;
    std::string verdict;
    std::vector<int> with;
    std::string text;
    std::string advice;
    std::vector<int> followedBy;
};

// A wiring check: which port drove, which one read, a verdict per line and every pattern
// driven with what was read while it was, and the verdict on the whole.
struct WiringReport {
    std::string output;
    std::string input;
    std::vector<WiringRow> rows;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> samples;
    WiringOutcome outcome = WiringOutcome::Faults;
};

// What the text output shows of a successful command.
enum class ResultShape {
    Nothing,       // init, shutdown, sleep
    Value,         // get NAME
    NamedValues,   // get NAME NAME...: a NAME = VALUE line for each value read
    NamedValue,    // set: NAME = VALUE
    OpenState,     // open, close: open or closed
    FullState,     // state
    PropertyTable, // show
    Lines,         // help, describe
    PulseTrain,    // pulse: the plan, the widths and periods achieved, the state after
    Port,          // read: the levels of a port
    Wiring,        // check-wiring: a verdict per line
};

struct CommandResult {
    std::string command; // the words as a user would type them
    bool ok = true;
    bool quit = false;
    // The device's code and text when a device call failed; code stays empty for a
    // failure of velthost's own, with text saying what went wrong.
    std::optional<int> code;
    std::string text;
    std::string hint; // what to try next, when velthost can tell
    ResultShape shape = ResultShape::Nothing;
    std::string name;
    std::string value;
    std::vector<NamedValue> values;
    ShutterState state;
    std::vector<PropertyRow> properties;
    std::vector<std::string> lines;
    PulseTrainResult train;
    PortLevels port;
    WiringReport wiring;
    double milliseconds = 0;
};

// A device NI-DAQmx knows, as a scan lists it.
struct DaqmxDevice {
    std::string name;
    std::string productType;
    unsigned serialNumber = 0;
};

struct CatalogueEntry {
    std::string name;
    std::string description;
};

// The shortest text that reads back as the same double: 255, 0.5, 1e+30.
std::string FormatNumber(double value);

// A duration with three decimals: 0.052, 1000.000.
std::string FormatMilliseconds(double value);

// The values a row accepts: "fast, slow", "0 .. 255", "?" or nothing.
std::string AcceptedText(const PropertyRow& row);

// The table as text lines, a heading first; unanswered cells show as ?.
std::vector<std::string> PropertyTableLines(const std::vector<PropertyRow>& rows);

// A train's figures in words: what ran of the plan, then the widths and the periods.
std::vector<std::string> PulseTrainLines(const PulseTrainResult& train);

// The lines of what the command produced; with timing, its duration on a line of its own.
std::vector<std::string> TextResultLines(const CommandResult& result, bool timing);

// One line of JSON: {"command", "ok", "code", "text", "hint" when there is one, and what the
// command produced: "name" and "value", or for a get of several names "values", a list of
// {"name", "value"} with a null value where the read failed; "state"; "properties";
// "lines"; "pulse" with "state"; for read "port", "levels" (line 0 first) and "number"; for check-wiring "output",
// "input", "verdict" (the whole: "ok", "faults" or "no-loopback"), "wires" (a row per line:
// "line", "verdict", "with", "text", "advice", "followedBy") and "samples" ({"driven",
// "read"} per pattern)}, with "ms" when timed. Empty for a blank or comment line.
std::string JsonResultLine(const CommandResult& result, bool timing);

// {"moduleVersion", "interfaceVersion", "devices": [{"name", "description"}]}.
void WriteJsonCatalogue(int moduleVersion, int interfaceVersion, const std::vector<CatalogueEntry>& devices);

// The module and interface versions, then a line per device: name and description.
void WriteTextCatalogue(int moduleVersion, int interfaceVersion, const std::vector<CatalogueEntry>& devices);

// A scan's devices: a line each, name, product type and serial number in hexadecimal as NI's
// tools show it; or one JSON object {"ok": true, "text": "", "devices": [{"name",
// "productType", "serialNumber"}]}, the serial number the same hexadecimal text.
std::vector<std::string> ScanLines(const std::vector<DaqmxDevice>& devices);
std::string JsonScanLine(const std::vector<DaqmxDevice>& devices);

// A failed scan as one JSON object: {"ok": false, "text": why, "devices": []}.
std::string JsonScanFailureLine(const std::string& failure);

#endif // VELTHOST_OUTPUT_H
