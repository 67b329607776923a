// velthost: a console host that loads a device module, lists its devices, and drives one
// device by hand through commands given as arguments or on standard input.
#include "commands.h"
#include "console_input.h"
#include "device_module.h"
#include "device_session.h"
#include "report.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Exit codes: a script can tell a failed command from a module that could not be used.
constexpr int ExitOk = 0;
constexpr int ExitCommandFailed = 1;
constexpr int ExitUnusable = 2;
constexpr int ExitInterrupted = 130;  // what shells report for a run ended by Ctrl-C

void PrintUsage(std::FILE* stream)
{
    std::fputs("usage: velthost MODULE                      list the devices of a device module\n"
               "       velthost MODULE DEVICE [COMMAND...]  drive a device: one command per argument,\n"
               "                                            or one per line of standard input\n"
               "commands: init, shutdown, show, get NAME, set NAME VALUE, open, close, state,\n"
               "          describe CODE, help, quit\n",
               stream);
}

// The module argument as a file path: on POSIX a bare file name would otherwise be looked
// up along the library search path instead of in the current directory.
std::string ModuleFilePath(const char* argument)
{
    std::string path = argument;
#if !defined(_WIN32)
    if (path.find('/') == std::string::npos)
        path = "./" + path;
#endif
    return path;
}

// Runs the commands and tells whether every one succeeded.
bool RunCommands(DeviceSession& session, int count, char** commands)
{
    bool ok = true;
    const auto run = [&](const std::string& line) {
        const CommandOutcome outcome = RunCommandLine(session, line);
        if (outcome == CommandOutcome::Failed)
            ok = false;
        return outcome != CommandOutcome::Quit;
    };

    if (count > 0) {
        for (int index = 0; index < count && !Interrupted(); ++index) {
            if (!run(commands[index]))
                break;
        }
        return ok;
    }

    const bool prompt = InputIsTerminal();
    std::string line;
    for (;;) {
        if (prompt) {
            // The prompt is not a result: it goes where messages go.
            std::fputs("velthost> ", stderr);
            std::fflush(stderr);
        }
        if (!ReadInputLine(line))
            break;
        if (!run(line))
            break;
    }
    if (prompt)
        std::fputs("\n", stderr);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        PrintUsage(stdout);
        return ExitOk;
    }
    if (argc < 2) {
        PrintUsage(stderr);
        return ExitUnusable;
    }

    const char* modulePath = argv[1];
    LoadedModule module{ModuleFilePath(modulePath)};
    ModuleExports exports;
    if (!AcceptDeviceModule(modulePath, module, exports))
        return ExitUnusable;
    if (argc == 2) {
        PrintCatalogue(exports);
        return ExitOk;
    }

    const std::string deviceName = argv[2];
    Velt::Device* device = exports.CreateDevice(deviceName.c_str());
    if (device == nullptr) {
        ReportFailure("the module has no device named '" + deviceName + "'; run velthost " +
                      std::string(modulePath) + " for the list");
        return ExitUnusable;
    }
    device->SetLabel(deviceName.c_str());

    // From here on Ctrl-C ends the session through the same clean-up as quit.
    CatchInterrupt();
    bool ok = true;
    {
        DeviceSession session{exports.DeleteDevice, device, deviceName};
        ok = RunCommands(session, argc - 3, argv + 3);
        if (!session.End())
            ok = false;
    }
    std::fflush(stdout);
    if (Interrupted())
        return ExitInterrupted;
    return ok ? ExitOk : ExitCommandFailed;
}
