#include "device_commands.h"

#include "hints.h"
#include "host_text.h"
#include "input.h"
#include "pattern_hint.h"
#include "properties.h"
#include "read_back.h"
#include "scan.h"
#include "usb6501.h"
#include "value_check.h"

#include <iterator>
#include <tuple>

namespace {

// Whether the shutter says it is open; false for a device of another kind or one that does
// not answer.
bool ShutterOpen(DeviceSession& session)
{
    bool open = false;
    Velt::Shutter* shutter = session.Shutter();
    return shutter != nullptr && shutter->GetOpen(open) == Velt::DeviceOk && open;
}

// A failed write that found the hardware gone is remembered until an init succeeds, so
// that the hints send the user to the plug first.
void NoteHardwareGone(DeviceSession& session, const CommandResult& result)
{
    if (session.Levels() == LineLevels::Unknown && SaysHardwareGone(result.text))
        session.SetHardwareGone(true);
}

} // namespace

void InitDevice(DeviceSession& session, const Words& words, CommandResult& result)
{
    const int code = session.Device().Initialize();
    // A device whose initialization failed has nothing to shut down.
    if (code == Velt::DeviceOk)
        session.InitSucceeded();
    else
        session.SetPhase(DeviceSession::Phase::InitFailed);
    if (Check(session, words, result, code))
        return;
    std::string missingDevice;
    if (!MissingDeviceName(result.text).empty()) {
        std::vector<DaqmxDevice> devices;
        std::string failure;
        if (ScanDaqmxDevices(devices, failure))
            missingDevice = MissingDeviceHint(result.text, devices);
    }
    const std::string held = HeldOutputPortHint(session.Name(), result.text);
    // Unplugged during the session: the device is not missing from the setup, only from the USB.
    if (session.HardwareGone() && !missingDevice.empty() && !PlugInAgainHint(session.Name()).empty())
        Hint(result, PlugInAgainHint(session.Name()));
    else if (!missingDevice.empty())
        Hint(result, missingDevice);
    else if (!held.empty())
        Hint(result, held);
    else if (session.Device().GetPropertyCount() == 0)
        Hint(result, NoPropertiesHint(session.Name(), true));
}

namespace {

void Shutdown(DeviceSession& session, const Words& words, CommandResult& result)
{
    // An open shutter is closed on the way down, which drives the lines.
    const bool wasOpen = ShutterOpen(session);
    const int code = session.Device().Shutdown();
    session.RecordDrivingWrite(Echo(words), code, wasOpen);
    // The device is down either way; a failed close left the lines unknown, and the end of
    // the session drives them low.
    session.SetPhase(DeviceSession::Phase::ShutDown);
    if (!Check(session, words, result, code))
        NoteHardwareGone(session, result);
}

void Show(DeviceSession& session, const Words&, CommandResult& result)
{
    bool ok = true;
    result.properties = ListProperties(session.Device(), ok);
    result.shape = ResultShape::PropertyTable;
    if (!ok) {
        result.ok = false;
        result.text = "the device did not answer every question about its properties";
    }
    const DeviceSession::Phase phase = session.CurrentPhase();
    if (result.properties.empty() && phase != DeviceSession::Phase::Initialized)
        Hint(result, NoPropertiesHint(session.Name(), phase == DeviceSession::Phase::InitFailed));
}

void Get(DeviceSession& session, const Words& words, CommandResult& result)
{
    if (words.size() == 2) {
        HostText value;
        if (!Check(session, words, result, session.Device().ReadProperty(words[1].c_str(), value.data())))
            return;
        result.shape = ResultShape::Value;
        result.name = words[1];
        result.value = value.str();
        return;
    }
    // Each name is read and reported on its own; the first failure is the command's.
    result.shape = ResultShape::NamedValues;
    for (std::size_t i = 1; i < words.size(); ++i) {
        NamedValue named{words[i], std::nullopt};
        HostText value;
        CommandResult read;
        if (Check(session, {"get", words[i]}, read, session.Device().ReadProperty(words[i].c_str(), value.data())))
            named.value = value.str();
        else if (result.ok)
            std::tie(result.ok, result.code, result.text, result.hint) =
                std::tie(read.ok, read.code, read.text, read.hint);
        result.values.push_back(std::move(named));
    }
}

// Writes the typed text, then reads the property back: what the device made of the value
// is what counts, and what is shown. Checked, a text the device would read as another value
// is refused before anything is sent.
void Write(DeviceSession& session, const Words& words, CommandResult& result, bool checked)
{
    Velt::Device& device = session.Device();
    const char* name = words[1].c_str();
    Velt::PropertyType type = Velt::StringType;
    // A property the device does not know is left to its own answer, with its hints.
    const bool typeKnown = device.QueryPropertyType(name, type) == Velt::DeviceOk;
    if (checked && typeKnown) {
        const ValueRefusal refusal =
            CheckTypedValue(type, AcceptedValuesOf(device, words[1]).allowed, words[1], words[2]);
        if (!refusal.reason.empty()) {
            Fail(result, Echo(words) + ": " + refusal.reason + "; nothing was sent");
            Hint(result, refusal.hint);
            return;
        }
    }
    bool readOnly = false;
    const bool knownReadOnly = device.QueryReadOnly(name, readOnly) == Velt::DeviceOk && readOnly;
    const bool openBefore = ShutterOpen(session);
    const int written = device.WriteProperty(name, words[2].c_str());
    // A write the device ignores changes nothing it drives. One made while the shutter is
    // open, or that opened or closed it, drives the lines.
    if (!knownReadOnly) {
        session.SetLastRequestFailed(written != Velt::DeviceOk);
        session.RecordDrivingWrite(Echo(words), written, openBefore || ShutterOpen(session));
    }
    if (!Check(session, words, result, written)) {
        NoteHardwareGone(session, result);
        if (session.Levels() == LineLevels::Unknown)
            Hint(result, LinesRecoveryHint(session));
        return;
    }
    HostText value;
    if (!Check(session, {"get", words[1]}, result, device.ReadProperty(name, value.data())))
        return;
    result.shape = ResultShape::NamedValue;
    result.name = words[1];
    result.value = value.str();
    if (knownReadOnly) {
        Fail(result, Echo(words) + ": " + QuoteWord(words[1]) + " is read-only: the device ignores writes to it");
        return;
    }
    const ReadBackMismatch mismatch = CompareReadBack(typeKnown ? type : Velt::StringType, words[1], words[2],
                                                      result.value); // a text is compared byte for byte
    if (!mismatch.message.empty()) {
        Fail(result, Echo(words) + ": " + mismatch.message);
        Hint(result, mismatch.hint);
        return;
    }
    Hint(result, ValueBitsHint(session.Name(), words[1], result.value));
}

void Set(DeviceSession& session, const Words& words, CommandResult& result) { Write(session, words, result, true); }

void Send(DeviceSession& session, const Words& words, CommandResult& result) { Write(session, words, result, false); }

// Reads whether the shutter says it is open into the result.
bool ReadOpenState(DeviceSession& session, const Words& words, Velt::Shutter& shutter, CommandResult& result)
{
    bool open = false;
    if (!Check(session, words, result, shutter.GetOpen(open)))
        return false;
    result.state.open = open;
    result.state.lastRequestFailed = session.LastRequestFailed();
    result.state.levels = session.Levels();
    result.state.unknownBecause = session.UnknownBecause();
    return true;
}

} // namespace

void SetShutterOpen(DeviceSession& session, const Words& words, CommandResult& result, bool open)
{
    Velt::Shutter* shutter = RequireShutter(session, words, result);
    if (shutter == nullptr)
        return;
    const int code = shutter->SetOpen(open);
    session.SetLastRequestFailed(code != Velt::DeviceOk);
    session.RecordDrivingWrite(Echo(words), code, true);
    if (!Check(session, words, result, code)) {
        NoteHardwareGone(session, result);
        if (session.Levels() == LineLevels::Unknown)
            Hint(result, LinesRecoveryHint(session));
        return;
    }
    if (ReadOpenState(session, words, *shutter, result))
        result.shape = ResultShape::OpenState;
    if (open)
        Hint(result, EmptyPatternHint(session));
}

namespace {

void Open(DeviceSession& session, const Words& words, CommandResult& result)
{
    SetShutterOpen(session, words, result, true);
}

void Close(DeviceSession& session, const Words& words, CommandResult& result)
{
    SetShutterOpen(session, words, result, false);
}

void State(DeviceSession& session, const Words& words, CommandResult& result)
{
    Velt::Shutter* shutter = RequireShutter(session, words, result);
    if (shutter == nullptr || !ReadOpenState(session, words, *shutter, result))
        return;
    result.state.busy = shutter->IsBusy();
    if (shutter->HasDelay())
        result.state.delayMs = shutter->GetDelay();
    result.shape = ResultShape::FullState;
    if (session.Levels() == LineLevels::NotYetDriven)
        Hint(result, PowerUpHint(session.Name()));
    else if (session.Levels() == LineLevels::Unknown)
        Hint(result, LinesRecoveryHint(session));
    else if (session.Levels() == LineLevels::Released)
        Hint(result, "the next write drives them again (close, after init if the device is not initialized); the end "
                     "of the session drives them low");
}

void Describe(DeviceSession& session, const Words& words, CommandResult& result)
{
    const std::optional<int> code = ParseInteger(words[1]);
    if (!code) {
        Fail(result, "describe: '" + Printable(words[1]) + "' is not a whole number");
        return;
    }
    HostText text;
    if (!session.Device().DescribeError(*code, text.data())) {
        Fail(result, "describe: the device has no text for code " + words[1]);
        return;
    }
    result.shape = ResultShape::Lines;
    result.lines.push_back(text.str());
}

// clang-format off
constexpr Command Commands[] = {
    {"init", "", 0, 0, "initialize the device", "init", InitDevice},
    {"shutdown", "", 0, 0, "shut the device down", "shutdown", Shutdown},
    {"show", "", 0, 0, "list every property: type, flags, value, allowed values or limits", "show", Show},
    {"get", "NAME...", 1, AnyNumber, "print the value of a property; of several, NAME = VALUE for each",
     "get Value \"Direct Digital Out 0\"", Get},
    {"set", "NAME VALUE", 2, 2, "write a property, then print the value read back (a different one fails); "
     "a value the device would read as another is refused unsent", "set Value 421", Set},
    {"send", "NAME VALUE", 2, 2, "write the text exactly as typed, unchecked, then compare what reads back as set does",
     "send Value 0x1F", Send},
    {"open", "", 0, 0, "open the shutter, then print the state read back", "open", Open},
    {"close", "", 0, 0, "close the shutter, then print the state read back", "close", Close},
    {"state", "", 0, 0, "print whether the shutter is open, busy, and its delay", "state", State},
    {"describe", "CODE", 1, 1, "print the device's text for an error code", "describe 3", Describe},
};
// clang-format on

} // namespace

const CommandGroup DeviceCommands{Commands, std::size(Commands)};
