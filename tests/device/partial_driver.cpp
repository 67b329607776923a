// A driver library that lacks DAQmxStopTask and DAQmxClearTask: what the module finds when
// VELT_DAQMX_LIBRARY names a library that is no complete NI-DAQmx. Its functions are never
// to be called; each answers an error.
#define NICAIU_BUILDING_LIBRARY
#include "daqmx_api.h"

extern "C" {

DAQmxInt32 DAQMX_CALL DAQmxCreateTask(const char*, DAQmxTaskHandle*) { return -1; }

DAQmxInt32 DAQMX_CALL DAQmxCreateDOChan(DAQmxTaskHandle, const char*, const char*, DAQmxInt32) { return -1; }

DAQmxInt32 DAQMX_CALL DAQmxWriteDigitalLines(DAQmxTaskHandle, DAQmxInt32, DAQmxUInt32, DAQmxFloat64, DAQmxUInt32,
                                             const DAQmxUInt8[], DAQmxInt32*, DAQmxUInt32*)
{
    return -1;
}

DAQmxInt32 DAQMX_CALL DAQmxGetExtendedErrorInfo(char*, DAQmxUInt32) { return -1; }
}
