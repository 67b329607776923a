// The results of velthost's commands as data, before any rendering: what a command
// produced, the device's state, a train's figures, a port, a wiring check, a scan, a catalogue.
#ifndef VELTHOST_RESULTS_H
#define VELTHOST_RESULTS_H

#include "real_time.h"
#include "velt_device.h"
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
    Released,     // an input task on their port let them go: pulled up, not driven (they read high)
};

struct ShutterState {
    bool open = false; // the device's own flag
    bool busy = false;
    std::optional<double> delayMs;  // none when the device has no delay
    bool lastRequestFailed = false; // the latest request that writes to the device failed
    LineLevels levels = LineLevels::Driven;
    std::string unknownBecause; // the failed write while the levels are unknown, the read that released them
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

// Open for widthMs, then closed; count times, each pulse starting periodMs after the
// start of the one before.
struct PulsePlan {
    double widthMs = 0;
    int count = 1;
    double periodMs = 0;
};

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

// One pulse that opened and closed again: its start, after the first pulse's start, and
// its width, each edge timed at the middle of the device's call that made it; when its open
// and close calls started, after the first open call started; and how long the longer of
// the two calls took.
struct PulseTiming {
    double startMs = 0;
    double widthMs = 0;
    double openCalledMs = 0;
    double closeCalledMs = 0;
    double callMs = 0;
};

// A pulse is late when it starts more than this after its plan (k x period after the first).
constexpr double LateAfterMs = 1.0;

// A pulse's width, or its period since the pulse before, is off the plan when it differs
// from it by more than the larger of OffPlanMinMs and OffPlanShare of the planned value.
constexpr double OffPlanMinMs = 1.0;
constexpr double OffPlanShare = 0.2;
double OffPlanToleranceMs(double plannedMs);

// The figure furthest off the plan: of which pulse (from 1), its width or its period, as
// achieved and as planned.
struct OffPlanFigure {
    int pulse = 0;
    bool period = false; // else the width
    double ms = 0;
    double plannedMs = 0;
};

enum class PulseTrainEnd {
    Completed,    // every pulse of the plan ran
    Interrupted,  // an ending signal arrived; the shutter was closed at once
    DeviceFailed, // the device refused an open or a close
};

struct PulseTrainResult {
    PulsePlan plan;
    PulseTrainEnd end = PulseTrainEnd::Completed;
    int signal = 0;                            // the ending signal, when interrupted
    int failedCode = Velt::DeviceOk;           // the device's code for the first call that failed
    bool failedOpening = false;                // that call was an open (else a close)
    bool closed = true;                        // the last close succeeded: the shutter is closed
    std::vector<PulseTiming> pulses;           // the completed pulses, in order
    std::optional<Spread> widthsMs;            // none without a completed pulse
    std::optional<Spread> periodsMs;           // between consecutive starts; none below two pulses
    double worstStartErrorMs = 0;              // the largest |start of pulse k - k x period|
    int latePulses = 0;                        // pulses that started more than LateAfterMs after their plan
    double latestMs = 0;                       // how late the latest of them started; 0 when none was late
    int latestPulse = 0;                       // which pulse that was, counted from 1; 0 when none was late
    std::optional<double> callMs;              // the median of the pulses' longer call; none without a pulse
    std::optional<RealTimeGrant> realTime;     // what the system granted, when real-time was asked for
    std::optional<PulseTiming> cutShort;       // the pulse a signal closed before its width was up
    int offPlanPulses = 0;                     // completed pulses whose width or period is off the plan
    std::optional<OffPlanFigure> worstOffPlan; // the figure furthest off it, of those pulses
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
    // The NI-DAQmx status of a driver call velthost made itself (a read) and that failed; the
    // device's code stays in code.
    std::optional<int> driverStatus;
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

#endif // VELTHOST_RESULTS_H
