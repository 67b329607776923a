// The process's one driver table: loaded under a lock, published through an atomic pointer so
// that later calls find it without locking, and given back when the module is unloaded.
#include "daqmx_driver.h"

#include "daqmx_library.h"

#include <atomic>
#include <mutex>

namespace {

class DaqmxDriver {
public:
    const DaqmxFunctions* Load(DeviceErrorReason& reason)
    {
        if (const DaqmxFunctions* loaded = published.load(std::memory_order_acquire))
            return loaded;
        const std::lock_guard<std::mutex> lock(mutex);
        if (const DaqmxFunctions* loaded = published.load(std::memory_order_relaxed))
            return loaded;
        if (!library.Load() || !Resolve()) {
            reason.Record(library.Failure());
            // A library without all six is no driver: give it back, and try again next time.
            library.Unload();
            return nullptr;
        }
        published.store(&functions, std::memory_order_release);
        return &functions;
    }

private:
    bool Resolve()
    {
        return Find(functions.CreateTask, "DAQmxCreateTask") && Find(functions.CreateDOChan, "DAQmxCreateDOChan") &&
               Find(functions.WriteDigitalLines, "DAQmxWriteDigitalLines") &&
               Find(functions.StopTask, "DAQmxStopTask") && Find(functions.ClearTask, "DAQmxClearTask") &&
               Find(functions.GetExtendedErrorInfo, "DAQmxGetExtendedErrorInfo");
    }

    template <class Function>
    bool Find(Function& function, const char* name)
    {
        function = library.Find<Function>(name);
        return function != nullptr;
    }

    std::mutex mutex;
    std::atomic<const DaqmxFunctions*> published{nullptr};
    // Written only under the lock, before the table is published.
    DaqmxLibrary library;
    DaqmxFunctions functions;
};

// Destroyed when the module is unloaded, which gives the driver back (on Linux).
DaqmxDriver driver;

} // namespace

const DaqmxFunctions* LoadDaqmxDriver(DeviceErrorReason& reason) { return driver.Load(reason); }
