// Helper program of the environment tests: makes the device's calls on the channel given
// as the first argument, one write per further argument ("10100101", a byte per character),
// and prints each call's status (and error text) on standard output.
//   sim_env_probe LINES [PATTERN...] [--quick-exit]
// --quick-exit ends the process right after the writes, without unloading anything.
#include "daqmx_api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: sim_env_probe LINES [PATTERN...] [--quick-exit]\n", stderr);
        return 2;
    }
    bool quickExit = false;
    std::vector<std::string> patterns;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick-exit") == 0)
            quickExit = true;
        else
            patterns.emplace_back(argv[i]);
    }

    DAQmxTaskHandle task = nullptr;
    Report("DAQmxCreateTask", DAQmxCreateTask("", &task));
    Report("DAQmxCreateDOChan", DAQmxCreateDOChan(task, argv[1], "", DAQmx_Val_ChanForAllLines));
    for (const auto& pattern : patterns) {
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
