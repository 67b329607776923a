// velthost's results as text lines: a command's result, the property table, a train's
// figures, the module's catalogue and a scan's devices.
#ifndef VELTHOST_TEXT_OUTPUT_H
#define VELTHOST_TEXT_OUTPUT_H

#include "results.h"

#include <string>
#include <vector>

// The values a row accepts: "fast, slow", "0 .. 255", "?" or nothing.
std::string AcceptedText(const PropertyRow& row);

// The table as text lines, a heading first; unanswered cells show as ?.
std::vector<std::string> PropertyTableLines(const std::vector<PropertyRow>& rows);

// ", and a 13th cut short after 40.412 ms" for a train whose last pulse a signal cut; empty
// for any other.
std::string CutShortWords(const PulseTrainResult& train);

// A train's figures in words: what ran of the plan (the pulse a signal cut included), then
// the widths and the periods, the late pulses, and a note of the pulses off the plan.
std::vector<std::string> PulseTrainLines(const PulseTrainResult& train);

// The lines of what the command produced; with timing, its duration on a line of its own.
std::vector<std::string> TextResultLines(const CommandResult& result, bool timing);

// The module and interface versions, then a line per device: name and description.
void WriteTextCatalogue(int moduleVersion, int interfaceVersion, const std::vector<CatalogueEntry>& devices);

// A scan's devices: a line each, name, product type and serial number in hexadecimal as NI's
// tools show it.
std::vector<std::string> ScanLines(const std::vector<DaqmxDevice>& devices);

#endif // VELTHOST_TEXT_OUTPUT_H
