// Reads a value change dump of one-bit wires strictly enough to catch what would trouble a
// waveform viewer: the header, the declarations, and the levels after each time stamp.
#ifndef SIM_VCD_READER_H
#define SIM_VCD_READER_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct VcdVariable {
    std::string type; // "wire"
    int width = 0;
    std::string name; // scope and name: "Dev1.port1_line0"
};

struct VcdFile {
    std::map<std::string, std::string> headerSections; // "date", "version", "timescale" -> text
    std::map<std::string, VcdVariable> variables;      // by identifier, in declaration order below
    std::vector<std::string> names;                    // "Dev1.port0_line0" ... as declared
    struct Step {
        std::uint64_t time;
        std::map<std::string, char> levels; // by name, after the changes at this time
    };
    std::vector<Step> steps; // the first is #0 with the $dumpvars values
    std::string error;       // empty when the file is well formed
};

VcdFile ReadVcd(const std::string& path);

// Levels of the 8 lines of a port as text, line0 first ("zzzz1000": 0, 1, z or x each), at
// each step where they differ from the step before.
std::vector<std::string> PortHistory(const VcdFile& vcd, const std::string& device, int port);

#endif // SIM_VCD_READER_H
