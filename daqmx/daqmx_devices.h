// Our declarations of the NI-DAQmx calls that name the devices in the system, with the driver's
// published signatures. The module does not call them; a host's scan and the simulator do.
#ifndef VELT_DAQMX_DEVICES_H
#define VELT_DAQMX_DEVICES_H

#include "daqmx_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// The text getters answer the size they need (the terminating zero included) when bufferSize
// is 0, and a negative status when the buffer is too small.
// "Dev1, Dev2": every device present, a comma and a blank between names; empty for none.
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxGetSysDevNames(char* data, DAQmxUInt32 bufferSize);
// The product name, such as "USB-6501".
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxGetDevProductType(const char device[], char* data, DAQmxUInt32 bufferSize);
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxGetDevSerialNum(const char device[], DAQmxUInt32* data);

#ifdef __cplusplus
}
#endif

#endif // VELT_DAQMX_DEVICES_H
