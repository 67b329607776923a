// Control interface of the simulated NI-DAQmx driver, for tests in the same process: scripted
// statuses, unplugged devices, line levels, the call log, live tasks and a reset. C, as NI's API.
#ifndef NICAIU_SIM_H
#define NICAIU_SIM_H

#include "daqmx_api.h"

#if defined(_WIN32)
#  if defined(NICAIU_BUILDING_LIBRARY)
#    define NICAIU_SIM_API __declspec(dllexport)
#  else
#    define NICAIU_SIM_API __declspec(dllimport)
#  endif
#else
#  if defined(NICAIU_BUILDING_LIBRARY)
#    define NICAIU_SIM_API __attribute__((visibility("default")))
#  else
#    define NICAIU_SIM_API
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The driver functions that touch tasks, as numbered in call records, fault rules and call
   counts. */
#define NICAIU_SIM_CREATE_TASK 0
#define NICAIU_SIM_CREATE_DO_CHAN 1
#define NICAIU_SIM_WRITE_DIGITAL_LINES 2
#define NICAIU_SIM_STOP_TASK 3
#define NICAIU_SIM_CLEAR_TASK 4
#define NICAIU_SIM_GET_EXTENDED_ERROR_INFO 5
#define NICAIU_SIM_CREATE_DI_CHAN 6
#define NICAIU_SIM_READ_DIGITAL_LINES 7
#define NICAIU_SIM_FUNCTION_COUNT 8

/* Bits of NicaiuSimCallRecord.nullArguments: which pointer arguments were null. */
#define NICAIU_SIM_NULL_NAME 1u   /* taskName or nameToAssignToLines */
#define NICAIU_SIM_NULL_LINES 2u  /* lines */
#define NICAIU_SIM_NULL_DATA 4u   /* writeArray, readArray */
#define NICAIU_SIM_NULL_OUTPUT 8u /* taskHandle pointer of DAQmxCreateTask, errorString */

#define NICAIU_SIM_NAME_SIZE 64
#define NICAIU_SIM_LINES_SIZE 256
#define NICAIU_SIM_DATA_SIZE 64

/* One driver call. Texts are cut to their arrays and always terminated. */
typedef struct NicaiuSimCallRecord {
    DAQmxInt32 function;               /* NICAIU_SIM_CREATE_TASK ... */
    DAQmxInt32 status;                 /* what the call returned */
    unsigned long long task;           /* the handle passed, as a number; DAQmxCreateTask: the new one */
    DAQmxUInt32 nullArguments;         /* NICAIU_SIM_NULL_... bits */
    char name[NICAIU_SIM_NAME_SIZE];   /* taskName, or nameToAssignToLines */
    char lines[NICAIU_SIM_LINES_SIZE]; /* lines argument; for the other task calls, the task's lines */
    DAQmxInt32 lineGrouping;
    DAQmxInt32 numSampsPerChan;
    DAQmxUInt32 autoStart;
    DAQmxFloat64 timeout;
    DAQmxUInt32 dataLayout; /* of a write; fillMode of a read */
    DAQmxUInt32 dataCount;  /* bytes the write took or the read gave (samples x lines); 0 when not known */
    DAQmxUInt8 data[NICAIU_SIM_DATA_SIZE]; /* the first of them */
    DAQmxUInt32 bufferSize;                /* DAQmxGetExtendedErrorInfo; arraySizeInBytes of a read */
} NicaiuSimCallRecord;

/* Back to the state after load: every device present and just powered up (no line driven,
   each read high through its pull-up), no tasks, no fault rules, an empty call log that
   records nothing, call counts zero, no latest error on the calling thread, the wires of
   NICAIU_SIM_WIRES. Task handles keep counting up, so a handle from before the reset stays
   invalid. Settings from the environment other than the fault rules (devices, log on standard
   error, VCD, wires, NICAIU_SIM_UNPLUG, whose count of calls starts again) stay. */
NICAIU_SIM_API void NicaiuSimReset(void);

/* Fault rules, in the syntax of NICAIU_SIM_FAULTS; replaces the current rules. Returns 0, or
   -1 when the text is malformed or null: the current rules stay and message (if not null) receives
   why, cut to messageSize and terminated. */
NICAIU_SIM_API DAQmxInt32 NicaiuSimSetFaults(const char* rules, char* message, DAQmxUInt32 messageSize);
/* One rule: the callNumber-th call of the function (1-based, 0 for every call) returns
   status. Replaces a rule for the same call. Returns 0, or -1 for an unknown function. */
NICAIU_SIM_API DAQmxInt32 NicaiuSimAddFault(DAQmxInt32 function, DAQmxUInt32 callNumber, DAQmxInt32 status);
NICAIU_SIM_API void NicaiuSimClearFaults(void);
/* Calls of the function since load or reset; 0 for an unknown function. */
NICAIU_SIM_API DAQmxUInt32 NicaiuSimCallCount(DAQmxInt32 function);
/* "DAQmxCreateTask" ...; null for an unknown function. */
NICAIU_SIM_API const char* NicaiuSimFunctionName(DAQmxInt32 function);

/* Levels (0 or 1) of the 24 lines of a device (port0/line0 first), or of one port's 8 lines
   (line0 first), as a meter on the line would read them: 1 for a line that nothing drives
   (its pull-up), the wires taken into account, 0 for every line of an unplugged device.
   Return 0, -200220 for an unknown device, -200170 for a port other than 0 to 2, -200604 for
   a null argument. */
NICAIU_SIM_API DAQmxInt32 NicaiuSimGetLineLevels(const char* device, DAQmxUInt8 levels[24]);
NICAIU_SIM_API DAQmxInt32 NicaiuSimGetPortLevels(const char* device, DAQmxInt32 port, DAQmxUInt8 levels[8]);

/* What sets the level of a line, as the state queries give it. */
#define NICAIU_SIM_LINE_LOW 0       /* low: driven low by a task, directly or over a wire, or wired to ground */
#define NICAIU_SIM_LINE_HIGH 1      /* high, driven high by a task, directly or over a wire */
#define NICAIU_SIM_LINE_PULLED_UP 2 /* high through the pull-up alone: nothing drives it */
#define NICAIU_SIM_LINE_UNPOWERED 3 /* the device is unplugged: the line reads 0 */
/* The states of the same lines, NICAIU_SIM_LINE_...; same returns as the level queries. */
NICAIU_SIM_API DAQmxInt32 NicaiuSimGetLineStates(const char* device, DAQmxUInt8 states[24]);
NICAIU_SIM_API DAQmxInt32 NicaiuSimGetPortStates(const char* device, DAQmxInt32 port, DAQmxUInt8 states[8]);

/* The wires between lines, in the syntax of NICAIU_SIM_WIRES; replaces the current wires (an
   empty text removes them all). Returns 0, or -1 when the text is malformed or null: the
   current wires stay and message (if not null) receives why, cut to messageSize and
   terminated. A reset brings back the wires of NICAIU_SIM_WIRES. */
NICAIU_SIM_API DAQmxInt32 NicaiuSimSetWires(const char* wires, char* message, DAQmxUInt32 messageSize);

/* Takes a device away as if its USB cable were pulled. Every task with a line on it dies: its
   writes, stops and channel additions fail with -201003 ("Device cannot be accessed.") from
   then on, even after the device returns, while clearing it still works. New channels on the
   device fail with -200220 while it is away. Its lines lose their levels (they read 0 here)
   and are free. Returns 0, also when the device is away already, -200220 for an unknown
   device, -200604 for null. Not a driver call: it is neither counted nor logged. */
NICAIU_SIM_API DAQmxInt32 NicaiuSimUnplug(const char* device);
/* Brings an unplugged device back as just powered up (no line driven: each reads high through
   its pull-up); new tasks use it as before. Returns
   0, also when the device is present already, -200220 for an unknown device, -200604 for
   null. Not a driver call either. */
NICAIU_SIM_API DAQmxInt32 NicaiuSimReplug(const char* device);

/* Tasks created and not cleared. */
NICAIU_SIM_API DAQmxUInt32 NicaiuSimLiveTaskCount(void);

/* The call log: records are kept from start to stop; after 10000 of them the rest are dropped. */
NICAIU_SIM_API void NicaiuSimLogStart(void);
NICAIU_SIM_API void NicaiuSimLogStop(void);
NICAIU_SIM_API void NicaiuSimLogClear(void);
NICAIU_SIM_API DAQmxUInt32 NicaiuSimLogCount(void);
/* Copies record index (0 = oldest). Returns 0, or -1 when out of range or record is null. */
NICAIU_SIM_API DAQmxInt32 NicaiuSimLogRead(DAQmxUInt32 index, NicaiuSimCallRecord* record);
/* The record as one line of text, the form NICAIU_SIM_LOG prints, for example
   DAQmxStopTask(task=3) -> 0
   Writes at most bufferSize bytes, terminated; returns the length of the whole text. */
NICAIU_SIM_API DAQmxUInt32 NicaiuSimFormatRecord(const NicaiuSimCallRecord* record, char* buffer,
                                                 DAQmxUInt32 bufferSize);

#ifdef __cplusplus
}
#endif

#endif /* NICAIU_SIM_H */
