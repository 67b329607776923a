/*
 * Reads the eight lines of one port a single time through a short-lived NI-DAQmx task: create it,
 * add one channel over the lines, read, clear. The driver's functions are looked up at run time
 * for each read, so a driver that did not load or lacks a function ends as a failure text before
 * any task exists. After that the calls form a chain: a negative status skips the remaining ones,
 * and the name of the last call tried goes into the message.
 */
#include "port_input.h"

#include "daqmx_api.h"
#include "daqmx_digital_input.h"
#include "driver_library.h"
#include "usb6501.h"

#include <array>

namespace {

// decltype only inspects the header's declarations, so naming the functions here calls nothing and
// needs no linking against the driver.
struct InputFunctions {
    decltype(&DAQmxCreateTask) createTask;
    decltype(&DAQmxCreateDIChan) createChannel;
    decltype(&DAQmxReadDigitalLines) read;
    decltype(&DAQmxClearTask) clearTask;
    decltype(&DAQmxGetExtendedErrorInfo) errorText;
};

bool FindFunctions(InputFunctions& functions, std::string& failure)
{
    DaqmxLibrary* loaded = LoadedDriver(failure);
    if (loaded == nullptr)
        return false;
    DaqmxLibrary& driver = *loaded;
    functions.createTask = driver.Find<decltype(&DAQmxCreateTask)>("DAQmxCreateTask");
    functions.createChannel = driver.Find<decltype(&DAQmxCreateDIChan)>("DAQmxCreateDIChan");
    functions.read = driver.Find<decltype(&DAQmxReadDigitalLines)>("DAQmxReadDigitalLines");
    functions.clearTask = driver.Find<decltype(&DAQmxClearTask)>("DAQmxClearTask");
    functions.errorText = driver.Find<decltype(&DAQmxGetExtendedErrorInfo)>("DAQmxGetExtendedErrorInfo");
    // Every pointer is checked before the first call, so ReadDaqmxPort can use them all without
    // testing again.
    if (functions.createTask == nullptr || functions.createChannel == nullptr || functions.read == nullptr ||
        functions.clearTask == nullptr || functions.errorText == nullptr) {
        failure = driver.Failure();
        return false;
    }
    return true;
}

// "DAQmxCreateDIChan: <the driver's text>" for the latest failure on this thread.
std::string DriverFailure(const InputFunctions& functions, const char* call, int status)
{
    std::array<char, 2048> text{};
    // Without a text the number itself is shown, as in "DAQmxReadDigitalLines answered -50103".
    if (functions.errorText(text.data(), static_cast<DAQmxUInt32>(text.size())) < 0 || text[0] == '\0')
        return std::string(call) + " answered " + std::to_string(status);
    text.back() = '\0';
    // The driver's text spans lines; a message stays on one, its lines joined by "; ".
    std::string joined;
    bool lineEnded = false;
    for (const char* c = text.data(); *c != '\0'; ++c) {
        if (*c == '\n' || *c == '\r') {
            lineEnded = true;
            continue;
        }
        // The separator waits for the next visible character, so a run of line ends gives one and
        // those at either end give none: "a\r\n\nb\n" becomes "a; b".
        if (lineEnded && !joined.empty())
            joined += "; ";
        lineEnded = false;
        joined += *c;
    }
    return std::string(call) + ": " + joined;
}

} // namespace

PortRead ReadDaqmxPort(int port)
{
    PortRead result;
    InputFunctions functions{};
    if (!FindFunctions(functions, result.failure))
        return result;

    const std::string lines = PortName(port) + "/line0:7";
    DAQmxTaskHandle task = nullptr;
    const char* call = "DAQmxCreateTask";
    DAQmxInt32 status = functions.createTask("", &task);
    // NI-DAQmx statuses below zero are errors and those above zero warnings, so a warning lets the
    // chain go on.
    if (status >= 0) {
        call = "DAQmxCreateDIChan";
        status = functions.createChannel(task, lines.c_str(), "", DAQmx_Val_ChanForAllLines);
    }
    std::array<DAQmxUInt8, 8> levels{};
    DAQmxInt32 samples = 0;
    DAQmxInt32 bytesPerSample = 0;
    if (status >= 0) {
        call = "DAQmxReadDigitalLines";
        // One sample per channel, waiting at most 10 seconds; the buffer takes one byte for each
        // line.
        status = functions.read(task, 1, 10.0, DAQmx_Val_GroupByChannel, levels.data(),
                                static_cast<DAQmxUInt32>(levels.size()), &samples, &bytesPerSample, nullptr);
    }
    // The text belongs to the failed call: take it before clearing the task can replace it.
    if (status < 0)
        result.failure = DriverFailure(functions, call, status);
    // Runs after success and failure alike, ahead of every later return, since a task may exist
    // although its channel or read failed.
    if (task != nullptr)
        functions.clearTask(task);
    if (status < 0) {
        result.status = status;
        return result;
    }
    // A read that succeeded with another shape would leave bytes at their initial zero, which
    // would pass for low lines.
    if (samples != 1 || bytesPerSample != static_cast<DAQmxInt32>(levels.size())) {
        result.failure = "DAQmxReadDigitalLines gave " + std::to_string(samples) + " samples of " +
                         std::to_string(bytesPerSample) + " lines, not one sample of 8";
        return result;
    }
    for (std::size_t line = 0; line < levels.size(); ++line) {
        if (levels[line] != 0)
            result.levels = static_cast<std::uint8_t>(result.levels | (1u << line));
    }
    result.ok = true;
    return result;
}
