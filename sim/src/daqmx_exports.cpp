// The NI-DAQmx functions the library exports, handed to the one simulator instance.
#include "daqmx_api.h"
#include "daqmx_devices.h"
#include "daqmx_digital_input.h"
#include "simulator.h"

using nicaiu::TheSimulator;

extern "C" {

// Arguments go on unchecked and the simulator's status comes back unchanged, here and in the
// functions below, so a new check belongs in the Simulator method.
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxCreateTask(const char* taskName, DAQmxTaskHandle* taskHandle)
{
    return TheSimulator().CreateTask(taskName, taskHandle);
}

DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxCreateDOChan(DAQmxTaskHandle taskHandle, const char* lines,
                                                  const char* nameToAssignToLines, DAQmxInt32 lineGrouping)
{
    return TheSimulator().CreateDOChan(taskHandle, lines, nameToAssignToLines, lineGrouping);
}

// The last parameter only keeps the signature of the driver's API; it has no name and a value
// passed in it has no effect.
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxWriteDigitalLines(DAQmxTaskHandle taskHandle, DAQmxInt32 numSampsPerChan,
                                                       DAQmxUInt32 autoStart, DAQmxFloat64 timeout,
                                                       DAQmxUInt32 dataLayout, const DAQmxUInt8 writeArray[],
                                                       DAQmxInt32* sampsPerChanWritten, DAQmxUInt32* /*reserved*/)
{
    return TheSimulator().WriteDigitalLines(taskHandle, numSampsPerChan, autoStart, timeout, dataLayout, writeArray,
                                            sampsPerChanWritten);
}

DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxStopTask(DAQmxTaskHandle taskHandle)
{
    return TheSimulator().StopTask(taskHandle);
}

DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxClearTask(DAQmxTaskHandle taskHandle)
{
    return TheSimulator().ClearTask(taskHandle);
}

// Has to be called on the thread whose call failed, because the latest text is kept per thread.
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxGetExtendedErrorInfo(char errorString[], DAQmxUInt32 bufferSize)
{
    return TheSimulator().GetExtendedErrorInfo(errorString, bufferSize);
}

// Has the same parameters as DAQmxCreateDOChan, so the method called here is all that keeps input
// apart from output.
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxCreateDIChan(DAQmxTaskHandle taskHandle, const char* lines,
                                                  const char* nameToAssignToLines, DAQmxInt32 lineGrouping)
{
    return TheSimulator().CreateDIChan(taskHandle, lines, nameToAssignToLines, lineGrouping);
}

// The two result pointers at the end have the same type; their order in the call below must be
// kept, as a swap would still compile.
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxReadDigitalLines(DAQmxTaskHandle taskHandle, DAQmxInt32 numSampsPerChan,
                                                      DAQmxFloat64 timeout, DAQmxUInt32 fillMode,
                                                      DAQmxUInt8 readArray[], DAQmxUInt32 arraySizeInBytes,
                                                      DAQmxInt32* sampsPerChanRead, DAQmxInt32* numBytesPerSamp,
                                                      DAQmxUInt32* /*reserved*/)
{
    return TheSimulator().ReadDigitalLines(taskHandle, numSampsPerChan, timeout, fillMode, readArray, arraySizeInBytes,
                                           sampsPerChanRead, numBytesPerSamp);
}

// A positive result is no error: with a bufferSize of 0 it is the size needed, so the text "Dev1"
// gives 5.
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxGetSysDevNames(char* data, DAQmxUInt32 bufferSize)
{
    return TheSimulator().GetSysDevNames(data, bufferSize);
}

// The device is looked up before the buffer is considered, so even a size query fails for an
// unknown device. For a present one it gives 9, the 8 characters of the type and the terminator.
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxGetDevProductType(const char device[], char* data, DAQmxUInt32 bufferSize)
{
    return TheSimulator().GetDevProductType(device, data, bufferSize);
}

// The device is checked before data, so an unknown device is reported even when data is null. The
// number is written only on success.
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxGetDevSerialNum(const char device[], DAQmxUInt32* data)
{
    return TheSimulator().GetDevSerialNum(device, data);
}

} // extern "C"
