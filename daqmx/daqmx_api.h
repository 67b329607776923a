// Our declarations of the six NI-DAQmx C functions this library calls, with the driver's
// published signatures. Shared by the device (which finds them by name in the driver library
// it loads at run time) and by the simulated driver (which exports them).
#ifndef VELT_DAQMX_API_H
#define VELT_DAQMX_API_H

#if defined(_WIN32)
#  if defined(NICAIU_BUILDING_LIBRARY)
#    define DAQMX_API __declspec(dllexport)
#  else
#    define DAQMX_API __declspec(dllimport)
#  endif
#  define DAQMX_CALL __cdecl
#else
#  if defined(NICAIU_BUILDING_LIBRARY)
#    define DAQMX_API __attribute__((visibility("default")))
#  else
#    define DAQMX_API
#  endif
#  define DAQMX_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef signed int DAQmxInt32; // 32 bits on every platform the driver supports
typedef unsigned int DAQmxUInt32;
typedef unsigned char DAQmxUInt8;
typedef double DAQmxFloat64;
typedef void* DAQmxTaskHandle; // opaque; null means "no task"

// Line grouping of DAQmxCreateDOChan.
#define DAQmx_Val_ChanPerLine 0
#define DAQmx_Val_ChanForAllLines 1
// Data layout of DAQmxWriteDigitalLines.
#define DAQmx_Val_GroupByChannel 0
#define DAQmx_Val_GroupByScanNumber 1

// Every function returns a status: 0 success, negative an error, positive a warning.
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxCreateTask(const char* taskName, DAQmxTaskHandle* taskHandle);
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxCreateDOChan(DAQmxTaskHandle taskHandle, const char* lines,
                                                  const char* nameToAssignToLines, DAQmxInt32 lineGrouping);
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxWriteDigitalLines(DAQmxTaskHandle taskHandle, DAQmxInt32 numSampsPerChan,
                                                       DAQmxUInt32 autoStart, DAQmxFloat64 timeout,
                                                       DAQmxUInt32 dataLayout, const DAQmxUInt8 writeArray[],
                                                       DAQmxInt32* sampsPerChanWritten, DAQmxUInt32* reserved);
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxStopTask(DAQmxTaskHandle taskHandle);
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxClearTask(DAQmxTaskHandle taskHandle);
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxGetExtendedErrorInfo(char errorString[], DAQmxUInt32 bufferSize);

#ifdef __cplusplus
}
#endif

#endif // VELT_DAQMX_API_H
