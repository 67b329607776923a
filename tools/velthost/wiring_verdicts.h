// The wiring check's reasoning, apart from any device or driver: the patterns it drives on
// the output port, and one verdict per line from what the input port read after each.
#ifndef VELTHOST_WIRING_VERDICTS_H
#define VELTHOST_WIRING_VERDICTS_H

#include <cstdint>
#include <string>
#include <vector>

constexpr int PortLineCount = 8;

// Every line low, every line high, a walking one, then a walking zero.
std::vector<std::uint8_t> WiringPatterns();

// One pattern driven on the output port and what the input port read while it was driven.
struct WiringSample {
    std::uint8_t driven = 0;
    std::uint8_t read = 0;
};

enum class WireVerdict {
    Ok,        // the input reads what its own output line drives
    ReadsHigh, // high whatever is driven: no wire, or a broken one
    StuckLow,  // low whatever is driven
    Crossed,   // reads line k alone, and line k's input reads this line alone: two wires swapped
    Misplaced, // reads line k alone, whose own input does not: line k's wire ends here
    Bridged,   // reads line k alone, and line k is right: this input is joined to line k's
    Shorted,   // low when its own line or another is driven low
    Unclear,   // follows several other lines, or no wiring explains what it read
};

struct WireFinding {
    int line = 0;
    WireVerdict verdict = WireVerdict::Ok;
    std::vector<int> with;       // the other output lines the input follows, ascending
    std::vector<int> followedBy; // the input lines that follow this line's output, ascending
};

// A verdict for each of the eight input lines, line 0 first. Open-drain lines wired together
// read low when any of them is driven low, so each input is taken to read the AND of the
// output lines it is joined to (none: the pull-up holds it high); the walking zero tells which
// those are, and every other sample must agree with that, or the verdict is Unclear. An input
// that reads one other line alone is judged by what that line's own input reads, so that the
// advice undoes the one fault there is and never moves a line that is right.
std::vector<WireFinding> JudgeWiring(const std::vector<WiringSample>& samples);

// "ok", "reads-high", "stuck-low", "crossed", "misplaced", "bridged", "shorted", "unclear":
// the name a script matches.
const char* VerdictName(WireVerdict verdict);

// What the verdict means for this line, in words: "crossed with line 4".
std::string FindingText(const WireFinding& finding);

// What to do about a line that is not ok, naming the pins as printed on the USB-6501
// (P1.n drives, P0.n or the input port's reads); empty for an ok line.
std::string FindingAdvice(const WireFinding& finding, int inputPort);

// The check as a whole: every line ok, some line not, or no input line following anything
// driven (every line reads high, as with no loopback wired at all).
enum class WiringOutcome { AllOk, Faults, NoLoopback };

WiringOutcome JudgeOutcome(const std::vector<WireFinding>& findings);

// "ok", "faults", "no-loopback".
const char* OutcomeName(WiringOutcome outcome);

#endif // VELTHOST_WIRING_VERDICTS_H
