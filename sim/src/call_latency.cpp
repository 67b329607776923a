/*
 * Turns a latency text into a CallLatency and looks up in it how long a given call takes.
 * ParseCallLatency splits the text at commas, tells a bare number from a named rule by its equals
 * sign, and leaves the name and call number to ParseCallName. The rules stay in text order, which
 * For relies on to let the later of two win. Nothing here waits: the answer is just a number.
 */
#include "call_latency.h"

#include "ascii_text.h"
#include "driver_functions.h"

#include <cstddef>
#include <utility>

namespace nicaiu {
namespace {

bool Fail(std::string& error, std::size_t ruleNumber, std::string_view rule, std::string_view why)
{
    error = RuleError(ruleNumber, rule, why);
    return false;
}

// Signs are refused, so the number cannot be negative, and the upper limit makes the narrowing
// cast lossless. On failure microseconds keeps its value.
bool ParseMicroseconds(std::string_view text, std::uint32_t& microseconds)
{
    const auto number = ParseWholeNumber(Trim(text), false);
    if (!number || *number > kMaxCallLatencyMicroseconds)
        return false;
    microseconds = static_cast<std::uint32_t>(*number);
    return true;
}

} // namespace

std::uint32_t CallLatency::For(int function, std::uint32_t callNumber) const
{
    const LatencyRule* numbered = nullptr;
    const LatencyRule* everyCallOfFunction = nullptr;
    // Runs to the end without an early exit, so a later rule replaces an earlier one. With
    // "1000,DAQmxStopTask=50,DAQmxStopTask@2=900" the second stop takes 900, other stops 50 and
    // other functions 1000.
    for (const auto& rule : rules) {
        if (rule.function != function)
            continue;
        if (rule.callNumber == callNumber)
            numbered = &rule;
        else if (rule.callNumber == 0)
            everyCallOfFunction = &rule;
    }
    if (numbered)
        return numbered->microseconds;
    return everyCallOfFunction ? everyCallOfFunction->microseconds : everyCall;
}

bool CallLatency::operator==(const CallLatency& other) const
{
    if (everyCall != other.everyCall || rules.size() != other.rules.size())
        return false;
    // Compares in order: the same rules listed differently count as unequal, even where For would
    // answer alike.
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const LatencyRule& a = rules[i];
        const LatencyRule& b = other.rules[i];
        if (a.function != b.function || a.callNumber != b.callNumber || a.microseconds != b.microseconds)
            return false;
    }
    return true;
}

bool ParseCallLatency(std::string_view text, CallLatency& latency, std::string& error)
{
    latency = CallLatency{};
    if (Trim(text).empty())
        return true;
    // Filled apart from latency, so the rules read before a malformed one never reach the caller.
    CallLatency parsed;
    std::size_t ruleNumber = 0;
    for (const auto piece : Split(text, ',')) {
        // Counts empty pieces too: "1000," fails at rule 2, as an empty text is no number.
        ++ruleNumber;
        const auto rule = Trim(piece);
        const auto equals = rule.find('=');
        if (equals == std::string_view::npos) {
            if (!ParseMicroseconds(rule, parsed.everyCall))
                return Fail(error, ruleNumber, rule,
                            "expected US or FUNCTION[@N]=US, US microseconds from 0 to 1000000 (one second)");
            continue;
        }
        LatencyRule parsedRule{};
        std::string why;
        if (!ParseCallName(rule.substr(0, equals), parsedRule.function, parsedRule.callNumber, why))
            return Fail(error, ruleNumber, rule, why);
        if (!ParseMicroseconds(rule.substr(equals + 1), parsedRule.microseconds))
            return Fail(error, ruleNumber, rule,
                        "the microseconds after = must be a whole number from 0 to 1000000 (one second)");
        parsed.rules.push_back(parsedRule);
    }
    latency = std::move(parsed);
    return true;
}

} // namespace nicaiu
