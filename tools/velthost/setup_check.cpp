#include "setup_check.h"

#include "commands.h"
#include "console_output.h"
#include "device_module.h"
#include "exit_codes.h"
#include "failure_report.h"
#include "hints.h"
#include "json_output.h"
#include "module_file.h"
#include "number_format.h"
#include "port_input.h"
#include "pulse_train.h"
#include "scan.h"
#include "session.h"
#include "signals.h"
#include "text_output.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace {

// The device of the module that the check drives.
constexpr const char* CheckedDevice = "HolbrinNI6501";
// The train: short enough to run on every check, long enough for its timing to mean something.
constexpr const char* PulseTrain = "pulse 5 20 10";
constexpr const char* RealTimePulseTrain = "pulse --real-time 5 20 10";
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
    // Runs one command of the device's session and shows its result; false when it failed.
    bool Run(DeviceSession& session, const std::string& command, const char* heading);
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
    if (devices.empty()) {
        Add("NI-DAQmx knows no device",
            std::string("connect the USB-6501, name it ") + DaqmxDeviceName + " in NI MAX, and run the check again");
        return false;
    }
    for (const DaqmxDevice& device : devices) {
        if (device.name != DaqmxDeviceName)
            continue;
        if (device.productType != "USB-6501")
            Add(device.name + " is a " + device.productType + ", not a USB-6501",
                std::string("give the USB-6501 the name ") + DaqmxDeviceName + " in NI MAX, and the " +
                    device.productType + " another");
        return true;
    }
    Add(std::string("NI-DAQmx has no device named ") + DaqmxDeviceName,
        std::string("rename the USB-6501 to ") + DaqmxDeviceName + " in NI MAX (the module drives " + DaqmxDeviceName +
            "/port1), then run the check again");
    return false;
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

bool SetupCheck::Run(DeviceSession& session, const std::string& command, const char* heading)
{
    Text(heading);
    const CommandResult result = RunCommandLine(session, command);
    Show(result);
    FlushResults();
    if (!result.ok)
        Add(result.text, result.hint);
    return result.ok;
}

void SetupCheck::Wiring(DeviceSession& session)
{
    const std::string input = PortName(0);
    Text("Wiring of " + PortName(ModuleOutputPort) + " to " + input + ", line for line (P1.n to P0.n):");
    const CommandResult result = RunCommandLine(session, "check-wiring port0");
    bool nothingWired = result.shape == ResultShape::Wiring;
    for (const WiringRow& row : result.wiring.rows)
        nothingWired = nothingWired && row.verdict == "reads-high";
    // Eight broken wires would hide the one thing to do: wire the loopback.
    if (nothingWired) {
        if (json)
            Show(result);
        Text("  no line of port0 follows port1: no loopback is wired");
        Add("no loopback from port1 to port0", NoLoopbackHint(0));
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
    const CommandResult result = RunCommandLine(session, realTime ? RealTimePulseTrain : PulseTrain);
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
        Text("Verdict: ready: NI-DAQmx has the USB-6501, every wire of the loopback is right, and the module drives "
             "its pulses.");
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

    LoadedModule module{ModuleFilePath(modulePath)};
    ModuleExports exports;
    if (!AcceptDeviceModule(modulePath.c_str(), module, exports))
        return ExitUnusable;
    Velt::Device* device = exports.CreateDevice(CheckedDevice);
    if (device == nullptr) {
        ReportFailure("the module has no device named " + std::string(CheckedDevice));
        return ExitUnusable;
    }
    device->SetLabel(CheckedDevice);

    // From here on a signal ends the check through the same clean-up as a session's.
    CatchEndingSignals();
    {
        DeviceSession session{exports.DeleteDevice, device, CheckedDevice};
        if (check.Run(session, "init", "Initialize HolbrinNI6501:") && !Interrupted()) {
            check.Wiring(session);
            if (!Interrupted())
                check.Pulses(session);
        }
        if (std::optional<CommandResult> shutdown = session.ShutdownAtEnd(); shutdown && !shutdown->ok)
            check.Add(shutdown->text, "the lines may still be driven: unplug the USB-6501 to be sure");
    }
    SessionCleanedUp();
    if (Interrupted())
        return InterruptExitCode();
    return check.Verdict();
}
