// The six NI-DAQmx functions the channel calls, reached through pointers found by name in the
// driver library, which the process loads once, on the first Initialize that needs it.
#ifndef VELT_DAQMX_DRIVER_H
#define VELT_DAQMX_DRIVER_H

#include "daqmx_api.h"
#include "device_error_reason.h"

struct DaqmxFunctions {
    decltype(&DAQmxCreateTask) CreateTask = nullptr;
    decltype(&DAQmxCreateDOChan) CreateDOChan = nullptr;
    decltype(&DAQmxWriteDigitalLines) WriteDigitalLines = nullptr;
    decltype(&DAQmxStopTask) StopTask = nullptr;
    decltype(&DAQmxClearTask) ClearTask = nullptr;
    decltype(&DAQmxGetExtendedErrorInfo) GetExtendedErrorInfo = nullptr;
};

// The driver's functions, loading the library when it is not loaded yet. Null when it cannot
// be loaded or lacks one of the six, with the reason recorded (what was tried, the system's
// words, the fix); the next call then tries again. Safe from several threads at once; once
// loaded, the answer is the same table for the rest of the module's life.
const DaqmxFunctions* LoadDaqmxDriver(DeviceErrorReason& reason);

#endif // VELT_DAQMX_DRIVER_H
