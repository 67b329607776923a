#include "setup_check.h"

#include "command.h"
#include "console_output.h"
#include "device_commands.h"
#include "device_module.h"
#include "exit_codes.h"
#include "failure_report.h"
#include "hints.h"
#include "input.h"
#include "json_output.h"
#include "number_format.h"
#include "port_commands.h"
#include "pulse_train.h"
#include "scan.h"
#include "session.h"
#include "signals.h"
#include "text_output.h"
#include "timing_commands.h"
#include "usb6501.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace {

// The train: short enough to run on every check, long enough for its timing to mean something.
constexpr PulsePlan CheckedTrain{5, 20, 10};
// How far the median width and period may be off the plan: a timer's coarse steps show, a
// loaded machine's late wake-ups do not.
constexpr double PulseToleranceMs = 1.0;

struct Problem {
    std::string what;
    std::string advice;
};

class SetupCheck {
public:
    explicit SetupCheck(const Options& options) : json(options.json), realTime(options.realTime) {}

    // Whether NI-DAQmx has the device the module drives; the check goes on only then.
    bool Devices();
    // Initializes the device and shows the result; false when it failed.
    bool Init(DeviceSession& session);
    void Wiring(DeviceSession& session);
    void Pulses(DeviceSession& session);
    // A fault seen from both of its lines (crossed, shorted) is one problem with one fix.
    void Add(std::string what, std::string advice)
    {
        for (const Problem& problem : problems) {
            if (!advice.empty() && problem.advice == advice)
                return;
        }
        problems.push_back({std::move(what), std::move(advice)});
    }
    // Shows the verdict and answers the exit code.
    int Verdict();

private:
    void Text(const std::string& line)
    {
        if (!json)
            WriteResultLine(line);
    }
    void Show(const CommandResult& result);

    bool json;
    bool realTime;
    std::vector<Problem> problems;
};

bool SetupCheck::Devices()
{
    Text("NI-DAQmx devices:");
    std::vector<DaqmxDevice> devices;
    std::string failure;
    if (!ScanDaqmxDevices(devices, failure)) {
        Add("no NI-DAQmx driver: " + failure,
            "install NI-DAQmx with its C API support (on Linux NI-DAQmx for Linux), then run the check again");
        return false;
    }
    if (json)
        WriteResultLine(JsonScanLine(devices));
    for (const std::string& line : ScanLines(devices))
        Text("  " + line);
    const Usb6501Presence presence = FindUsb6501(devices);
    if (!presence.problem.empty())
        Add(presence.problem, presence.advice);
    return presence.found;
}

void SetupCheck::Show(const CommandResult& result)
{
    if (json) {
        WriteResultLine(JsonResultLine(result, false));
        return;
    }
    const std::vector<std::string> lines = TextResultLines(result, false);
    for (const std::string& line : lines)
        Text("  " + line);
    if (lines.empty())
        Text(result.ok ? "  ok" : "  failed: " + result.text);
}

bool SetupCheck::Init(DeviceSession& session)
{
    Text(std::string("Initialize ") + Usb6501DeviceName + ":");
    CommandResult result;
    result.command = "init";
    InitDevice(session, {result.command}, result);
    Show(result);
    FlushResults();
    if (!result.ok)
        Add(result.text, result.hint);
    return result.ok;
}

void SetupCheck::Wiring(DeviceSession& session)
{
    constexpr int Input = 0;
    Text("Wiring of " + PortName(ModuleOutputPort) + " to " + PortName(Input) + ", line for line (" +
         LoopbackPins(Input) + "):");
    CommandResult result;
    const Words words{"check-wiring", "port" + std::to_string(Input)};
    result.command = JoinWords(words);
    RunWiringCheck(session, words, Input, result);
    // Eight broken wires would hide the one thing to do: wire the loopback.
    if (result.shape == ResultShape::Wiring && result.wiring.outcome == WiringOutcome::NoLoopback) {
        if (json)
            Show(result);
        Text("  no line of port" + std::to_string(Input) + " follows port" + std::to_string(ModuleOutputPort) +
             ": no loopback is wired");
        Add("no loopback from port" + std::to_string(ModuleOutputPort) + " to port" + std::to_string(Input),
            NoLoopbackHint(Input));
        return;
    }
    Show(result);
    if (result.shape != ResultShape::Wiring) {
        Add(result.text, result.hint);
        return;
    }
    for (const WiringRow& row : result.wiring.rows) {
        if (!row.advice.empty())
            Add("line " + std::to_string(row.line) + " " + row.text, row.advice);
    }
}

void SetupCheck::Pulses(DeviceSession& session)
{
    Text("Pulse train, timed around the device's calls:");
    CommandResult result;
    Words words{"pulse", FormatNumber(CheckedTrain.widthMs), std::to_string(CheckedTrain.count),
                FormatNumber(CheckedTrain.periodMs)};
    if (realTime)
        words.insert(words.begin() + 1, RealTimeOption);
    result.command = JoinWords(words);
    RunPulseTrainCommand(session, words, CheckedTrain, realTime, result);
    Show(result);
    if (!result.ok) {
        Add(result.text, result.hint);
        return;
    }
    // The median shows the timer the system gives; single late wake-ups show in min and max.
    // A busy machine wakes late too, so timing off the plan is told, not held against the setup.
    const PulseTrainResult& train = result.train;
    if (TimingOffPlan(train, PulseToleranceMs))
        Text("  note: the median width or period is more than " + FormatNumber(PulseToleranceMs) +
             " ms off the plan: other programs keep the processors busy, or the system's timer is coarse "
             "(\"How fine a pulse can be\" in docs/velthost.md tells what to expect)");
}

int SetupCheck::Verdict()
{
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const Problem& problem : problems)
            list.push_back({{"problem", problem.what}, {"advice", problem.advice}});
        WriteResultLine(nlohmann::json{{"verdict", problems.empty() ? "ready" : "not ready"}, {"problems", list}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace));
    } else if (problems.empty()) {
        Text(std::string("Verdict: ready: NI-DAQmx has the ") + Usb6501ProductType +
             ", every wire of the loopback is right, and the module drives its pulses.");
    } else {
        Text("Verdict: " + std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems") + ":");
        for (const Problem& problem : problems) {
            Text("  - " + problem.what);
            if (!problem.advice.empty())
                Text("    what to do: " + problem.advice);
        }
    }
    FlushResults();
    if (ResultWriteFailed())
        return ExitCommandFailed;
    return problems.empty() ? ExitOk : ExitCommandFailed;
}

} // namespace

int CheckSetup(const Options& options, const std::string& modulePath)
{
    SetupCheck check{options};
    if (!check.Devices())
        return check.Verdict();

    DeviceModule module{modulePath};
    if (!module.Accepted())
        return ExitUnusable;
    const bool created = RunDeviceSession(
        module.Exports(), Usb6501DeviceName,
        [&](DeviceSession& session) {
            if (check.Init(session) && !Interrupted()) {
                check.Wiring(session);
                if (!Interrupted())
                    check.Pulses(session);
            }
        },
        [&](const CommandResult& shutdown) {
            if (!shutdown.ok)
                check.Add(shutdown.text, UnplugAdvice());
        });
    if (!created) {
        ReportFailure(std::string("the module has no device named ") + Usb6501DeviceName);
        return ExitUnusable;
    }
    if (Interrupted())
        return InterruptExitCode();
    return check.Verdict();
}
