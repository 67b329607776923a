// Test access to the simulated NI-DAQmx driver: a clean state per test, and its call log
// and line levels in forms that compare easily.
#ifndef VELT_TEST_SIMULATED_DRIVER_H
#define VELT_TEST_SIMULATED_DRIVER_H

#include "nicaiu_sim.h"

#include <array>
#include <string>
#include <vector>

class SimulatedDriver {
public:
    SimulatedDriver()
    {
        NicaiuSimReset();
        NicaiuSimLogStart();
    }
    ~SimulatedDriver() { NicaiuSimReset(); }

    // The calls recorded since the last Clear.
    std::vector<NicaiuSimCallRecord> Calls() const
    {
        std::vector<NicaiuSimCallRecord> calls(NicaiuSimLogCount());
        for (DAQmxUInt32 index = 0; index < calls.size(); ++index)
            NicaiuSimLogRead(index, &calls[index]);
        return calls;
    }

    // The function names of the recorded calls, in order.
    std::vector<std::string> CallNames() const
    {
        std::vector<std::string> names;
        for (const NicaiuSimCallRecord& call : Calls())
            names.emplace_back(NicaiuSimFunctionName(call.function));
        return names;
    }

    void Clear() const { NicaiuSimLogClear(); }

    // The eight levels of Dev1's port 1 as "01234567"-ordered text, e.g. "10100101".
    std::string Port1() const
    {
        std::array<DAQmxUInt8, 8> levels{};
        NicaiuSimGetPortLevels("Dev1", 1, levels.data());
        std::string text;
        for (DAQmxUInt8 level : levels)
            text += static_cast<char>('0' + level);
        return text;
    }

    void FailCall(DAQmxInt32 function, DAQmxUInt32 callNumber, DAQmxInt32 status) const
    {
        NicaiuSimAddFault(function, callNumber, status);
    }

    // The next call of the function (counted from now) answers status.
    void FailNext(DAQmxInt32 function, DAQmxInt32 status) const
    {
        NicaiuSimAddFault(function, NicaiuSimCallCount(function) + 1, status);
    }
};

#endif // VELT_TEST_SIMULATED_DRIVER_H
