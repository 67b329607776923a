// The NI-DAQmx driver as velthost reaches it for the scan and the port reads: loaded the way
// the module loads it, once for the process, and kept until the process ends.
#ifndef VELTHOST_DRIVER_LIBRARY_H
#define VELTHOST_DRIVER_LIBRARY_H

#include "daqmx_library.h"

#include <string>

// The process's driver, loaded on the first call that finds it; a failed load is tried
// again by the next call. Null, with why in failure, while it does not load.
DaqmxLibrary* LoadedDriver(std::string& failure);

#endif // VELTHOST_DRIVER_LIBRARY_H
