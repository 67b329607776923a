// The wiring check's verdicts in the process: a fake bench of open-drain lines, with the wires
// and faults of each case, answers every pattern the check drives, and the verdict of each
// line must name the fault.
#include "wiring_verdicts.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

// Lines 0-7 are the outputs (port 1), 8-15 the inputs. Lines joined by wires share one
// conductor, which reads low when any output on it is driven low or it is grounded, and high
// through the pull-ups otherwise.
class FakeBench {
public:
    FakeBench() { std::iota(std::begin(parent), std::end(parent), 0); }

    FakeBench& Wire(int from, int to)
    {
        parent[Root(from)] = Root(to);
        return *this;
    }
    // Output n to input n for every n but those listed.
    FakeBench& Loopback(std::vector<int> except = {})
    {
        for (int line = 0; line < 8; ++line) {
            if (std::find(except.begin(), except.end(), line) == except.end())
                Wire(line, 8 + line);
        }
        return *this;
    }
    FakeBench& Ground(int line)
    {
        grounded.push_back(line);
        return *this;
    }

    std::uint8_t Read(std::uint8_t driven) const
    {
        std::uint8_t levels = 0;
        for (int input = 0; input < 8; ++input) {
            bool high = true;
            for (int line = 0; line < 16; ++line) {
                if (Root(line) != Root(8 + input))
                    continue;
                const bool drivenLow = line < 8 && ((driven >> line) & 1u) == 0;
                const bool toGround = std::find(grounded.begin(), grounded.end(), line) != grounded.end();
                high = high && !drivenLow && !toGround;
            }
            levels = static_cast<std::uint8_t>(levels | (high ? 1u << input : 0u));
        }
        return levels;
    }

private:
    int Root(int line) const { return parent[line] == line ? line : Root(parent[line]); }

    int parent[16];
    std::vector<int> grounded;
};

std::vector<WiringSample> Drive(const FakeBench& bench)
{
    std::vector<WiringSample> samples;
    for (const std::uint8_t pattern : WiringPatterns())
        samples.push_back({pattern, bench.Read(pattern)});
    return samples;
}

// "ok" or "crossed:4" per line, blank-separated.
std::string Summary(const std::vector<WireFinding>& findings)
{
    std::string text;
    for (const WireFinding& finding : findings) {
        text += (text.empty() ? "" : " ") + std::string(VerdictName(finding.verdict));
        for (std::size_t i = 0; i < finding.with.size(); ++i)
            text += (i == 0 ? ":" : ",") + std::to_string(finding.with[i]);
    }
    return text;
}

struct BenchCase {
    const char* what;
    FakeBench bench;
    const char* verdicts;
    WiringOutcome outcome = WiringOutcome::Faults;
};

// The output line of each line the verdicts call ok: no advice may touch its wire.
void ExpectRightLinesLeftAlone(const std::vector<WireFinding>& findings)
{
    for (const WireFinding& right : findings) {
        if (right.verdict != WireVerdict::Ok)
            continue;
        const std::string wire = "P1." + std::to_string(right.line);
        for (const WireFinding& finding : findings) {
            const std::string advice = FindingAdvice(finding, 0);
            EXPECT_EQ(advice.find("the wire from " + wire), std::string::npos) << advice;
            EXPECT_EQ(advice.find("wires of " + wire), std::string::npos) << advice;
            EXPECT_EQ(advice.find(wire + " are swapped"), std::string::npos) << advice;
        }
    }
}

TEST(WiringVerdicts, EachFaultOfTheBenchIsNamedOnItsLines)
{
    const BenchCase cases[] = {
        {"good loopback", FakeBench().Loopback(), "ok ok ok ok ok ok ok ok", WiringOutcome::AllOk},
        {"nothing wired", FakeBench(),
         "reads-high reads-high reads-high reads-high reads-high reads-high reads-high reads-high",
         WiringOutcome::NoLoopback},
        {"wire 2 broken", FakeBench().Loopback({2}), "ok ok reads-high ok ok ok ok ok"},
        {"input 7 grounded", FakeBench().Loopback().Ground(15), "ok ok ok ok ok ok ok stuck-low"},
        {"output 0 grounded", FakeBench().Loopback().Ground(0), "stuck-low ok ok ok ok ok ok ok"},
        {"3 and 4 crossed", FakeBench().Loopback({3, 4}).Wire(3, 12).Wire(4, 11),
         "ok ok ok crossed:4 crossed:3 ok ok ok"},
        {"outputs 5 and 6 touch", FakeBench().Loopback().Wire(5, 6), "ok ok ok ok ok shorted:6 shorted:5 ok"},
        {"inputs 1, 2 and 3 bridged", FakeBench().Loopback().Wire(9, 10).Wire(10, 11),
         "ok shorted:2,3 shorted:1,3 shorted:1,2 ok ok ok ok"},
        // Input 2 hangs on outputs 3 and 4, which are shorted, and its own wire is missing.
        {"input on two other lines", FakeBench().Loopback({2}).Wire(10, 3).Wire(3, 4),
         "ok ok unclear:3,4 shorted:4 shorted:3 ok ok ok"},
        // Each output n wired to input n + 1, output 7 to input 0: eight wires to move, no swaps.
        {"rotation",
         FakeBench().Wire(0, 9).Wire(1, 10).Wire(2, 11).Wire(3, 12).Wire(4, 13).Wire(5, 14).Wire(6, 15).Wire(7, 8),
         "misplaced:7 misplaced:0 misplaced:1 misplaced:2 misplaced:3 misplaced:4 misplaced:5 misplaced:6"},
        {"three-cycle", FakeBench().Loopback({0, 1, 2}).Wire(0, 9).Wire(1, 10).Wire(2, 8),
         "misplaced:2 misplaced:0 misplaced:1 ok ok ok ok ok"},
        // Output 0's wire ends on input 1, output 1 has none.
        {"one wire on the wrong input", FakeBench().Loopback({0, 1}).Wire(0, 9),
         "reads-high misplaced:0 ok ok ok ok ok ok"},
        {"inputs 3 and 4 bridged, wire 3 broken", FakeBench().Loopback({3}).Wire(11, 12),
         "ok ok ok bridged:4 ok ok ok ok"},
        // Output 3 wired to inputs 3 and 4, output 4 to nothing.
        {"one output on two inputs", FakeBench().Loopback({4}).Wire(3, 12), "ok ok ok ok bridged:3 ok ok ok"},
    };
    for (const BenchCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<WireFinding> findings = JudgeWiring(Drive(c.bench));
        EXPECT_EQ(Summary(findings), c.verdicts);
        EXPECT_EQ(JudgeOutcome(findings), c.outcome);
        ExpectRightLinesLeftAlone(findings);
    }
}

TEST(WiringVerdicts, EachOutputLineKnowsTheInputsThatFollowIt)
{
    const std::vector<WireFinding> findings = JudgeWiring(Drive(FakeBench().Loopback({0, 1}).Wire(0, 9).Wire(9, 10)));
    const std::vector<std::vector<int>> followedBy{{1, 2}, {}, {1, 2}, {3}, {4}, {5}, {6}, {7}};
    for (const WireFinding& finding : findings)
        EXPECT_EQ(finding.followedBy, followedBy[static_cast<std::size_t>(finding.line)]) << finding.line;
}

TEST(WiringVerdicts, ReadingsNoWiringExplainsAreUnclear)
{
    // Line 6 flickers: high on every other read, whatever is driven.
    std::vector<WiringSample> samples = Drive(FakeBench().Loopback());
    for (std::size_t i = 0; i < samples.size(); i += 2)
        samples[i].read = static_cast<std::uint8_t>(samples[i].read ^ 0x40u);
    EXPECT_EQ(Summary(JudgeWiring(samples)), "ok ok ok ok ok ok unclear ok");

    // Input 2 reads output 6 alone, but what input 6 reads tells nothing: unclear, with line 6.
    samples = Drive(FakeBench().Loopback({2}).Wire(6, 10));
    for (std::size_t i = 0; i < samples.size(); i += 2)
        samples[i].read = static_cast<std::uint8_t>(samples[i].read ^ 0x40u);
    EXPECT_EQ(Summary(JudgeWiring(samples)), "ok ok unclear:6 ok ok ok unclear ok");
}

TEST(WiringVerdicts, WordsAndAdviceNameTheLinesAndPins)
{
    struct WordsCase {
        WireFinding finding;
        const char* text;
        const char* advice;
    };
    const WordsCase cases[] = {
        {{2, WireVerdict::Ok, {}, {2}}, "ok", ""},
        {{2, WireVerdict::ReadsHigh, {}, {}},
         "reads high whatever is driven (wire open or missing)",
         "wire P1.2 to P0.2, or mend that wire: nothing reaches P0.2"},
        {{3, WireVerdict::Crossed, {4}, {4}},
         "crossed with line 4",
         "the wires of P1.3 and P1.4 are swapped: each goes to the other's P0 pin"},
        {{6, WireVerdict::Shorted, {1, 5}, {1, 5, 6}},
         "shorted with lines 1 and 5",
         "separate P1.1, P1.5 and P1.6: they touch (a solder bridge or a stray strand)"},
        {{2, WireVerdict::Unclear, {3, 4}, {}},
         "follows lines 3 and 4, not line 2",
         "check every wire of P1.2 and P0.2 for loose contacts and strays"},
        // The wire of output 0 is on input 1, whose advice moves it back: line 0 says the same.
        {{0, WireVerdict::ReadsHigh, {}, {1}},
         "reads high whatever is driven (its wire ends on line 1)",
         "the wire from P1.0 ends on P0.1: move it to P0.0"},
        {{1, WireVerdict::Misplaced, {7}, {2}},
         "has the wire of line 7",
         "the wire from P1.7 ends on P0.1: move it to P0.7"},
        {{1, WireVerdict::Misplaced, {0}, {}},
         "has the wire of line 0, and no input follows its own",
         "the wire from P1.0 ends on P0.1: move it to P0.0; then wire P1.1 to P0.1: no input follows P1.1"},
        {{3, WireVerdict::Bridged, {4}, {}},
         "joined to line 4, and no input follows its own",
         "P0.3 is joined to P0.4 (or to P1.4): remove that bridge, and leave line 4 as it is; then wire P1.3 to "
         "P0.3: no input follows P1.3"},
        {{5, WireVerdict::Bridged, {2}, {5}},
         "joined to line 2",
         "P0.5 is joined to P0.2 (or to P1.2): remove that bridge, and leave line 2 as it is"},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindingText(c.finding), c.text);
        EXPECT_EQ(FindingAdvice(c.finding, 0), c.advice);
    }
}

TEST(WiringVerdicts, PatternsAreAllLowAllHighAWalkingOneAndAWalkingZero)
{
    const std::vector<std::uint8_t> expected{0x00, 0xFF, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40,
                                             0x80, 0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F};
    EXPECT_EQ(WiringPatterns(), expected);
}

} // namespace
