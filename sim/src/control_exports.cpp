// The control interface of nicaiu_sim.h, handed to the one simulator instance.
#include "nicaiu_sim.h"

#include "ascii_text.h"
#include "call_record.h"
#include "device_model.h"
#include "driver_functions.h"
#include "simulator.h"

#include <string>

using nicaiu::TheSimulator;

namespace {

// The levels or states of one port's lines.
DAQmxInt32 PortQuery(const char* device, DAQmxInt32 port, bool states, DAQmxUInt8* out)
{
    if (port < 0 || port >= nicaiu::kPortsPerDevice)
        return nicaiu::status::kPhysicalChannelMissing;
    return TheSimulator().GetLevels(device, port * nicaiu::kLinesPerPort, nicaiu::kLinesPerPort, states, out);
}

} // namespace

extern "C" {

NICAIU_SIM_API void NicaiuSimReset(void) { TheSimulator().Reset(); }

NICAIU_SIM_API DAQmxInt32 NicaiuSimSetFaults(const char* rules, char* message, DAQmxUInt32 messageSize)
{
    // Preset because a null rules ends the && below before SetFaults is called, and this text is
    // then the reason reported.
    std::string error = "no rule text (null)";
    const bool accepted = rules && TheSimulator().SetFaults(rules, error);
    // An accepted text sends an empty message, so the preset reason does not reach the caller on
    // success.
    nicaiu::CopyToBuffer(accepted ? std::string() : error, message, messageSize);
    return accepted ? 0 : -1;
}

NICAIU_SIM_API DAQmxInt32 NicaiuSimSetWires(const char* wires, char* message, DAQmxUInt32 messageSize)
{
    // As for the fault rules: the preset text is the answer to a null wires, for which SetWires is
    // not called.
    std::string error = "no wire text (null)";
    const bool accepted = wires && TheSimulator().SetWires(wires, error);
    nicaiu::CopyToBuffer(accepted ? std::string() : error, message, messageSize);
    return accepted ? 0 : -1;
}

NICAIU_SIM_API DAQmxInt32 NicaiuSimAddFault(DAQmxInt32 function, DAQmxUInt32 callNumber, DAQmxInt32 status)
{
    // The values go in the order function, call number, status. The first and last are both signed
    // integers, so the compiler would not notice them swapped.
    return TheSimulator().AddFault({function, callNumber, status}) ? 0 : -1;
}

NICAIU_SIM_API void NicaiuSimClearFaults(void) { TheSimulator().ClearFaults(); }

NICAIU_SIM_API DAQmxUInt32 NicaiuSimCallCount(DAQmxInt32 function) { return TheSimulator().CallCount(function); }

// Null for a number outside the table; otherwise a string literal, which the caller must not free
// and may keep.
NICAIU_SIM_API const char* NicaiuSimFunctionName(DAQmxInt32 function) { return nicaiu::FunctionName(function); }

// The array must have room for all 24 lines of the device; the 24 in the parameter is not
// enforced, since an array parameter is only a pointer.
NICAIU_SIM_API DAQmxInt32 NicaiuSimGetLineLevels(const char* device, DAQmxUInt8 levels[24])
{
    return TheSimulator().GetLevels(device, 0, nicaiu::kLinesPerDevice, false, levels);
}

NICAIU_SIM_API DAQmxInt32 NicaiuSimGetPortLevels(const char* device, DAQmxInt32 port, DAQmxUInt8 levels[8])
{
    return PortQuery(device, port, false, levels);
}

NICAIU_SIM_API DAQmxInt32 NicaiuSimGetLineStates(const char* device, DAQmxUInt8 states[24])
{
    return TheSimulator().GetLevels(device, 0, nicaiu::kLinesPerDevice, true, states);
}

NICAIU_SIM_API DAQmxInt32 NicaiuSimGetPortStates(const char* device, DAQmxInt32 port, DAQmxUInt8 states[8])
{
    return PortQuery(device, port, true, states);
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
    // The null test has to come first, since record is dereferenced for ReadLog.
    return record && TheSimulator().ReadLog(index, *record) ? 0 : -1;
}

NICAIU_SIM_API DAQmxUInt32 NicaiuSimFormatRecord(const NicaiuSimCallRecord* record, char* buffer,
                                                 DAQmxUInt32 bufferSize)
{
    const std::string text = record ? nicaiu::FormatCallRecord(*record) : std::string();
    nicaiu::CopyToBuffer(text, buffer, bufferSize);
    // The length of the whole text without its terminator, whatever bufferSize is: a result of
    // bufferSize or more means the text did not fit. A null record gives 0.
    return static_cast<DAQmxUInt32>(text.size());
}

} // extern "C"
