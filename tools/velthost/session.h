// A velthost session: the one device that the commands drive, where it is in its life, and
// what this session's writes left on the lines.
#ifndef VELTHOST_SESSION_H
#define VELTHOST_SESSION_H

#include "module_exports.h"
#include "module_loader.h"
#include "results.h"
#include "velt_device.h"

#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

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
    // Remembers whether the latest request that writes to the device (set, send, open,
    // close, pulse, check-wiring) failed: the lines may then differ from the state the device reports.
    void SetLastRequestFailed(bool value) { lastRequestFailed = value; }
    bool LastRequestFailed() const { return lastRequestFailed; }

    // The lines' levels as this session's writes left them. A write that drives the lines
    // and succeeded makes them known; one that failed while the device held its task makes
    // them unknown, with the failure ("open: error 1") as the reason, until the next
    // successful one.
    void LinesDriven() { levels = LineLevels::Driven; }
    void LinesWriteFailed(std::string failure)
    {
        levels = LineLevels::Unknown;
        unknownBecause = std::move(failure);
        initSinceFailure = false;
    }
    // After a request that may drive the lines, with the device's code for it: a success that
    // drove them makes them known; a refused name or value sent nothing, and a device without
    // its task drives nothing; any other failure leaves them unknown, the request (its words
    // as echoed) and the code being the reason.
    void RecordDrivingWrite(const std::string& request, int code, bool drove);
    LineLevels Levels() const { return levels; }
    const std::string& UnknownBecause() const { return unknownBecause; }
    // Whether an init succeeded after the failed write, so that init need not be suggested.
    void InitSucceeded()
    {
        phase = Phase::Initialized;
        initSinceFailure = true;
    }
    bool InitSinceFailure() const { return initSinceFailure; }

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
    LineLevels levels = LineLevels::NotYetDriven;
    std::string unknownBecause;
    bool initSinceFailure = false;
};

// The one way to drive a module's device: creates the device of that name and labels it,
// catches ending signals from then on, runs the body on its session, shuts the device down
// (handing that shutdown's result to atEnd when there was one to make) and deletes it, then
// lets a Windows close handler return. False, with nothing run or reported, when the module
// has no device of that name.
bool RunDeviceSession(ModuleExports& exports, const std::string& deviceName,
                      const std::function<void(DeviceSession&)>& body,
                      const std::function<void(const CommandResult&)>& atEnd);

#endif // VELTHOST_SESSION_H
