#include "session.h"

#include "failure_report.h"
#include "signals.h"

#include <chrono>
#include <utility>

DeviceSession::DeviceSession(DeleteDeviceFn deleteDevice, Velt::Device* device, std::string deviceName)
    : deleteDevice(deleteDevice), device(device), name(std::move(deviceName))
{}

DeviceSession::~DeviceSession() { End(); }

Velt::Shutter* DeviceSession::Shutter()
{
    // The kind is asked, never guessed from the object: only a device that answers the
    // shutter kind was created as a Velt::Shutter.
    if (device == nullptr || device->GetDeviceType() != Velt::ShutterDeviceType)
        return nullptr;
    return static_cast<Velt::Shutter*>(device);
}

namespace {

// A healthy device initializes, closes and shuts down in well under this; with less left
// before Windows ends the process, starting would only cut a driver call off halfway.
constexpr std::chrono::milliseconds RecoveryBudget{2000};

std::string WhyRecover(const DeviceSession& session)
{
    if (session.Levels() == LineLevels::Released)
        return "the lines were released by " + session.UnknownBecause();
    return "the lines were unknown after a failed write (" + session.UnknownBecause() + ")";
}

} // namespace

CommandResult DeviceSession::DriveLinesLowAtEnd()
{
    CommandResult result;
    result.command = "recover";
    const std::string why = WhyRecover(*this);
    const auto fail = [&](const std::string& text) {
        result.ok = false;
        result.text = text;
        result.hint = !stuckLinesAdvice.empty()
                          ? stuckLinesAdvice
                          : "the shutter may still be open: switch off or disconnect what " + name + " drives";
        ReportFailure("hint: " + result.hint);
        return result;
    };

    const std::optional<std::chrono::milliseconds> left = TimeLeftBeforeForcedEnd();
    if (left && *left < RecoveryBudget) {
        const std::string text = why + ", and the console was closed: too little time is left to drive them low";
        ReportFailure(text);
        return fail(text);
    }

    Velt::Shutter& shutter = *Shutter();
    const auto step = [&](const char* stepName, int code) {
        if (code == Velt::DeviceOk)
            return true;
        result.code = code;
        result.text = ReportDeviceError(
            *device, why + "; driving them low at the end of the session failed at " + stepName, code);
        return false;
    };
    if (!step("init", device->Initialize()))
        return fail(result.text);
    if (!step("close", shutter.SetOpen(false))) {
        // Gives back whatever the device still holds; its answer adds nothing to the failure.
        static_cast<void>(device->Shutdown());
        return fail(result.text);
    }
    if (!step("shutdown", device->Shutdown()))
        return fail(result.text);
    ReportFailure(why + ": initialized again and drove them low");
    return result;
}

std::optional<CommandResult> DeviceSession::ShutdownAtEnd()
{
    // Tried once: a recovery that failed has said so, and what to do.
    if (device != nullptr && LinesNeedRecovery() && !recoveryTried && Shutter() != nullptr) {
        recoveryTried = true;
        CommandResult result = DriveLinesLowAtEnd();
        phase = Phase::ShutDown;
        levels = result.ok ? LineLevels::Driven : levels;
        return result;
    }
    if (device == nullptr || phase != Phase::Initialized)
        return std::nullopt;
    phase = Phase::ShutDown;
    CommandResult result;
    result.command = "shutdown";
    const int code = device->Shutdown();
    if (code != Velt::DeviceOk) {
        result.ok = false;
        result.code = code;
        result.text = ReportDeviceError(*device, "shutdown of " + name + " at the end of the session", code);
        // A shutter's failed shutdown may have left its lines high: the next call recovers.
        LinesWriteFailed("shutdown at the end of the session: error " + std::to_string(code));
    }
    return result;
}

void DeviceSession::End()
{
    if (device == nullptr)
        return;
    while (ShutdownAtEnd()) {
    }
    // The module that allocated the device frees it: its heap need not be ours.
    deleteDevice(device);
    device = nullptr;
}

void DeviceSession::RecordDrivingWrite(const std::string& request, int code, bool drove)
{
    if (code == Velt::DeviceOk) {
        if (drove)
            LinesDriven();
        return;
    }
    if (code == Velt::InvalidPropertyName || code == Velt::InvalidPropertyValue || phase != Phase::Initialized)
        return;
    LinesWriteFailed(request + ": error " + std::to_string(code));
}

bool RunDeviceSession(ModuleExports& exports, const std::string& deviceName,
                      const std::function<void(DeviceSession&)>& body,
                      const std::function<void(const CommandResult&)>& atEnd)
{
    Velt::Device* device = exports.CreateDevice(deviceName.c_str());
    if (device == nullptr)
        return false;
    device->SetLabel(deviceName.c_str());
    // From here on a signal ends the session through the same clean-up as quit.
    CatchEndingSignals();
    {
        DeviceSession session{exports.DeleteDevice, device, deviceName};
        body(session);
        while (std::optional<CommandResult> shutdown = session.ShutdownAtEnd())
            atEnd(*shutdown);
    }
    SessionCleanedUp();
    return true;
}
