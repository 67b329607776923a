// How long the simulated driver's counted calls take: one latency for every call, and rules
// that give one call, or every call of one function, a latency of its own (a stall on purpose).
// Set from a text such as "1000,DAQmxWriteDigitalLines@5=200000", in microseconds.
#ifndef NICAIU_CALL_LATENCY_H
#define NICAIU_CALL_LATENCY_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nicaiu {

// The longest latency a call may be given: one second.
constexpr std::uint32_t kMaxCallLatencyMicroseconds = 1000000;

struct LatencyRule {
    int function;             // NICAIU_SIM_CREATE_TASK ...
    std::uint32_t callNumber; // 1-based among the calls of that function; 0 for every call
    std::uint32_t microseconds;
};

struct CallLatency {
    std::uint32_t everyCall = 0; // microseconds
    std::vector<LatencyRule> rules;

    // The latency of that call: a rule for its number wins over a rule for every call of its
    // function, which wins over everyCall; of two rules for the same calls, the later.
    std::uint32_t For(int function, std::uint32_t callNumber) const;
    bool operator==(const CallLatency& other) const;
};

// Rules separated by commas, each US (every counted call) or FUNCTION[@N]=US (as fault rules
// name calls), with US a whole number of microseconds up to one second; spaces allowed around
// the parts. An empty text gives no latency. On a malformed text returns false, leaves latency
// without any, and says why in error.
bool ParseCallLatency(std::string_view text, CallLatency& latency, std::string& error);

} // namespace nicaiu

#endif // NICAIU_CALL_LATENCY_H
