#include "wiring_verdicts.h"

#include <algorithm>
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

WireFinding JudgeLine(const std::vector<WiringSample>& samples, int line)
{
    WireFinding finding;
    finding.line = line;
    const bool everHigh =
        std::any_of(samples.begin(), samples.end(), [&](const WiringSample& s) { return Bit(s.read, line); });
    const bool everLow =
        std::any_of(samples.begin(), samples.end(), [&](const WiringSample& s) { return !Bit(s.read, line); });
    if (!everLow) {
        finding.verdict = WireVerdict::ReadsHigh;
        return finding;
    }
    if (!everHigh) {
        finding.verdict = WireVerdict::StuckLow;
        return finding;
    }
    // The output lines joined to this input: those whose lone low (the walking zero) pulls it low.
    std::uint8_t joined = 0;
    for (const WiringSample& sample : samples) {
        const std::uint8_t low = static_cast<std::uint8_t>(~sample.driven);
        const bool oneLow = low != 0 && (low & (low - 1)) == 0;
        if (oneLow && !Bit(sample.read, line))
            joined |= low;
    }
    for (int other = 0; other < PortLineCount; ++other) {
        if (other != line && Bit(joined, other))
            finding.with.push_back(other);
    }
    // Every sample must read the AND of the joined lines, or no wiring explains it.
    const bool explained = joined != 0 && std::all_of(samples.begin(), samples.end(), [&](const WiringSample& s) {
                               return Bit(s.read, line) == ((s.driven & joined) == joined);
                           });
    const bool ownLine = Bit(joined, line);
    if (!explained) {
        finding.verdict = WireVerdict::Unclear;
        finding.with.clear(); // no line explains it
    } else if (ownLine) {
        finding.verdict = finding.with.empty() ? WireVerdict::Ok : WireVerdict::Shorted;
    } else {
        finding.verdict = finding.with.size() == 1 ? WireVerdict::Crossed : WireVerdict::Unclear;
    }
    return finding;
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
    std::vector<WireFinding> findings;
    findings.reserve(PortLineCount);
    for (int line = 0; line < PortLineCount; ++line)
        findings.push_back(JudgeLine(samples, line));
    return findings;
}

const char* VerdictName(WireVerdict verdict) { return WordsOf(verdict).name; }

std::string FindingText(const WireFinding& finding)
{
    std::string words = WordsOf(finding.verdict).text;
    switch (finding.verdict) {
    case WireVerdict::Crossed:
    case WireVerdict::Shorted:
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
    const std::string input = "P" + std::to_string(inputPort) + "." + std::to_string(finding.line);
    const std::string output = "P1." + std::to_string(finding.line);
    std::vector<int> pair{finding.line};
    pair.insert(pair.end(), finding.with.begin(), finding.with.end());
    std::sort(pair.begin(), pair.end());
    switch (finding.verdict) {
    case WireVerdict::Ok:
        return "";
    case WireVerdict::ReadsHigh:
        return "wire " + output + " to " + input + ", or mend that wire: nothing reaches " + input;
    case WireVerdict::StuckLow:
        return "free " + output + " and " + input +
               " from whatever holds them low (a short to GND, or a "
               "connected device that sinks current)";
    case WireVerdict::Crossed:
        return "the wires of " + PinList(pair, 1) + " are swapped: each goes to the other's " + "P" +
               std::to_string(inputPort) + " pin";
    case WireVerdict::Shorted:
        return "separate " + PinList(pair, 1) + ": they touch (a solder bridge or a stray strand)";
    case WireVerdict::Unclear:
        return "check every wire of " + output + " and " + input + " for loose contacts and strays";
    }
    return "";
}

bool NothingWired(const std::vector<WireFinding>& findings)
{
    return std::all_of(findings.begin(), findings.end(),
                       [](const WireFinding& f) { return f.verdict == WireVerdict::ReadsHigh; });
}
