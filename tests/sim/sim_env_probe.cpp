// Helper program of the environment tests: makes the device's calls on the channel given
// as the first argument, one write per further argument ("10100101", a byte per character),
// and prints each call's status (and error text) on standard output. An argument "?" lists
// the devices present instead, "+" clears the task and makes a new one on the channel, and
// "<LINES" reads LINES once through an input task of its own, made and cleared around the
// read. LINES "?" lists the devices before any driver call and makes none.
//   sim_env_probe LINES|? [PATTERN|?|+|<LINES...] [--quick-exit] [--freeze-vcd]
// --quick-exit ends the process right after the writes, without unloading anything.
// --freeze-vcd (POSIX) caps the size of files this process writes at the size the dump of
// NICAIU_SIM_VCD has after loading, so that every later write to it fails.
#include "daqmx_api.h"
#include "daqmx_devices.h"
#include "daqmx_digital_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if !defined(_WIN32)
#  include <csignal>
#  include <sys/resource.h>
#  include <sys/stat.h>
#endif

namespace {

bool FreezeVcd()
{
#if defined(_WIN32)
    return false;
#else
    const char* path = std::getenv("NICAIU_SIM_VCD");
    struct stat status {};
    if (!path || stat(path, &status) != 0)
        return false;
    // Past the cap, a write fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = static_cast<rlim_t>(status.st_size);
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
#endif
}

void Report(const std::string& call, DAQmxInt32 status)
{
    std::printf("%s -> %d\n", call.c_str(), static_cast<int>(status));
    if (status != 0) {
        char text[2048];
        DAQmxGetExtendedErrorInfo(text, sizeof text);
        std::string oneLine = text;
        for (auto at = oneLine.find('\n'); at != std::string::npos; at = oneLine.find('\n'))
            oneLine.replace(at, 1, " | ");
        std::printf("  %s\n", oneLine.c_str());
    }
}

// "devices: Dev1 USB-6501 690992F7, Dev2 ...", or the failing query's status and text.
void ListDevices()
{
    char names[512];
    const DAQmxInt32 status = DAQmxGetSysDevNames(names, sizeof names);
    if (status != 0)
        return Report("DAQmxGetSysDevNames", status);
    std::string line = "devices:";
    const std::string all = names;
    for (std::size_t from = 0; from < all.size();) {
        const std::size_t comma = all.find(", ", from);
        const std::string name = all.substr(from, comma - from);
        from = comma == std::string::npos ? all.size() : comma + 2;
        char product[64];
        DAQmxUInt32 serial = 0;
        if (const DAQmxInt32 failed = DAQmxGetDevProductType(name.c_str(), product, sizeof product); failed != 0)
            return Report("DAQmxGetDevProductType " + name, failed);
        if (const DAQmxInt32 failed = DAQmxGetDevSerialNum(name.c_str(), &serial); failed != 0)
            return Report("DAQmxGetDevSerialNum " + name, failed);
        char serialText[16];
        std::snprintf(serialText, sizeof serialText, "%08X", static_cast<unsigned>(serial));
        line += (line.back() == ':' ? " " : ", ") + name + " " + product + " " + serialText;
    }
    std::printf("%s\n", line.c_str());
}

// "DAQmxReadDigitalLines LINES 10100101 -> 0": the levels a static read gives, one digit
// per line; each call that fails is reported with its text.
void ReadLines(const char* lines)
{
    DAQmxTaskHandle task = nullptr;
    DAQmxInt32 status = DAQmxCreateTask("", &task);
    if (status != 0)
        return Report("DAQmxCreateTask", status);
    status = DAQmxCreateDIChan(task, lines, "", DAQmx_Val_ChanForAllLines);
    if (status != 0) {
        Report("DAQmxCreateDIChan", status);
    } else {
        DAQmxUInt8 data[64] = {};
        DAQmxInt32 read = 0;
        DAQmxInt32 bytes = 0;
        status =
            DAQmxReadDigitalLines(task, 1, 10.0, DAQmx_Val_GroupByChannel, data, sizeof data, &read, &bytes, nullptr);
        std::string levels;
        for (DAQmxInt32 i = 0; i < bytes && read == 1; ++i)
            levels += static_cast<char>('0' + data[i]);
        Report(std::string("DAQmxReadDigitalLines ") + lines + (levels.empty() ? "" : " ") + levels, status);
    }
    if (const DAQmxInt32 cleared = DAQmxClearTask(task); cleared != 0)
        Report("DAQmxClearTask", cleared);
}

void NewTask(DAQmxTaskHandle& task, const char* lines)
{
    Report("DAQmxClearTask", DAQmxClearTask(task));
    Report("DAQmxCreateTask", DAQmxCreateTask("", &task));
    Report("DAQmxCreateDOChan", DAQmxCreateDOChan(task, lines, "", DAQmx_Val_ChanForAllLines));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: sim_env_probe LINES|? [PATTERN|?|+|<LINES...] [--quick-exit] [--freeze-vcd]\n", stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "?") == 0) {
        ListDevices();
        return 0;
    }
    bool quickExit = false;
    std::vector<std::string> patterns;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick-exit") == 0) {
            quickExit = true;
        } else if (std::strcmp(argv[i], "--freeze-vcd") == 0) {
            if (!FreezeVcd()) {
                std::fputs("sim_env_probe: cannot cap the size of the dump\n", stderr);
                return 2;
            }
        } else {
            patterns.emplace_back(argv[i]);
        }
    }

    DAQmxTaskHandle task = nullptr;
    Report("DAQmxCreateTask", DAQmxCreateTask("", &task));
    Report("DAQmxCreateDOChan", DAQmxCreateDOChan(task, argv[1], "", DAQmx_Val_ChanForAllLines));
    for (const auto& pattern : patterns) {
        if (pattern == "?") {
            ListDevices();
            continue;
        }
        if (pattern == "+") {
            NewTask(task, argv[1]);
            continue;
        }
        if (pattern[0] == '<') {
            ReadLines(pattern.c_str() + 1);
            continue;
        }
        std::vector<DAQmxUInt8> data;
        for (const char c : pattern)
            data.push_back(static_cast<DAQmxUInt8>(c - '0'));
        Report("DAQmxWriteDigitalLines " + pattern,
               DAQmxWriteDigitalLines(task, 1, 1, 10.0, DAQmx_Val_GroupByChannel, data.data(), nullptr, nullptr));
    }
    if (quickExit) {
        std::fflush(stdout);
        std::_Exit(0);
    }
    Report("DAQmxStopTask", DAQmxStopTask(task));
    Report("DAQmxClearTask", DAQmxClearTask(task));
    return 0;
}
