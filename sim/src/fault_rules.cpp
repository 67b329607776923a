#include "fault_rules.h"

#include "ascii_text.h"
#include "driver_functions.h"

#include <limits>

namespace nicaiu {
namespace {

bool Fail(std::string& error, std::size_t ruleNumber, std::string_view rule, std::string_view why)
{
    error = "rule ";
    AppendUnsigned(error, ruleNumber);
    error += ' ';
    AppendQuoted(error, rule);
    error += ": ";
    error += why;
    return false;
}

bool ParseRule(std::string_view rule, std::size_t ruleNumber, FaultRule& parsed, std::string& error)
{
    const auto equals = rule.find('=');
    if (equals == std::string_view::npos)
        return Fail(error, ruleNumber, rule, "expected FUNCTION[@N]=STATUS");
    const auto target = rule.substr(0, equals);
    const auto at = target.find('@');

    const auto name = Trim(target.substr(0, at));
    parsed.function = -1;
    for (int function = 0; function < kFunctionCount; ++function)
        if (name == FunctionName(function))
            parsed.function = function;
    if (parsed.function < 0) {
        std::string why = "unknown function (expected one of ";
        for (int function = 0; function < kFunctionCount; ++function) {
            why += function == 0 ? "" : ", ";
            why += FunctionName(function);
        }
        return Fail(error, ruleNumber, rule, why + ")");
    }

    parsed.callNumber = 0;
    if (at != std::string_view::npos) {
        const auto number = ParseWholeNumber(Trim(target.substr(at + 1)), false);
        if (!number || *number < 1 || *number > std::numeric_limits<std::uint32_t>::max())
            return Fail(error, ruleNumber, rule, "the call number after @ must be a whole number from 1");
        parsed.callNumber = static_cast<std::uint32_t>(*number);
    }

    const auto status = ParseWholeNumber(Trim(rule.substr(equals + 1)), true);
    if (!status || *status < std::numeric_limits<DAQmxInt32>::min() || *status > std::numeric_limits<DAQmxInt32>::max())
        return Fail(error, ruleNumber, rule, "the status after = must be a 32-bit whole number");
    parsed.status = static_cast<DAQmxInt32>(*status);
    return true;
}

} // namespace

void FaultRules::Add(const FaultRule& rule)
{
    for (auto& existing : rules) {
        if (existing.function == rule.function && existing.callNumber == rule.callNumber) {
            existing = rule;
            return;
        }
    }
    rules.push_back(rule);
}

std::optional<DAQmxInt32> FaultRules::StatusFor(int function, std::uint32_t callNumber) const
{
    std::optional<DAQmxInt32> everyCall;
    for (const auto& rule : rules) {
        if (rule.function != function)
            continue;
        if (rule.callNumber == callNumber)
            return rule.status;
        if (rule.callNumber == 0)
            everyCall = rule.status;
    }
    return everyCall;
}

bool ParseFaultRules(std::string_view text, std::vector<FaultRule>& rules, std::string& error)
{
    rules.clear();
    if (Trim(text).empty())
        return true;
    std::size_t ruleNumber = 0;
    for (const auto piece : Split(text, ',')) {
        ++ruleNumber;
        FaultRule rule{};
        if (!ParseRule(Trim(piece), ruleNumber, rule, error)) {
            rules.clear();
            return false;
        }
        rules.push_back(rule);
    }
    return true;
}

} // namespace nicaiu
