/*
 * Gives the commands one way to show usage, recognise options and fail. Helpers that return false
 * or null have already filled the CommandResult, so a caller only has to return. Fail sets
 * velthost's own message and Check the text for a device's code; Hint comes after either, so that
 * the advice is reported behind the failure it belongs to. Which options a command accepts is read
 * from the bracketed words of its arguments text, so that text is a rule as well as help.
 */
#include "command.h"

#include "failure_report.h"
#include "hints.h"
#include "input.h"
#include "usb6501.h"

std::string Usage(const Command& command)
{
    std::string usage = command.name;
    if (command.arguments[0] != '\0')
        usage += std::string(" ") + command.arguments;
    return usage;
}

std::size_t OptionWordCount(const Words& words)
{
    std::size_t count = 0;
    // Stops at the first word that does not begin with "--": "read --release 1" gives 1, and in
    // "set Name --x" the count stays 0.
    while (count + 1 < words.size() && words[count + 1].compare(0, 2, "--") == 0)
        ++count;
    return count;
}

bool HasOption(const Words& words, const char* option)
{
    const std::size_t count = OptionWordCount(words);
    for (std::size_t i = 1; i <= count; ++i) {
        if (words[i] == option)
            return true;
    }
    return false;
}

std::string RefusedOption(const Command& command, const Words& words)
{
    const std::string arguments = command.arguments;
    const std::size_t count = OptionWordCount(words);
    for (std::size_t i = 1; i <= count; ++i) {
        // The brackets are part of the search, so "[--release] PORT" accepts "--release" but not
        // the shorter "--rel". The first option that is not found decides the message.
        if (arguments.find("[" + words[i] + "]") != std::string::npos)
            continue;
        const bool takesOptions = arguments.find("[--") != std::string::npos;
        return Echo(words) + ": " + command.name + " has no option " + QuoteWord(words[i]) +
               (takesOptions ? "; usage: " + Usage(command) : std::string("; it takes none"));
    }
    return "";
}

std::string Echo(const Words& words) { return Printable(JoinWords(words)); }

void Fail(CommandResult& result, const std::string& message)
{
    result.ok = false;
    result.text = message;
    ReportFailure(message);
}

void Hint(CommandResult& result, const std::string& hint)
{
    if (hint.empty())
        return;
    result.hint = hint;
    ReportFailure("hint: " + hint);
}

// On success the result is left as it was. For get, set and send, words[1] is taken as the
// property's name, so those commands must arrive with at least one argument.
bool Check(DeviceSession& session, const Words& words, CommandResult& result, int code)
{
    if (code == Velt::DeviceOk)
        return true;
    Velt::Device& device = session.Device();
    result.ok = false;
    result.code = code;
    result.text = ReportDeviceError(device, Echo(words), code);
    const bool writes = words[0] == "set" || words[0] == "send";
    const bool namesProperty = words[0] == "get" || writes;
    if (code == Velt::InvalidPropertyName && namesProperty) {
        // With no properties at all there is no similar name to offer, so the hint goes by the
        // session's state instead.
        if (device.GetPropertyCount() == 0)
            Hint(result, NoPropertiesHint(session.Name(), session.CurrentPhase() == DeviceSession::Phase::InitFailed));
        else
            Hint(result, UnknownNameHint(device, words[1]));
    } else if (code == Velt::InvalidPropertyValue && writes) {
        Hint(result, RefusedValueHint(device, words[1]));
    } else if (namesProperty || words[0] == "open" || words[0] == "close") {
        // Reached with whatever other codes these commands get; the current phase is passed along,
        // and Hint drops an empty answer.
        Hint(result, NotInitializedHint(session.Name(), session.CurrentPhase()));
    }
    return false;
}

Velt::Shutter* RequireShutter(DeviceSession& session, const Words& words, CommandResult& result)
{
    Velt::Shutter* shutter = session.Shutter();
    if (shutter == nullptr) {
        Fail(result, words[0] + ": " + session.Name() + " is not a shutter (device type " +
                         std::to_string(static_cast<int>(session.Device().GetDeviceType())) + ")");
    }
    return shutter;
}

Velt::Shutter* RequireInitializedShutter(DeviceSession& session, const Words& words, CommandResult& result,
                                         const std::string& need)
{
    Velt::Shutter* shutter = RequireShutter(session, words, result);
    // One return serves two cases: null, which RequireShutter has already reported, and a shutter
    // that is ready.
    if (shutter == nullptr || session.CurrentPhase() == DeviceSession::Phase::Initialized)
        return shutter;
    Fail(result, Echo(words) + ": " + need);
    Hint(result, NotInitializedHint(session.Name(), session.CurrentPhase()));
    return nullptr;
}

std::string LinesRecoveryHint(const DeviceSession& session)
{
    // The hint specific to the USB-6501 goes first; when it is empty, the general one stands in.
    const std::string usb6501 = Usb6501RecoveryHint(session.Name(), session.InitSinceFailure(), session.HardwareGone());
    return !usb6501.empty() ? usb6501 : RecoveryHint(session.InitSinceFailure());
}
