/*
 * Reads scripted statuses from a rule text and finds the one that applies to a call.
 * ParseFaultRules gives either all rules of the text or an empty list and the reason for the first
 * bad one. It keeps repeated rules as written; only FaultRules::Add replaces an earlier rule for
 * the same call.
 */
#include "fault_rules.h"

#include "ascii_text.h"
#include "driver_functions.h"

#include <limits>

namespace nicaiu {
namespace {

// Returns false so that ParseRule can record the reason and refuse in one statement.
bool Fail(std::string& error, std::size_t ruleNumber, std::string_view rule, std::string_view why)
{
    error = RuleError(ruleNumber, rule, why);
    return false;
}

bool ParseRule(std::string_view rule, std::size_t ruleNumber, FaultRule& parsed, std::string& error)
{
    const auto equals = rule.find('=');
    if (equals == std::string_view::npos)
        return Fail(error, ruleNumber, rule, "expected FUNCTION[@N]=STATUS");
    std::string why;
    if (!ParseCallName(rule.substr(0, equals), parsed.function, parsed.callNumber, why))
        return Fail(error, ruleNumber, rule, why);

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
        // A rule for every call is only remembered, as one for this very call may follow. With
        // "F=-1,F@3=-2", call 3 gets -2 and call 4 gets -1.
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
    // An empty text is valid, but an empty piece between commas is refused below, as it has no =.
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
