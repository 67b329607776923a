// Call records of the log: filling their fixed-size fields, and the one-line text form that
// NICAIU_SIM_LOG prints and NicaiuSimFormatRecord returns.
#ifndef NICAIU_CALL_RECORD_H
#define NICAIU_CALL_RECORD_H

#include "ascii_text.h"
#include "nicaiu_sim.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace nicaiu {

// Copies text, cut to the array and terminated.
template <std::size_t N>
void CopyText(char (&field)[N], std::string_view text)
{
    CopyToBuffer(text, field, N);
}

// For example
// DAQmxWriteDigitalLines(task=1, numSampsPerChan=1, autoStart=1, timeout=10, dataLayout=0,
// writeArray={1,0,1,0,0,1,0,1}) -> 0
std::string FormatCallRecord(const NicaiuSimCallRecord& record);

} // namespace nicaiu

#endif // NICAIU_CALL_RECORD_H
