// The driver functions the call frame counts, scripts and logs (those that touch tasks): their
// numbers, as the control interface numbers them, and their names.
#ifndef NICAIU_DRIVER_FUNCTIONS_H
#define NICAIU_DRIVER_FUNCTIONS_H

#include "nicaiu_sim.h"

namespace nicaiu {

enum class Function : int {
    CreateTask = NICAIU_SIM_CREATE_TASK,
    CreateDOChan = NICAIU_SIM_CREATE_DO_CHAN,
    WriteDigitalLines = NICAIU_SIM_WRITE_DIGITAL_LINES,
    StopTask = NICAIU_SIM_STOP_TASK,
    ClearTask = NICAIU_SIM_CLEAR_TASK,
    GetExtendedErrorInfo = NICAIU_SIM_GET_EXTENDED_ERROR_INFO,
    CreateDIChan = NICAIU_SIM_CREATE_DI_CHAN,
    ReadDigitalLines = NICAIU_SIM_READ_DIGITAL_LINES,
};
constexpr int kFunctionCount = NICAIU_SIM_FUNCTION_COUNT;

// "DAQmxCreateTask" ...; null for any other number.
const char* FunctionName(int function);

} // namespace nicaiu

#endif // NICAIU_DRIVER_FUNCTIONS_H
