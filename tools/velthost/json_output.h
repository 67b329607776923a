// velthost's results as JSON, one object per line: a command's result, the module's
// catalogue, and a scan's devices or why the scan failed.
#ifndef VELTHOST_JSON_OUTPUT_H
#define VELTHOST_JSON_OUTPUT_H

#include "results.h"

#include <string>
#include <vector>

// One line of JSON: {"command", "ok", "code", "text", "hint" when there is one,
// "driverStatus" when a driver call of velthost's own failed, and what the command produced: "name" and "value", or for
// a get of several names "values", a list of
// {"name", "value"} with a null value where the read failed; "state"; "properties";
// "lines"; "pulse" with "state"; for read "port", "levels" (line 0 first) and "number"; for check-wiring "output",
// "input", "verdict" (the whole: "ok", "faults" or "no-loopback"), "wires" (a row per line:
// "line", "verdict", "with", "text", "advice", "followedBy") and "samples" ({"driven",
// "read"} per pattern)}, with "ms" when timed. Empty for a blank or comment line.
std::string JsonResultLine(const CommandResult& result, bool timing);

// {"moduleVersion", "interfaceVersion", "devices": [{"name", "description"}]}.
void WriteJsonCatalogue(int moduleVersion, int interfaceVersion, const std::vector<CatalogueEntry>& devices);

// A scan's devices as one JSON object {"ok": true, "text": "", "devices": [{"name",
// "productType", "serialNumber"}]}, the serial number in hexadecimal as the text lines show it.
std::string JsonScanLine(const std::vector<DaqmxDevice>& devices);

// A failed scan as one JSON object: {"ok": false, "text": why, "devices": []}.
std::string JsonScanFailureLine(const std::string& failure);

#endif // VELTHOST_JSON_OUTPUT_H
