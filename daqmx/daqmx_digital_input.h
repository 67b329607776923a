// Our declarations of the NI-DAQmx calls that read digital lines, with the driver's published
// signatures. The module does not call them; tools that read a port and the simulator do.
#ifndef VELT_DAQMX_DIGITAL_INPUT_H
#define VELT_DAQMX_DIGITAL_INPUT_H

#include "daqmx_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// numSampsPerChan of a read: as many samples as the task's timing gives, one for a static task.
#define DAQmx_Val_Auto (-1)

// Input lines in a task, grouped as DAQmxCreateDOChan groups output lines.
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxCreateDIChan(DAQmxTaskHandle taskHandle, const char* lines,
                                                  const char* nameToAssignToLines, DAQmxInt32 lineGrouping);
// One byte per line and sample, 0 or 1, laid out by fillMode (DAQmx_Val_GroupByChannel or
// DAQmx_Val_GroupByScanNumber). numBytesPerSamp receives the number of lines; reserved is null.
DAQMX_API DAQmxInt32 DAQMX_CALL DAQmxReadDigitalLines(DAQmxTaskHandle taskHandle, DAQmxInt32 numSampsPerChan,
                                                      DAQmxFloat64 timeout, DAQmxUInt32 fillMode,
                                                      DAQmxUInt8 readArray[], DAQmxUInt32 arraySizeInBytes,
                                                      DAQmxInt32* sampsPerChanRead, DAQmxInt32* numBytesPerSamp,
                                                      DAQmxUInt32* reserved);

#ifdef __cplusplus
}
#endif

#endif // VELT_DAQMX_DIGITAL_INPUT_H
