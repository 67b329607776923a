// velthost: a console host that loads a device module, lists its devices, and drives one
// device by hand through commands given as arguments or on standard input.
#include "commands.h"
#include "console_input.h"
#include "console_output.h"
#include "device_module.h"
#include "exit_codes.h"
#include "failure_report.h"
#include "help.h"
#include "nearest_words.h"
#include "input.h"
#include "json_output.h"
#include "scan.h"
#include "session.h"
#include "setup_check.h"
#include "signals.h"
#include "usb6501.h"
#include "text_output.h"

#include <string>
#include <vector>

namespace {

// Writes one result in the chosen format. A blank or comment line gives an empty JSON text, which
// is dropped so that no empty line appears among the objects.
void Show(const CommandResult& result, const Options& options)
{
    if (options.json) {
        const std::string line = JsonResultLine(result, options.timing);
        if (!line.empty())
            WriteResultLine(line);
    } else {
        for (const std::string& line : TextResultLines(result, options.timing))
            WriteResultLine(line);
    }
    // Flushed after each result, so a program reading through a pipe sees the answer before the
    // next command runs.
    FlushResults();
}

// Runs the commands and tells whether every one succeeded.
bool RunCommands(DeviceSession& session, const Options& options, const std::vector<std::string>& commands)
{
    // Only ever goes from true to false: one failed command marks the whole run as failed, even if
    // later ones succeed.
    bool ok = true;
    // False when the session is to end here.
    const auto run = [&](const std::string& line) {
        const CommandResult result = RunCommandLine(session, line);
        Show(result, options);
        if (!result.ok)
            ok = false;
        // A quit ends the session in any case, a failure only with --stop-on-error.
        return !result.quit && !(options.stopOnError && !result.ok);
    };

    // Commands given as arguments replace standard input, which is then not read at all.
    if (!commands.empty()) {
        for (const std::string& command : commands) {
            // The interrupt is tested before each command, so the remaining ones are not started
            // once it has arrived.
            if (Interrupted() || !run(command))
                break;
        }
        return ok;
    }

    const bool prompt = InputIsTerminal();
    std::string line;
    // The condition does all the work: it ends when no further line can be read or when run says
    // the session is over.
    while (ReadCommandLine(line, prompt) && run(line)) {
    }
    if (prompt)
        FinishPrompt();
    return ok;
}

// A command split across arguments is caught before the device is touched, so no
// half-understood session drives it.
bool CommandsAreWhole(const std::vector<std::string>& commands)
{
    const std::string message = SplitCommandMessage(commands);
    if (message.empty())
        return true;
    ReportFailure(message);
    return false;
}

int ListCatalogue(ModuleExports& exports, const Options& options)
{
    if (options.json)
        WriteJsonCatalogue(exports.GetModuleVersion(), exports.GetDeviceInterfaceVersion(), ReadCatalogue(exports));
    else
        WriteTextCatalogue(exports.GetModuleVersion(), exports.GetDeviceInterfaceVersion(), ReadCatalogue(exports));
    FlushResults();
    // Asked only after the flush, because buffered text may fail to be written just then. A
    // listing that could not be written counts as a failure even though the module answered.
    return ResultWriteFailed() ? ExitCommandFailed : ExitOk;
}

int RunSession(ModuleExports& exports, const Options& options, const std::string& modulePath,
               const std::string& deviceName, const std::vector<std::string>& commands)
{
    // Checked before RunDeviceSession, so a refusal leaves the device alone.
    if (!CommandsAreWhole(commands))
        return ExitUnusable;
    bool ok = true;
    // The first callback works with the session, the second receives the result of the shutdown.
    // Both change the same ok, so a failed shutdown fails the run even if every command succeeded.
    // The return value tells only whether the device exists.
    const bool created = RunDeviceSession(
        exports, deviceName,
        [&](DeviceSession& session) {
            session.SetStuckLinesAdvice(StuckLinesAdvice(session.Name()));
            ok = RunCommands(session, options, commands);
        },
        [&](const CommandResult& shutdown) {
            // The shutdown's result is shown here only as JSON; in text mode it still counts
            // towards the exit code.
            if (options.json)
                Show(shutdown, options);
            ok = ok && shutdown.ok;
        });
    if (!created) {
        ReportFailure("the module has no device named '" + Printable(deviceName) + "'; run velthost " +
                      Printable(modulePath) + " for the list");
        // The catalogue is read again to offer the nearest device name. This is only a hint, so
        // the exit code is the same with or without one.
        std::vector<std::string> names;
        for (const CatalogueEntry& entry : ReadCatalogue(exports))
            names.push_back(entry.name);
        const std::string nearest = DidYouMean(names, deviceName);
        if (!nearest.empty())
            ReportFailure("hint: " + nearest);
        return ExitUnusable;
    }
    FlushResults();
    // An interrupt takes precedence over failed commands and failed writes in choosing the exit
    // code.
    if (Interrupted())
        return InterruptExitCode();
    return ok && !ResultWriteFailed() ? ExitOk : ExitCommandFailed;
}

int Scan(const Options& options)
{
    std::vector<DaqmxDevice> devices;
    std::string failure;
    if (!ScanDaqmxDevices(devices, failure)) {
        // The reason is reported in both formats; the JSON object below comes in addition.
        ReportFailure("--scan: " + failure);
        // A script reading JSON still gets one object, which says why.
        if (options.json) {
            WriteResultLine(JsonScanFailureLine(failure));
            FlushResults();
        }
        return ExitUnusable;
    }
    if (options.json) {
        WriteResultLine(JsonScanLine(devices));
    } else {
        // No devices is a valid answer, not an error: the message is given, and the exit code
        // depends only on writing the results.
        if (devices.empty())
            ReportFailure("--scan: NI-DAQmx knows no device");
        for (const std::string& line : ScanLines(devices))
            WriteResultLine(line);
    }
    FlushResults();
    return ResultWriteFailed() ? ExitCommandFailed : ExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    // Before any module can print: its text goes to standard error, results stay apart.
    SeparateResultsFromModuleOutput();

    const Options options = ParseOptions(argc, argv);
    switch (options.action) {
    case Options::Action::Help: {
        std::string help = FullHelpText(CommandSummaries());
        help.pop_back(); // WriteResultLine ends the last line
        WriteResultLine(help);
    }
        FlushResults();
        return ResultWriteFailed() ? ExitCommandFailed : ExitOk;
    case Options::Action::Version:
        WriteResultLine("velthost " VELTHOST_VERSION ", device interface " + std::to_string(SupportedInterfaceVersion));
        FlushResults();
        return ResultWriteFailed() ? ExitCommandFailed : ExitOk;
    case Options::Action::Scan:
        return Scan(options);
    case Options::Action::CheckSetup:
        // Exactly one operand is accepted, so a device or command after the module is refused and
        // not ignored.
        if (options.operands.size() != 1) {
            ReportFailure("--check-setup takes one operand, the module: velthost --check-setup MODULE");
            return ExitUnusable;
        }
        return CheckSetup(options, options.operands[0]);
    case Options::Action::UsageError:
        ReportFailure(options.error);
        WriteMessage(UsageText());
        return ExitUnusable;
    case Options::Action::Run:
        // Only this case goes on below the switch; the others have returned.
        break;
    }
    const std::vector<std::string>& operands = options.operands;
    if (operands.empty()) {
        WriteMessage(UsageText() + "velthost --help tells more\n");
        return ExitUnusable;
    }

    const std::string& modulePath = operands[0];
    // Lives until main returns, because the exports used by the listing and the session are a
    // reference obtained from it. They are fetched only once the module is accepted.
    DeviceModule module{modulePath};
    if (!module.Accepted())
        return ExitUnusable;
    ModuleExports& exports = module.Exports();
    if (operands.size() == 1)
        return ListCatalogue(exports, options);

    // At least two operands are certain here: the module and the device. With exactly two the list
    // is empty, and RunCommands reads standard input instead.
    const std::vector<std::string> commands(operands.begin() + 2, operands.end());
    return RunSession(exports, options, modulePath, operands[1], commands);
}
