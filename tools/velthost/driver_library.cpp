#include "driver_library.h"

DaqmxLibrary* LoadedDriver(std::string& failure)
{
    // Kept for the process: the module loads the same library, and every scan and read of a
    // session then calls the one copy that the module drives.
    static DaqmxLibrary driver;
    if (!driver.Load()) {
        failure = driver.Failure();
        return nullptr;
    }
    return &driver;
}
