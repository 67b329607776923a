// A velthost session: the module accepted and its catalogue read, the one device driven by
// commands, and the hints and help that go with them.
#ifndef VELTHOST_SESSION_H
#define VELTHOST_SESSION_H

#include "input.h"
#include "module_exports.h"
#include "module_loader.h"
#include "output.h"
#include "platform.h"
#include "velt_device.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The device interface velthost is built against; a module with any other one lays out
// its devices differently, so it is never called beyond the version query.
constexpr int SupportedInterfaceVersion = 53;

// Resolves the exports, checks the interface version and fills the module's catalogue.
// On refusal it says why on standard error and returns false.
bool AcceptDeviceModule(const char* path, LoadedModule& module, ModuleExports& exports);

// The devices of the catalogue, by name and description.
std::vector<CatalogueEntry> ReadCatalogue(ModuleExports& exports);

// The devices NI-DAQmx knows, from the driver loaded as the module loads it; false with the
// reason (the driver missing, a query failing) in failure.
bool ScanDaqmxDevices(std::vector<DaqmxDevice>& devices, std::string& failure);

// After an init failed for want of a device ("-200220" and "Device Specified: Dev1" in the
// device's text): the devices NI-DAQmx has and what to rename; empty for other failures.
std::string MissingDeviceHint(const std::string& deviceText);

class DeviceSession {
public:
    // Takes over a device that the module's CreateDevice returned.
    DeviceSession(DeleteDeviceFn deleteDevice, Velt::Device* device, std::string deviceName);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    Velt::Device& Device() { return *device; }
    const std::string& Name() const { return name; }

    // The same object seen as a shutter, or null when the device says it is another kind.
    Velt::Shutter* Shutter();

    // Where the device is in its life, as far as this session's commands took it.
    enum class Phase { NotInitialized, Initialized, InitFailed, ShutDown };
    void SetPhase(Phase value) { phase = value; }
    Phase CurrentPhase() const { return phase; }
    // Remembers whether the latest request that writes to the device (set, open, close)
    // failed: the lines may then differ from the state the device reports.
    void SetLastRequestFailed(bool value) { lastRequestFailed = value; }
    bool LastRequestFailed() const { return lastRequestFailed; }

    // Shuts the device down if it is initialized, reporting a failure like a command's;
    // nothing when there was nothing to shut down.
    std::optional<CommandResult> ShutdownAtEnd();

    // Shuts the device down if needed, then deletes it. Later calls do nothing.
    void End();

private:
    DeleteDeviceFn deleteDevice;
    Velt::Device* device;
    std::string name;
    Phase phase = Phase::NotInitialized;
    bool lastRequestFailed = false;
};

// Every property's row. A property the device fails to answer about still gets its row,
// with that cell empty; the failure is reported and ok is cleared.
std::vector<PropertyRow> ListProperties(Velt::Device& device, bool& ok);

// The property's allowed values or limits, without reporting failures.
PropertyRow AcceptedValuesOf(Velt::Device& device, const std::string& name);

// Edits that turn one text into the other: inserting, deleting or replacing a byte, or
// swapping two neighbouring bytes ("vaule" is one edit from "value").
std::size_t EditDistance(const std::string& a, const std::string& b);

// Up to three of the candidates closest to the word (letter case, blanks and small typing
// slips aside), nearest first; none when nothing is close.
std::vector<std::string> NearestWords(const std::vector<std::string>& candidates, const std::string& word);

// "did you mean Value?" with the nearest candidates, or empty when none is close.
std::string DidYouMean(const std::vector<std::string>& candidates, const std::string& word);

// The hint for a device without properties: after a failed init, before any init.
std::string NoPropertiesHint(const std::string& deviceName, bool initFailed);

// "run init first" in words that fit where the device is, or empty once it is initialized.
std::string NotInitializedHint(const std::string& deviceName, DeviceSession::Phase phase);

// "did you mean Value?" for a name the device does not have, or empty.
std::string UnknownNameHint(Velt::Device& device, const std::string& name);

// "Value takes ..." with the allowed values or limits, or empty when it has neither.
std::string RefusedValueHint(Velt::Device& device, const std::string& name);

// What set says when a property reads back other than it was typed: a message, and a hint
// where velthost can guess what was meant; both empty when it reads back as typed.
struct ReadBackMismatch {
    std::string message;
    std::string hint;
};

// Numbers read back as typed when their values agree ("+5" and "007" as 5 and 7, "1.50"
// as 1.5); a text must read back byte for byte. Hexadecimal text gets its decimal form as
// the hint, for devices that read decimal numbers only.
ReadBackMismatch CompareReadBack(Velt::PropertyType type, const std::string& name, const std::string& typed,
                                 const std::string& readBack);

// Splits the line into words and runs the command they name, timing it. A blank or
// comment line does nothing and succeeds with an empty command.
CommandResult RunCommandLine(DeviceSession& session, std::string_view line);

// When the command arguments hold a lone command name that takes arguments ("set")
// followed by something that is no command ("Value"), the message that a command was split
// across arguments; empty otherwise.
std::string SplitCommandMessage(const std::vector<std::string>& arguments);

// One line per command: its usage and what it does.
std::vector<std::string> CommandSummaries();

// The usage lines alone, for a usage error.
std::string UsageText();

// Options, output, quoting and exit codes: what the help command adds to the commands.
std::vector<std::string> SessionHelpLines();

// The whole help: usage, commands, then SessionHelpLines.
std::string FullHelpText();

#endif // VELTHOST_SESSION_H
