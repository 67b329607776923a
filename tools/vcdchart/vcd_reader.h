// Reads a value change dump (IEEE 1364 VCD) such as the simulated driver writes: the header's
// sections, the declared wires of each scope and every change of the one-bit wires' levels.
#ifndef VCDCHART_VCD_READER_H
#define VCDCHART_VCD_READER_H

#include <cstdint>
#include <istream>
#include <map>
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
    std::string type;               // "wire", "reg" ...
    int width = 0;                  // in bits; 0 when the declaration gives no number
    std::vector<VcdChange> changes; // of a one-bit wire: in file order, the initial level first
};

struct VcdFile {
    std::map<std::string, std::string> sections; // the header's own: "timescale" -> "1 us", "date" ...
    std::vector<VcdSignal> signals;              // every declared variable, in declaration order
    std::uint64_t lastTime = 0;                  // the latest time stamp
};

enum class VcdCheck {
    // What a chart needs. Unknown sections, changes of vectors and reals, and changes of
    // undeclared identifiers are passed over; declarations and the header are taken as
    // they come.
    Lenient,
    // Everything a writer must get right for any waveform viewer to take the file: each
    // header section closed by $end, scopes balanced and well formed, every $var exactly
    // "type width id name" inside a scope and each identifier declared once, time stamps
    // strictly increasing, $dumpvars after a time stamp and closed, and among the changes
    // nothing but time stamps and lower-case levels of declared identifiers.
    Strict,
};

// Reads the whole dump; false with the reason in error (printable, whatever the file holds)
// when it is no VCD, or breaks a rule of the check. Time stamps never go backwards in either.
bool ReadVcd(std::istream& in, VcdFile& file, std::string& error, VcdCheck check = VcdCheck::Lenient);

#endif // VCDCHART_VCD_READER_H
