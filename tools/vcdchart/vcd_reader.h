// Reads a value change dump (IEEE 1364 VCD) such as the simulated driver writes: the
// one-bit wires of each scope and every change of their levels, with its time.
#ifndef VCDCHART_VCD_READER_H
#define VCDCHART_VCD_READER_H

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct VcdChange {
    std::uint64_t time;
    char level; // '0', '1', 'x' or 'z'
};

struct VcdSignal {
    std::string scope; // the enclosing scopes joined by '.'
    std::string name;
    std::string id;
    std::vector<VcdChange> changes; // in file order, the initial level first
};

struct VcdFile {
    std::string timescale;          // as written, e.g. "1 us"
    std::vector<VcdSignal> signals; // one-bit wires, in declaration order
    std::uint64_t lastTime = 0;     // the latest time stamp
};

// Reads the whole dump; false with the reason in error when it is no VCD. Wider vectors
// and unknown sections are passed over.
bool ReadVcd(std::istream& in, VcdFile& file, std::string& error);

#endif // VCDCHART_VCD_READER_H
