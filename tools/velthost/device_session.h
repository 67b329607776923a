// The one device a velthost session drives, from its creation to its end: Shutdown when it
// was initialized, then DeleteDevice through the module that created it.
#ifndef VELTHOST_DEVICE_SESSION_H
#define VELTHOST_DEVICE_SESSION_H

#include "command_result.h"
#include "module_exports.h"

#include <optional>
#include <string>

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

#endif // VELTHOST_DEVICE_SESSION_H
