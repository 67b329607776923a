/*
 * Ties the driver functions' numbers to their names and reads the calls that rule texts name. One
 * table serves both directions: ParseCallName tries the name of each number in turn, and lists the
 * same names when none fits.
 */
#include "driver_functions.h"

#include "ascii_text.h"

#include <limits>

namespace nicaiu {

const char* FunctionName(int function)
{
    // Indexed by the function's number, so the order must follow the NICAIU_SIM_ values, and each
    // number below kFunctionCount needs a name: ParseCallName compares with every entry.
    static const char* const names[kFunctionCount] = {
        "DAQmxCreateTask", "DAQmxCreateDOChan",         "DAQmxWriteDigitalLines", "DAQmxStopTask",
        "DAQmxClearTask",  "DAQmxGetExtendedErrorInfo", "DAQmxCreateDIChan",      "DAQmxReadDigitalLines",
    };
    return function >= 0 && function < kFunctionCount ? names[function] : nullptr;
}

bool ParseCallName(std::string_view text, int& function, std::uint32_t& callNumber, std::string& why)
{
    const auto at = text.find('@');
    const auto name = Trim(text.substr(0, at));
    function = -1;
    for (int candidate = 0; candidate < kFunctionCount; ++candidate)
        if (name == FunctionName(candidate))
            function = candidate;
    if (function < 0) {
        why = "unknown function (expected one of ";
        for (int candidate = 0; candidate < kFunctionCount; ++candidate) {
            why += candidate == 0 ? "" : ", ";
            why += FunctionName(candidate);
        }
        why += ")";
        return false;
    }
    callNumber = 0;
    if (at == std::string_view::npos)
        return true;
    const auto number = ParseWholeNumber(Trim(text.substr(at + 1)), false);
    // 0 is refused because it already stands for every call: "DAQmxStopTask" gives 0,
    // "DAQmxStopTask@0" is an error.
    if (!number || *number < 1 || *number > std::numeric_limits<std::uint32_t>::max()) {
        why = "the call number after @ must be a whole number from 1";
        return false;
    }
    callNumber = static_cast<std::uint32_t>(*number);
    return true;
}

std::string RuleError(std::size_t ruleNumber, std::string_view rule, std::string_view why)
{
    std::string error = "rule ";
    AppendUnsigned(error, ruleNumber);
    error += ' ';
    AppendQuoted(error, rule);
    error += ": ";
    error += why;
    return error;
}

} // namespace nicaiu
