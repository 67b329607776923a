// Scripted statuses: which call of which driver function returns which status, set from a
// rule text such as "DAQmxWriteDigitalLines@3=-200279,DAQmxCreateTask=-50103".
#ifndef NICAIU_FAULT_RULES_H
#define NICAIU_FAULT_RULES_H

#include "daqmx_api.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nicaiu {

struct FaultRule {
    int function;             // NICAIU_SIM_CREATE_TASK ...
    std::uint32_t callNumber; // 1-based; 0 for every call
    DAQmxInt32 status;
};

class FaultRules {
public:
    // Replaces a rule for the same function and call number.
    void Add(const FaultRule& rule);
    void Clear() { rules.clear(); }
    bool Empty() const { return rules.empty(); }

    // The status scripted for that call: a rule for its number wins over one for every call.
    std::optional<DAQmxInt32> StatusFor(int function, std::uint32_t callNumber) const;

private:
    std::vector<FaultRule> rules;
};

// Rules separated by commas, each FUNCTION[@N]=STATUS with spaces allowed around the parts.
// An empty text holds no rules. On a malformed text returns false and says why in error.
bool ParseFaultRules(std::string_view text, std::vector<FaultRule>& rules, std::string& error);

} // namespace nicaiu

#endif // NICAIU_FAULT_RULES_H
