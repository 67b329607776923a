#include "session.h"

#include "failure_report.h"
#include "signals.h"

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

std::optional<CommandResult> DeviceSession::ShutdownAtEnd()
{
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
    }
    return result;
}

void DeviceSession::End()
{
    if (device == nullptr)
        return;
    ShutdownAtEnd();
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
        if (std::optional<CommandResult> shutdown = session.ShutdownAtEnd())
            atEnd(*shutdown);
    }
    SessionCleanedUp();
    return true;
}
