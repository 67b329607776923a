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
};

TEST(WiringVerdicts, EachFaultOfTheBenchIsNamedOnItsLines)
{
    const BenchCase cases[] = {
        {"good loopback", FakeBench().Loopback(), "ok ok ok ok ok ok ok ok"},
        {"nothing wired", FakeBench(),
         "reads-high reads-high reads-high reads-high reads-high reads-high reads-high "
         "reads-high"},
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
    };
    for (const BenchCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<WireFinding> findings = JudgeWiring(Drive(c.bench));
        EXPECT_EQ(Summary(findings), c.verdicts);
        EXPECT_EQ(NothingWired(findings), std::string(c.what) == "nothing wired");
    }
}

TEST(WiringVerdicts, ReadingsNoWiringExplainsAreUnclear)
{
    // Line 6 flickers: high on every other read, whatever is driven.
    std::vector<WiringSample> samples = Drive(FakeBench().Loopback());
    for (std::size_t i = 0; i < samples.size(); i += 2)
        samples[i].read = static_cast<std::uint8_t>(samples[i].read ^ 0x40u);
    const std::vector<WireFinding> findings = JudgeWiring(samples);
    EXPECT_EQ(Summary(findings), "ok ok ok ok ok ok unclear ok");
}

TEST(WiringVerdicts, WordsAndAdviceNameTheLinesAndPins)
{
    struct WordsCase {
        WireFinding finding;
        const char* text;
        const char* advice;
    };
    const WordsCase cases[] = {
        {{2, WireVerdict::Ok, {}}, "ok", ""},
        {{2, WireVerdict::ReadsHigh, {}},
         "reads high whatever is driven (wire open or missing)",
         "wire P1.2 to P0.2, or mend that wire: nothing reaches P0.2"},
        {{3, WireVerdict::Crossed, {4}},
         "crossed with line 4",
         "the wires of P1.3 and P1.4 are swapped: each goes to the other's P0 pin"},
        {{6, WireVerdict::Shorted, {1, 5}},
         "shorted with lines 1 and 5",
         "separate P1.1, P1.5 and P1.6: they touch (a solder bridge or a stray strand)"},
        {{2, WireVerdict::Unclear, {3, 4}},
         "follows lines 3 and 4, not line 2",
         "check every wire of P1.2 and P0.2 for loose contacts and strays"},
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
