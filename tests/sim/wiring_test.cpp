// The wiring text alone: the wires and grounds each text gives, in order of its items, and
// the reason for each malformed text; and the nets those wires make.
#include "wiring.h"

#include <gtest/gtest.h>

namespace nicaiu {
namespace {

// The order sets the numbering: with 24 lines to a device, Dev1 has 0 to 23 and Dev2 24 to 47.
const std::vector<std::string> kDevices = {"Dev1", "Dev2"};

using Wires = std::vector<std::pair<std::uint16_t, std::uint16_t>>;
using Lines = std::vector<std::uint16_t>;

// Lines as numbered across devices: Dev1 port0 is 0..7, port1 8..15, Dev2 port0 24..31.
Wires Loopback()
{
    // The lower line comes first in each pair, even where the text names port1 on the left.
    Wires wires;
    for (std::uint16_t line = 0; line < 8; ++line)
        wires.emplace_back(line, static_cast<std::uint16_t>(8 + line));
    return wires;
}

TEST(Wiring, EachItemAddsOrCutsWiresInTurn)
{
    // Ranges pair up in the direction written: line3:4=line4:3 joins port1 line3 (11) to port0
    // line4 (4), and port1 line4 (12) to port0 line3 (3). The result is sorted, so {3, 12}
    // precedes {4, 11}. A wire named twice, in either direction, appears once, and broken removes
    // wires and grounds alike.
    const struct {
        const char* text;
        Wires wires;
        Lines grounded;
    } cases[] = {
        {"", {}, {}},
        {" \t", {}, {}},
        {"Dev1/port1=Dev1/port0", Loopback(), {}},
        {" dev1/PORT1/line0:7 = Dev1/port0 ,Dev1/port1=Dev1/port0", Loopback(), {}},
        {"Dev1/port1/line3:4=Dev1/port0/line4:3", {{3, 12}, {4, 11}}, {}},
        {"Dev1/port0/line0=Dev2/port0/line0", {{0, 24}}, {}},
        {"Dev1/port0/line5=LOW,Dev1/port0/line5:6=low", {}, {5, 6}},
        {"Dev1/port1=Dev1/port0,Dev1/port0/line1:7=broken", {{0, 8}}, {}},
        {"Dev1/port0/line2=low,Dev1/port0/line2=Dev1/port0/line3,Dev1/port0=broken", {}, {}},
        {"Dev1/port0/line3=Dev1/port0/line4,Dev1/port0/line4=Dev1/port0/line3", {{3, 4}}, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        Wiring wiring;
        std::string error;
        ASSERT_TRUE(ParseWiring(test.text, kDevices, wiring, error)) << error;
        // Whole lists are compared, so the order and the lack of duplicates count as well as the
        // content.
        EXPECT_EQ(wiring.wires, test.wires);
        EXPECT_EQ(wiring.grounded, test.grounded);
    }
}

TEST(Wiring, AMalformedTextSaysWhyAndLeavesTheWiringAlone)
{
    // Each reason is a part of the full message, so some cases check only the piece that matters.
    // Items count from 1, and a trailing comma makes an empty second item.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"Dev1/port1", "wire 1 \"Dev1/port1\": expected LINES=LINES, LINES=low or LINES=broken"},
        {"Dev1/port1=Dev1/port0=Dev1/port2", "expected LINES=LINES"},
        {"Dev1/port1=Dev1/port0,", "wire 2 \"\": expected LINES=LINES"},
        {"Dev3/port1=Dev1/port0", "wire 1 \"Dev3/port1=Dev1/port0\": \"Dev3/port1\" names no device present"},
        {"Dev1/port3=low", "\"Dev1/port3\" names no line (DEVICE/portP, DEVICE/portP/lineL or DEVICE/portP/lineA:B"},
        {"Dev1/port1/line8=low", "names no line"},
        {"Dev1/port1,Dev1/port2=low", "expected LINES=LINES"},
        {"=low", "\"\" names no line"},
        {"Dev1/port1=high", "\"high\" names no device present"},
        {"Dev1/port1=Dev1/port0/line0", "wire 1 \"Dev1/port1=Dev1/port0/line0\": the two sides name 8 and 1 lines; a "
                                        "wire joins one line on each side"},
        {"Dev1/port1/line2=dev1/port1/line2", "a wire joins two different lines, not a line with itself"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        Wiring wiring;
        // A mark put in before the parse; a failed text must neither clear it nor add to it.
        wiring.grounded = {1};
        std::string error;
        EXPECT_FALSE(ParseWiring(test.text, kDevices, wiring, error));
        EXPECT_NE(error.find(test.why), std::string::npos) << error;
        EXPECT_EQ(wiring.grounded, Lines{1});
    }
}

TEST(Wiring, NetsGatherEveryLineThatWiresJoin)
{
    // 0, 8 and 9 are joined only through 8, so they test that nets follow chains of wires and not
    // just single ones.
    Wiring wiring;
    // The last wire reaches past the 48 lines: a wire to no line joins nothing.
    wiring.wires = {{0, 8}, {8, 9}, {3, 47}, {5, 48}};
    const Nets nets(48, wiring);
    std::vector<Lines> found;
    for (std::size_t net = 0; net < nets.Count(); ++net)
        found.emplace_back(nets.begin(net), nets.end(net));
    // Each wire that joins two separate nets lowers the count by one. Three of the four do so,
    // which leaves 45.
    EXPECT_EQ(found.size(), 48u - 3u);
    EXPECT_EQ(found[0], (Lines{0, 8, 9}));
    EXPECT_EQ(found[3], (Lines{3, 47}));
    // The count of nets alone would not show a line missing from its net, so the sizes are added
    // up too.
    std::size_t lines = 0;
    for (const auto& net : found)
        lines += net.size();
    EXPECT_EQ(lines, 48u) << "every line in exactly one net";
}

} // namespace
} // namespace nicaiu
