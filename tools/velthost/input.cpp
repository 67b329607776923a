/*
 * Converts between typed text and the values the program works with, in both directions.
 * SplitCommandLine and QuoteWord are a pair: what one quotes the other must split back to the same
 * word, so a change to the quoting rules has to be made in both. The number parsers accept a text
 * only if all of it is consumed, and return nothing rather than a partial value. ParseOptions
 * reads the arguments once and then checks the combinations, leaving any refusal in the returned
 * Options instead of printing it.
 */
#include "input.h"

#include "escape_text.h"

#include <charconv>
#include <cstring>
#include <optional>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

SplitLine SplitCommandLine(std::string_view line)
{
    SplitLine result;
    const std::size_t first = line.find_first_not_of(" \t\r\n");
    // Only a # that opens the line makes it a comment; later in the line it is an ordinary
    // character.
    if (first == std::string_view::npos || line[first] == '#')
        return result;

    std::string word;
    bool inWord = false; // distinguishes an empty quoted word from no word at all
    bool quoted = false;
    for (std::size_t i = first; i < line.size(); ++i) {
        const char c = line[i];
        // Escapes work inside and outside quotes. In C:\lab\x.dll no backslash stands before a
        // quote or another backslash, so each is kept. The size test lets a backslash at the very
        // end of the line through as itself.
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            word += line[++i];
            inWord = true;
        } else if (c == '"') {
            // A quote switches the mode without ending the word, so a"b c"d is the single word ab
            // cd.
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && IsBlank(c)) {
            if (inWord)
                result.words.push_back(std::move(word));
            // The string was moved from and its content is unspecified, so it has to be cleared
            // before the next word is collected.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        // The words found so far are dropped, so a caller cannot run the first half of a line
        // whose quoting is broken.
        result.words.clear();
        result.error = "missing closing quote";
        return result;
    }
    if (inWord)
        result.words.push_back(std::move(word));
    return result;
}

std::string QuoteWord(const std::string& word)
{
    // An empty word would vanish without quotes, and a leading # would turn the line into a
    // comment if the word came first.
    bool plain = !word.empty() && word[0] != '#';
    for (const char c : word) {
        if (IsBlank(c) || c == '"' || c == '\\')
            plain = false;
    }
    if (plain)
        return word;
    std::string quoted = "\"";
    for (const char c : word) {
        // Inside the quotes both special characters get a backslash: a\b becomes "a\\b", which
        // splits back to a\b.
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string JoinWords(const std::vector<std::string>& words)
{
    std::string joined;
    for (const std::string& word : words) {
        // An empty result reliably means the first word, because QuoteWord turns even an empty
        // word into two quotes.
        if (!joined.empty())
            joined += ' ';
        joined += QuoteWord(word);
    }
    return joined;
}

std::optional<int> ParseInteger(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12x" yields 12 with the
    // pointer short of the end and is refused here. A value beyond int is refused through ec.
    if (text.empty() || result.ec != std::errc{} || result.ptr != end)
        return std::nullopt;
    return value;
}

namespace {

// The text without one leading sign, and whether that sign was a minus. from_chars takes
// no '+', and its hexadecimal form no "0x" and no sign at all.
std::string_view Unsigned(std::string_view text, bool& negative)
{
    negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        text.remove_prefix(1);
    return text;
}

// The format is whatever from_chars takes after the value: a base for integers, a chars_format for
// doubles. The caller has already removed the sign.
template <typename T, typename... Format>
std::optional<T> ParseWhole(std::string_view text, Format... format)
{
    T value{};
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value, format...);
    // A second sign ("+-5") is no number.
    if (text.empty() || text[0] == '-' || text[0] == '+' || result.ec != std::errc{} || result.ptr != end)
        return std::nullopt;
    return value;
}

std::optional<long long> Signed(std::optional<long long> magnitude, bool negative)
{
    if (!magnitude)
        return std::nullopt;
    // ParseWhole refuses a signed text, so the magnitude is never negative and negating it cannot
    // overflow.
    return negative ? -*magnitude : *magnitude;
}

} // namespace

std::optional<long long> ParseDecimalInteger(std::string_view text)
{
    bool negative = false;
    const std::string_view digits = Unsigned(text, negative);
    return Signed(ParseWhole<long long>(digits, 10), negative);
}

std::optional<long long> ParseHexadecimalInteger(std::string_view text)
{
    bool negative = false;
    std::string_view digits = Unsigned(text, negative);
    // The sign stands before the prefix, so "-0xFF" gives -255. At least one digit must follow 0x,
    // hence the minimum of three characters.
    if (digits.size() < 3 || digits[0] != '0' || (digits[1] != 'x' && digits[1] != 'X'))
        return std::nullopt;
    digits.remove_prefix(2);
    return Signed(ParseWhole<long long>(digits, 16), negative);
}

std::optional<double> ParseDecimalNumber(std::string_view text)
{
    bool negative = false;
    const std::string_view digits = Unsigned(text, negative);
    const std::optional<double> magnitude = ParseWhole<double>(digits, std::chars_format::general);
    if (!magnitude)
        return std::nullopt;
    return negative ? -*magnitude : *magnitude;
}

std::string Printable(std::string_view text, std::size_t limit) { return EscapeText(text, limit); }

Options ParseOptions(int argc, const char* const* argv)
{
    Options options;
    bool optionsEnded = false;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        // A lone "-" and anything not starting with '-' is an operand; no command does.
        if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
            options.operands.emplace_back(argument);
        } else if (std::strcmp(argument, "--") == 0) {
            // The flag is tested first in the chain, so a second "--" is taken as an operand.
            optionsEnded = true;
        } else if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
            // Reading goes on after an action, so when several are given the last one counts:
            // --help --scan scans.
            options.action = Options::Action::Help;
        } else if (std::strcmp(argument, "--version") == 0) {
            options.action = Options::Action::Version;
        } else if (std::strcmp(argument, "--scan") == 0) {
            options.action = Options::Action::Scan;
        } else if (std::strcmp(argument, "--check-setup") == 0) {
            options.action = Options::Action::CheckSetup;
        } else if (std::strcmp(argument, "--real-time") == 0) {
            options.realTime = true;
        } else if (std::strcmp(argument, "--json") == 0) {
            options.json = true;
        } else if (std::strcmp(argument, "-t") == 0 || std::strcmp(argument, "--timing") == 0) {
            options.timing = true;
        } else if (std::strcmp(argument, "-e") == 0 || std::strcmp(argument, "--stop-on-error") == 0) {
            options.stopOnError = true;
        } else {
            // The first unknown option ends the reading and overrides any action already chosen.
            // Short options cannot be combined, so -te ends up here too.
            options.action = Options::Action::UsageError;
            options.error = "unknown option '" + Printable(argument) + "'";
            return options;
        }
    }
    // The scan asks the driver alone: a module or command after it would be silently unused.
    if (options.action == Options::Action::Scan && !options.operands.empty()) {
        // Tested after the loop, so it does not matter whether the operand stood before or after
        // --scan.
        options.action = Options::Action::UsageError;
        options.error = "--scan takes no module, device or command, yet got '" + Printable(options.operands[0]) + "'";
    }
    // Inside a session the pulse command takes it itself, for the one train that needs it.
    if (options.realTime && options.action != Options::Action::CheckSetup &&
        options.action != Options::Action::UsageError) {
        // A usage error found earlier is left out of this test and so keeps its own message.
        options.action = Options::Action::UsageError;
        options.error = "--real-time goes with --check-setup; in a session give it to the pulse command: "
                        "pulse --real-time MS [COUNT [PERIOD_MS]]";
    }
    return options;
}

std::vector<std::string> SplitNameList(std::string_view list)
{
    std::vector<std::string> names;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        // Without a comma the count is npos and substr takes the whole rest, after which the list
        // becomes empty and the loop ends. "Dev1, , Dev2" gives Dev1 and Dev2.
        std::string_view name = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        const std::size_t first = name.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            continue;
        name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
        names.emplace_back(name);
    }
    return names;
}
