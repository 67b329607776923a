// velthost's input: a command line split into words and quoted back, numbers read from
// words, texts escaped for one message line, and the program's options and operands.
#ifndef VELTHOST_INPUT_H
#define VELTHOST_INPUT_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SplitLine {
    std::vector<std::string> words;
    // Why the line could not be split; empty when it was well formed.
    std::string error;
};

// Blanks separate words; double quotes keep blanks (and nothing else) inside a word, so
// "" is an empty word; a backslash makes a following quote or backslash literal and is
// kept as it is before any other character, so Windows paths need no doubling. A line
// whose first visible character is # is a comment and has no words.
SplitLine SplitCommandLine(std::string_view line);

// The word as a user would type it: as it is when that splits back to the same word,
// quoted otherwise.
std::string QuoteWord(const std::string& word);

// The words joined by blanks, each quoted as needed.
std::string JoinWords(const std::vector<std::string>& words);

// A whole decimal number, optionally negative, with nothing around it; nothing otherwise.
std::optional<int> ParseInteger(std::string_view text);

// A whole number as written in decimal ("+5", "007", "-12"), or in hexadecimal after 0x
// ("0xFF"); nothing for any other text or beyond 64 bits.
std::optional<long long> ParseDecimalInteger(std::string_view text);
std::optional<long long> ParseHexadecimalInteger(std::string_view text);

// A decimal number in full ("+1.50", "2e3"); nothing otherwise.
std::optional<double> ParseDecimalNumber(std::string_view text);

constexpr std::size_t MessageTextLimit = 120;

// The text escaped for one message line (EscapeText): "\x1b" for each byte below 32, 127
// and above; beyond the limit the first bytes followed by "... (N bytes)".
std::string Printable(std::string_view text, std::size_t limit = MessageTextLimit);

struct Options {
    enum class Action { Run, Help, Version, Scan, CheckSetup, UsageError };
    Action action = Action::Run;
    std::string error; // why the options were refused
    bool json = false;
    bool timing = false;
    bool stopOnError = false;
    bool realTime = false; // the setup check's pulse train at real-time priority
    // MODULE, then DEVICE, then the commands, in the order given.
    std::vector<std::string> operands;
};

// The names of a list such as "Dev1, Dev2": split at commas, blanks around each dropped,
// empty names left out.
std::vector<std::string> SplitNameList(std::string_view list);

// Sorts the arguments into options and operands; everything after "--" is an operand.
Options ParseOptions(int argc, const char* const* argv);

#endif // VELTHOST_INPUT_H
