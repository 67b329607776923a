// The process's one driver table: loaded under a lock, published through an atomic pointer so
// that later calls find it without locking; given back when the module is unloaded, off Windows.
#include "daqmx_driver.h"

#include "daqmx_library.h"

#include <atomic>
#include <mutex>
#include <type_traits>

namespace {

class DaqmxDriver {
public:
    // Only while nothing else can call Load: when the module is unloaded.
    void Release() { library.Unload(); }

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

// Trivially destroyed: the hook below gives the driver back, not a destructor, which on Windows
// would run inside DllMain. Each static destructor is registered with the C runtime at every
// load of the module; the catalogue's (device_catalogue.cpp), which releases its entries, is
// the module's only one.
DaqmxDriver driver;
#if !defined(_WIN32)
static_assert(std::is_trivially_destructible_v<DaqmxDriver>, "the driver table must need no destructor");
#endif

} // namespace

#if !defined(_WIN32)
// Runs when the module is unloaded and gives the driver back. On Windows it stays loaded for
// the process: freeing a library while a DLL is being unloaded (inside DllMain) is not safe.
__attribute__((destructor)) static void ReleaseDaqmxDriver() { driver.Release(); }
#endif

const DaqmxFunctions* LoadDaqmxDriver(DeviceErrorReason& reason) { return driver.Load(reason); }
