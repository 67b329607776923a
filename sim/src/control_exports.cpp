// The control interface of nicaiu_sim.h, handed to the one simulator instance.
#include "nicaiu_sim.h"

#include "call_record.h"
#include "device_model.h"
#include "driver_functions.h"
#include "simulator.h"

#include <string>

using nicaiu::TheSimulator;

extern "C" {

NICAIU_SIM_API void NicaiuSimReset(void) { TheSimulator().Reset(); }

NICAIU_SIM_API DAQmxInt32 NicaiuSimSetFaults(const char* rules, char* message, DAQmxUInt32 messageSize)
{
    std::string error = "no rule text (null)";
    const bool accepted = rules && TheSimulator().SetFaults(rules, error);
    if (accepted)
        error.clear();
    if (message && messageSize > 0) {
        const std::size_t length = error.size() < messageSize - 1 ? error.size() : messageSize - 1;
        error.copy(message, length);
        message[length] = '\0';
    }
    return accepted ? 0 : -1;
}

NICAIU_SIM_API DAQmxInt32 NicaiuSimAddFault(DAQmxInt32 function, DAQmxUInt32 callNumber, DAQmxInt32 status)
{
    return TheSimulator().AddFault({function, callNumber, status}) ? 0 : -1;
}

NICAIU_SIM_API void NicaiuSimClearFaults(void) { TheSimulator().ClearFaults(); }

NICAIU_SIM_API DAQmxUInt32 NicaiuSimCallCount(DAQmxInt32 function) { return TheSimulator().CallCount(function); }

NICAIU_SIM_API const char* NicaiuSimFunctionName(DAQmxInt32 function) { return nicaiu::FunctionName(function); }

NICAIU_SIM_API DAQmxInt32 NicaiuSimGetLineLevels(const char* device, DAQmxUInt8 levels[24])
{
    return TheSimulator().GetLevels(device, 0, nicaiu::kLinesPerDevice, levels);
}

NICAIU_SIM_API DAQmxInt32 NicaiuSimGetPortLevels(const char* device, DAQmxInt32 port, DAQmxUInt8 levels[8])
{
    if (port < 0 || port >= nicaiu::kPortsPerDevice)
        return nicaiu::status::kPhysicalChannelMissing;
    return TheSimulator().GetLevels(device, port * nicaiu::kLinesPerPort, nicaiu::kLinesPerPort, levels);
}

NICAIU_SIM_API DAQmxInt32 NicaiuSimUnplug(const char* device) { return TheSimulator().Unplug(device); }

NICAIU_SIM_API DAQmxInt32 NicaiuSimReplug(const char* device) { return TheSimulator().Replug(device); }

NICAIU_SIM_API DAQmxUInt32 NicaiuSimLiveTaskCount(void) { return TheSimulator().LiveTaskCount(); }

NICAIU_SIM_API void NicaiuSimLogStart(void) { TheSimulator().SetLogCollecting(true); }

NICAIU_SIM_API void NicaiuSimLogStop(void) { TheSimulator().SetLogCollecting(false); }

NICAIU_SIM_API void NicaiuSimLogClear(void) { TheSimulator().ClearLog(); }

NICAIU_SIM_API DAQmxUInt32 NicaiuSimLogCount(void) { return TheSimulator().LogCount(); }

NICAIU_SIM_API DAQmxInt32 NicaiuSimLogRead(DAQmxUInt32 index, NicaiuSimCallRecord* record)
{
    return record && TheSimulator().ReadLog(index, *record) ? 0 : -1;
}

NICAIU_SIM_API DAQmxUInt32 NicaiuSimFormatRecord(const NicaiuSimCallRecord* record, char* buffer,
                                                 DAQmxUInt32 bufferSize)
{
    const std::string text = record ? nicaiu::FormatCallRecord(*record) : std::string();
    if (buffer && bufferSize > 0) {
        const std::size_t length = text.size() < bufferSize - 1 ? text.size() : bufferSize - 1;
        text.copy(buffer, length);
        buffer[length] = '\0';
    }
    return static_cast<DAQmxUInt32>(text.size());
}

} // extern "C"
