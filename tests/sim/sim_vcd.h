// The simulator's value change dump read back by vcdchart's reader with its strict check, so
// that a dump a waveform viewer could stumble over fails the tests, and its levels by port.
#ifndef SIM_VCD_H
#define SIM_VCD_H

#include "vcd_reader.h"

#include <string>
#include <vector>

struct SimVcd {
    VcdFile file;
    std::string error; // empty when the file passed the strict check
};

SimVcd ReadSimVcd(const std::string& path);

// Levels of the 8 lines of a port as text, line0 first ("zzzz1000": 0, 1, z or x each, ?
// before a line's first level), at each time stamp where they differ from the one before.
std::vector<std::string> PortHistory(const SimVcd& vcd, const std::string& device, int port);

#endif // SIM_VCD_H
