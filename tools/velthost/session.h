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
    // An input task of velthost's own on their port made them inputs ("read --release port1"):
    // they are pulled up, not driven, until the next write.
    void LinesReleased(std::string read)
    {
        levels = LineLevels::Released;
        unknownBecause = std::move(read);
    }
    LineLevels Levels() const { return levels; }
    // Whether the session must drive the lines low before it ends: a failed write or a read
    // left them where no word of the device's says.
    bool LinesNeedRecovery() const { return levels == LineLevels::Unknown || levels == LineLevels::Released; }
    const std::string& UnknownBecause() const { return unknownBecause; }
    // A write failed because the hardware is gone (unplugged): init can succeed only once it
    // is plugged in again. Cleared by a successful init.
    void SetHardwareGone(bool value) { hardwareGone = value; }
    bool HardwareGone() const { return hardwareGone; }
    // The person at the terminal agreed (or, without one, was warned) that this session's
    // patterns toggle every line, so a check run within it does not ask again.
    void SetPatternsAgreed() { patternsAgreed = true; }
    bool PatternsAgreed() const { return patternsAgreed; }
    // Whether an init succeeded after the failed write, so that init need not be suggested.
    void InitSucceeded()
    {
        phase = Phase::Initialized;
        initSinceFailure = true;
        hardwareGone = false;
    }
    bool InitSinceFailure() const { return initSinceFailure; }

    // Ends the device's part of the session with its lines low where this session can tell:
    // when a failed write or a read left them unknown or released, a shutter is initialized
    // again, closed and shut down ("recover"); otherwise an initialized device is shut down,
    // and a shutter whose shutdown failed is recovered by the next call. Each step is one
    // result, reported like a command's; nothing once there is nothing left to do.
    std::optional<CommandResult> ShutdownAtEnd();

    // What to do when the end of the session could not drive the lines low, in the words of
    // the hardware the device drives; empty for words that hold for any shutter.
    void SetStuckLinesAdvice(std::string advice) { stuckLinesAdvice = std::move(advice); }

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
    bool hardwareGone = false;
    bool patternsAgreed = false;
    bool recoveryTried = false;
    std::string stuckLinesAdvice;

    // Runs Initialize, SetOpen(false) and Shutdown on the shutter and says on standard error
    // what became of the lines; the result is the "recover" command's, failed with the step's
    // code and text (and what to do) when a step failed or no time was left for it.
    CommandResult DriveLinesLowAtEnd();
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
