#include "setup_check.h"

#include "command.h"
#include "console_output.h"
#include "device_commands.h"
#include "device_module.h"
#include "drive_warning.h"
#include "exit_codes.h"
#include "failure_report.h"
#include "hints.h"
#include "host_text.h"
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

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The train: short enough to run on every check, long enough for its timing to mean something.
constexpr PulsePlan CheckedTrain{5, 20, 10};
// How far the median width and period may be off the plan: a timer's coarse steps show, a
// loaded machine's late wake-ups do not.
constexpr double PulseToleranceMs = 1.0;
// The pattern of the pulses: every line moves, so that a line stuck at either level shows.
constexpr std::uint8_t PulsePattern = 255;

// What to do when no driver loads. VELT_DAQMX_LIBRARY is the user's own choice, so a name
// there is what to mend (a path to a file that is not there above all); without it NI-DAQmx
// is missing.
std::string NoDriverAdvice()
{
    const char* named = std::getenv("VELT_DAQMX_LIBRARY");
    if (named == nullptr || *named == '\0')
        return "install NI-DAQmx with its C API support (on Linux NI-DAQmx for Linux), then run the check again";
    const std::string library = named;
    const std::string unset = ": correct it, or unset it so that NI's driver is found where NI-DAQmx installs it, "
                              "then run the check again";
    std::error_code error;
    const bool path = library.find_first_of("/\\") != std::string::npos;
    if (path && !std::filesystem::exists(library, error))
        return "VELT_DAQMX_LIBRARY names " + Printable(library) + ", a file that is not there" + unset;
    return "VELT_DAQMX_LIBRARY names " + Printable(library) + ", which did not load as NI-DAQmx" + unset;
}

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
    // Drives "Value" 255 for the pulses, then puts "Value" back as it was found.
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
    // Whether Dev1 went away during the check, so that the steps that need it are skipped.
    bool DeviceGone() const { return gone; }

private:
    void Text(const std::string& line)
    {
        if (!json)
            WriteResultLine(line);
    }
    void Show(const CommandResult& result);
    // Adds the step's failure as a problem: one problem, that Dev1 went away, when its text
    // says the hardware is gone or no longer known, rather than the driver's raw errors.
    void AddFailure(const CommandResult& result);

    // Drives one pulse of a pattern that moves every line and reads the loopback while open
    // and once closed; false, with the problem added, unless port0 followed both.
    bool PulseSeen(DeviceSession& session);
    void Train(DeviceSession& session);

    bool json;
    bool realTime;
    std::vector<Problem> problems;
    bool gone = false;
    // The lines of port0 that the wiring check found following port1: bit n for line n.
    std::uint8_t followingLines = 0;
};

bool SetupCheck::Devices()
{
    Text("NI-DAQmx devices:");
    std::vector<DaqmxDevice> devices;
    std::string failure;
    if (!ScanDaqmxDevices(devices, failure)) {
        // The scan has its object (or its line) whether or not the driver answered.
        if (json)
            WriteResultLine(JsonScanFailureLine(failure));
        Text("  none listed: " + failure);
        // The loader's own closing fix ("...): install NI-DAQmx, or ...") gives way to advice
        // that knows which of the two applies.
        const std::size_t fix = failure.rfind("): ");
        Add("no NI-DAQmx driver: " + (fix == std::string::npos ? failure : failure.substr(0, fix + 1)),
            NoDriverAdvice());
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

void SetupCheck::AddFailure(const CommandResult& result)
{
    if (!SaysHardwareGone(result.text) && MissingDeviceName(result.text).empty()) {
        Add(result.text, result.hint);
        return;
    }
    if (gone)
        return;
    gone = true;
    Add(std::string(DaqmxDeviceName) + " went away during the check (unplugged, or its USB link lost): the steps "
                                       "that need it were skipped",
        std::string("reconnect the ") + Usb6501ProductType + ", then run the check again");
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
        AddFailure(result);
        return;
    }
    for (const WiringRow& row : result.wiring.rows) {
        if (row.verdict == "ok")
            followingLines = static_cast<std::uint8_t>(followingLines | 1u << row.line);
        if (!row.advice.empty())
            Add("line " + std::to_string(row.line) + " " + row.text, row.advice);
    }
}

bool SetupCheck::PulseSeen(DeviceSession& session)
{
    Text(std::string("One pulse of Value ") + std::to_string(PulsePattern) + ", read back on port0:");
    // A line whose wire is faulty has its problem already; the others must follow.
    if (followingLines == 0) {
        Text("  not driven: no line of port0 follows port1, so no pulse could be seen");
        return false;
    }
    // The closed shutter drives every line low; the open one drives the pattern.
    const struct {
        const char* command;
        bool open;
        const char* state;
        std::uint8_t expected;
    } steps[] = {{"open", true, "open", PulsePattern}, {"close", false, "closed", 0}};
    // Each request is shown with --json; a failed one in words too, and ends the step.
    const auto went = [&](const CommandResult& result) {
        if (json)
            Show(result);
        if (result.ok)
            return true;
        if (!json)
            Show(result);
        AddFailure(result);
        return false;
    };
    const Words readWords{"read", "port0"};
    for (const auto& step : steps) {
        CommandResult drive;
        drive.command = step.command;
        SetShutterOpen(session, {drive.command}, drive, step.open);
        if (!went(drive))
            return false;
        CommandResult read;
        read.command = JoinWords(readWords);
        ReadPort(session, readWords, read);
        if (!went(read))
            return false;
        const std::string seen = std::to_string(read.port.levels);
        if ((read.port.levels & followingLines) != (step.expected & followingLines)) {
            Text(std::string("  ") + step.state + ": port0 read " + seen + ", not " + std::to_string(step.expected));
            Add(std::string("port0 did not follow the pulse: ") + step.state + ", port1 drove " +
                    std::to_string(step.expected) + " and port0 read " + seen + "; the lines were not seen to move",
                "check the loopback (the wiring above names each line), then run the check again");
            return false;
        }
        Text(std::string("  ") + step.state + ": port0 read " + seen + ", as driven");
    }
    return true;
}

void SetupCheck::Pulses(DeviceSession& session)
{
    // "Value" as found: the check drives its own pattern, then puts it back (while closed,
    // which writes nothing).
    Velt::Device& device = session.Device();
    HostText found;
    if (device.ReadProperty("Value", found.data()) != Velt::DeviceOk) {
        Add("the device did not answer a read of Value", "");
        return;
    }
    const std::string pattern = std::to_string(PulsePattern);
    if (device.WriteProperty("Value", pattern.c_str()) != Velt::DeviceOk) {
        Add("the device refused Value " + pattern, "");
        return;
    }
    if (PulseSeen(session) && !Interrupted())
        Train(session);
    // A failed write leaves the flag open: putting "Value" back would then drive it. The end
    // of the check initializes again instead, which starts from an empty pattern.
    bool open = true;
    Velt::Shutter* shutter = session.Shutter();
    if (shutter == nullptr || shutter->GetOpen(open) != Velt::DeviceOk || open)
        return;
    if (device.WriteProperty("Value", found.str().c_str()) != Velt::DeviceOk)
        Add("the device refused Value " + found.str() + " when the check put it back", "");
}

void SetupCheck::Train(DeviceSession& session)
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
        AddFailure(result);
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
             ", every wire of the loopback is right, and port0 saw the module's pulse move every line.");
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
            session.SetStuckLinesAdvice(StuckLinesAdvice(session.Name()));
            if (!check.Init(session) || Interrupted())
                return;
            // Every pattern from here on toggles the lines: asked once for the whole check.
            if (!AgreeToTogglingLines("--check-setup")) {
                check.Add("not confirmed: nothing was driven",
                          "disconnect the shutter controller, then run the check again and answer y");
                return;
            }
            session.SetPatternsAgreed();
            check.Wiring(session);
            if (!Interrupted() && !check.DeviceGone())
                check.Pulses(session);
        },
        [&](const CommandResult& shutdown) {
            if (!shutdown.ok && check.DeviceGone())
                check.Add(std::string("the lines of port1 could not be driven low at the end, with ") +
                              DaqmxDeviceName + " gone",
                          StuckLinesAdvice(Usb6501DeviceName));
            else if (!shutdown.ok)
                check.Add(shutdown.text, StuckLinesAdvice(Usb6501DeviceName));
        });
    if (!created) {
        ReportFailure(std::string("the module has no device named ") + Usb6501DeviceName);
        return ExitUnusable;
    }
    if (Interrupted())
        return InterruptExitCode();
    return check.Verdict();
}
