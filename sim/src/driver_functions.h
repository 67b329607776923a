// The driver functions the call frame counts, scripts and logs (those that touch tasks): their
// numbers, as the control interface numbers them, their names, and how rules name their calls.
#ifndef NICAIU_DRIVER_FUNCTIONS_H
#define NICAIU_DRIVER_FUNCTIONS_H

#include "nicaiu_sim.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// A call as rules name it, "FUNCTION" or "FUNCTION@N" (spaces allowed around the parts): the
// function's number and N, the call among that function's calls from 1, or 0 without @N for
// every call. False with why when the text names no call.
bool ParseCallName(std::string_view text, int& function, std::uint32_t& callNumber, std::string& why);

// Why a text of rules separated by commas is refused: "rule N "RULE": why", N from 1.
std::string RuleError(std::size_t ruleNumber, std::string_view rule, std::string_view why);

} // namespace nicaiu

#endif // NICAIU_DRIVER_FUNCTIONS_H
