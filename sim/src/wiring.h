// The wires of the bench between the lines of the simulated devices, read from a text such as
// "Dev1/port1=Dev1/port0", and the nets of lines that they join into one conductor.
#ifndef NICAIU_WIRING_H
#define NICAIU_WIRING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nicaiu {

// Lines are numbered across devices: device * 24 + port * 8 + line.
struct Wiring {
    // Each wire once, the lower line first, in ascending order.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> wires;
    // Lines wired to ground (stuck low), ascending.
    std::vector<std::uint16_t> grounded;

    bool operator==(const Wiring& other) const { return wires == other.wires && grounded == other.grounded; }
};

// Items separated by commas, applied in order, each LINES=LINES (a wire from each line on the
// left to the line in the same place on the right: "Dev1/port1=Dev1/port0",
// "Dev1/port1/line3:4=Dev1/port0/line4:3"), LINES=low (wired to ground) or LINES=broken (every
// wire and ground that earlier items gave these lines is cut). LINES is one item of a channel
// text: "Dev1/port0", "Dev1/port0/line3", "Dev1/port0/line0:7". Spaces are allowed around the
// parts; an empty text has no wires. On a malformed text returns false and says why in error.
bool ParseWiring(std::string_view text, const std::vector<std::string>& devices, Wiring& wiring, std::string& error);

// The lines that wires join, grouped: lines of one net share a conductor and so one level.
class Nets {
public:
    // Every line a net of its own.
    explicit Nets(std::size_t lineCount = 0);
    Nets(std::size_t lineCount, const Wiring& wiring);

    std::size_t Count() const { return start.size() - 1; }
    // The lines of net n, ascending.
    const std::uint16_t* begin(std::size_t net) const { return lines.data() + start[net]; }
    const std::uint16_t* end(std::size_t net) const { return lines.data() + start[net + 1]; }

private:
    std::vector<std::uint16_t> lines; // grouped by net
    std::vector<std::size_t> start;   // where each net begins in lines, and the end
};

} // namespace nicaiu

#endif // NICAIU_WIRING_H
