#include "driver_functions.h"

namespace nicaiu {

const char* FunctionName(int function)
{
    static const char* const names[kFunctionCount] = {
        "DAQmxCreateTask", "DAQmxCreateDOChan",         "DAQmxWriteDigitalLines", "DAQmxStopTask",
        "DAQmxClearTask",  "DAQmxGetExtendedErrorInfo", "DAQmxCreateDIChan",      "DAQmxReadDigitalLines",
    };
    return function >= 0 && function < kFunctionCount ? names[function] : nullptr;
}

} // namespace nicaiu
