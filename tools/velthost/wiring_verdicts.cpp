#include "wiring_verdicts.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

namespace {

struct VerdictWords {
    WireVerdict verdict;
    const char* name;
    const char* text; // before the lines named in "with", when there are any
};

// clang-format off
constexpr VerdictWords Words[] = {
    {WireVerdict::Ok,        "ok",         "ok"},
    {WireVerdict::ReadsHigh, "reads-high", "reads high whatever is driven (wire open or missing)"},
    {WireVerdict::StuckLow,  "stuck-low",  "stuck low (reads low whatever is driven)"},
    {WireVerdict::Crossed,   "crossed",    "crossed with"},
    {WireVerdict::Misplaced, "misplaced",  "has the wire of"},
    {WireVerdict::Bridged,   "bridged",    "joined to"},
    {WireVerdict::Shorted,   "shorted",    "shorted with"},
    {WireVerdict::Unclear,   "unclear",    "follows"},
};
// clang-format on

const VerdictWords& WordsOf(WireVerdict verdict)
{
    for (const VerdictWords& words : Words) {
        if (words.verdict == verdict)
            return words;
    }
    return Words[std::size(Words) - 1];
}

bool Bit(std::uint8_t bits, int line) { return ((bits >> line) & 1u) != 0; }

// "line 4", "lines 3 and 4", "lines 1, 3 and 4".
std::string LineList(const std::vector<int>& lines)
{
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += i + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    return text;
}

// "P1.3 and P1.4" for the output lines given.
std::string PinList(const std::vector<int>& lines, int port)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += i + 1 == lines.size() ? " and " : ", ";
        text += "P" + std::to_string(port) + "." + std::to_string(lines[i]);
    }
    return text;
}

// What one input line read, taken alone.
enum class Reads {
    High,        // high in every sample
    Low,         // low in every sample
    Follows,     // the AND of the output lines in "joined", in every sample
    Unexplained, // no set of output lines explains it
};

struct LineReading {
    Reads reads = Reads::Unexplained;
    std::uint8_t joined = 0;
};

using Readings = std::array<LineReading, PortLineCount>;

LineReading ReadLine(const std::vector<WiringSample>& samples, int line)
{
    const bool everHigh =
        std::any_of(samples.begin(), samples.end(), [&](const WiringSample& s) { return Bit(s.read, line); });
    const bool everLow =
        std::any_of(samples.begin(), samples.end(), [&](const WiringSample& s) { return !Bit(s.read, line); });
    if (!everLow)
        return {Reads::High, 0};
    if (!everHigh)
        return {Reads::Low, 0};
    // The output lines joined to this input: those whose lone low (the walking zero) pulls it low.
    std::uint8_t joined = 0;
    for (const WiringSample& sample : samples) {
        const std::uint8_t low = static_cast<std::uint8_t>(~sample.driven);
        const bool oneLow = low != 0 && (low & (low - 1)) == 0;
        if (oneLow && !Bit(sample.read, line))
            joined |= low;
    }
    // Every sample must read the AND of the joined lines, or no wiring explains it.
    const bool explained = joined != 0 && std::all_of(samples.begin(), samples.end(), [&](const WiringSample& s) {
                               return Bit(s.read, line) == ((s.driven & joined) == joined);
                           });
    return explained ? LineReading{Reads::Follows, joined} : LineReading{};
}

std::vector<int> LinesOf(std::uint8_t bits, int except)
{
    std::vector<int> lines;
    for (int line = 0; line < PortLineCount; ++line) {
        if (line != except && Bit(bits, line))
            lines.push_back(line);
    }
    return lines;
}

// An input that reads another line k alone: what line k's own input reads tells the fault.
WireVerdict JudgeOneOther(const LineReading& other, int line, int k)
{
    if (other.reads == Reads::Follows && other.joined == (1u << line))
        return WireVerdict::Crossed; // each reads the other alone: the two wires are swapped
    if (other.reads == Reads::Follows && other.joined == (1u << k))
        return WireVerdict::Bridged; // line k is right: this input is joined to it
    if (other.reads == Reads::Unexplained || (other.reads == Reads::Follows && Bit(other.joined, k)))
        return WireVerdict::Unclear;
    return WireVerdict::Misplaced; // line k's input misses its wire, which ends here
}

WireFinding JudgeLine(const Readings& readings, int line)
{
    WireFinding finding;
    finding.line = line;
    const LineReading& reading = readings[static_cast<std::size_t>(line)];
    switch (reading.reads) {
    case Reads::High:
        finding.verdict = WireVerdict::ReadsHigh;
        return finding;
    case Reads::Low:
        finding.verdict = WireVerdict::StuckLow;
        return finding;
    case Reads::Unexplained:
        finding.verdict = WireVerdict::Unclear; // no line explains it
        return finding;
    case Reads::Follows:
        break;
    }
    finding.with = LinesOf(reading.joined, line);
    if (Bit(reading.joined, line))
        finding.verdict = finding.with.empty() ? WireVerdict::Ok : WireVerdict::Shorted;
    else if (finding.with.size() > 1)
        finding.verdict = WireVerdict::Unclear;
    else
        finding.verdict = JudgeOneOther(readings[static_cast<std::size_t>(finding.with[0])], line, finding.with[0]);
    return finding;
}

// An input taken by another line's wire, while no input follows its own output line: that
// line needs a wire of its own once the other is dealt with.
bool Unfollowed(const WireFinding& finding)
{
    return finding.followedBy.empty() &&
           (finding.verdict == WireVerdict::Misplaced || finding.verdict == WireVerdict::Bridged);
}

} // namespace

std::vector<std::uint8_t> WiringPatterns()
{
    std::vector<std::uint8_t> patterns{0x00, 0xFF};
    for (int line = 0; line < PortLineCount; ++line)
        patterns.push_back(static_cast<std::uint8_t>(1u << line));
    for (int line = 0; line < PortLineCount; ++line)
        patterns.push_back(static_cast<std::uint8_t>(~(1u << line)));
    return patterns;
}

std::vector<WireFinding> JudgeWiring(const std::vector<WiringSample>& samples)
{
    Readings readings;
    for (int line = 0; line < PortLineCount; ++line)
        readings[static_cast<std::size_t>(line)] = ReadLine(samples, line);
    std::vector<WireFinding> findings;
    findings.reserve(PortLineCount);
    for (int line = 0; line < PortLineCount; ++line) {
        findings.push_back(JudgeLine(readings, line));
        for (int input = 0; input < PortLineCount; ++input) {
            const LineReading& reading = readings[static_cast<std::size_t>(input)];
            if (reading.reads == Reads::Follows && Bit(reading.joined, line))
                findings.back().followedBy.push_back(input);
        }
    }
    return findings;
}

const char* VerdictName(WireVerdict verdict) { return WordsOf(verdict).name; }

std::string FindingText(const WireFinding& finding)
{
    std::string words = WordsOf(finding.verdict).text;
    switch (finding.verdict) {
    case WireVerdict::ReadsHigh:
        if (finding.followedBy.empty())
            return words;
        return "reads high whatever is driven (its wire ends on " + LineList(finding.followedBy) + ")";
    case WireVerdict::Crossed:
    case WireVerdict::Shorted:
        return words + " " + LineList(finding.with);
    case WireVerdict::Misplaced:
    case WireVerdict::Bridged:
        if (Unfollowed(finding))
            return words + " " + LineList(finding.with) + ", and no input follows its own";
        return words + " " + LineList(finding.with);
    case WireVerdict::Unclear:
        if (finding.with.empty())
            return "reads levels no wiring explains (a loose contact, or something else driving it?)";
        return words + " " + LineList(finding.with) + ", not line " + std::to_string(finding.line);
    default:
        return words;
    }
}

std::string FindingAdvice(const WireFinding& finding, int inputPort)
{
    const std::string port = "P" + std::to_string(inputPort);
    const std::string input = port + "." + std::to_string(finding.line);
    const std::string output = "P1." + std::to_string(finding.line);
    std::vector<int> pair{finding.line};
    pair.insert(pair.end(), finding.with.begin(), finding.with.end());
    std::sort(pair.begin(), pair.end());
    const std::string other = finding.with.empty() ? "" : std::to_string(finding.with[0]);
    // An output line no input follows, beside another fault on its input: wired once that is undone.
    const std::string ownWire =
        Unfollowed(finding) ? "; then wire " + output + " to " + input + ": no input follows " + output : "";
    switch (finding.verdict) {
    case WireVerdict::Ok:
        return "";
    case WireVerdict::ReadsHigh:
        // The wire is there, on another input, whose advice moves it here: the same words, one fix.
        if (!finding.followedBy.empty())
            return "the wire from " + output + " ends on " + PinList(finding.followedBy, inputPort) + ": move it to " +
                   input;
        return "wire " + output + " to " + input + ", or mend that wire: nothing reaches " + input;
    case WireVerdict::StuckLow:
        return "free " + output + " and " + input +
               " from whatever holds them low (a short to GND, or a "
               "connected device that sinks current)";
    case WireVerdict::Crossed:
        return "the wires of " + PinList(pair, 1) + " are swapped: each goes to the other's " + port + " pin";
    case WireVerdict::Misplaced:
        return "the wire from P1." + other + " ends on " + input + ": move it to " + port + "." + other + ownWire;
    case WireVerdict::Bridged:
        return input + " is joined to " + port + "." + other + " (or to P1." + other +
               "): remove that bridge, and leave line " + other + " as it is" + ownWire;
    case WireVerdict::Shorted:
        return "separate " + PinList(pair, 1) + ": they touch (a solder bridge or a stray strand)";
    case WireVerdict::Unclear:
        return "check every wire of " + output + " and " + input + " for loose contacts and strays";
    }
    return "";
}

WiringOutcome JudgeOutcome(const std::vector<WireFinding>& findings)
{
    const auto all = [&](WireVerdict verdict) {
        return std::all_of(findings.begin(), findings.end(),
                           [&](const WireFinding& f) { return f.verdict == verdict; });
    };
    if (all(WireVerdict::Ok))
        return WiringOutcome::AllOk;
    return all(WireVerdict::ReadsHigh) ? WiringOutcome::NoLoopback : WiringOutcome::Faults;
}

const char* OutcomeName(WiringOutcome outcome)
{
    constexpr const char* Names[] = {"ok", "faults", "no-loopback"}; // in the order of WiringOutcome
    return Names[static_cast<std::size_t>(outcome)];
}
