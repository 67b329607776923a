/*
 * Splits a command line in one pass over its characters and quotes words so that they split back
 * to themselves. SplitCommandLine and QuoteWord depend on each other: a change to blanks, quotes,
 * backslashes or # in one needs its match in the other.
 */
#include "command_line.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

SplitLine SplitCommandLine(std::string_view line)
{
    SplitLine result;
    const std::size_t first = line.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || line[first] == '#')
        return result;

    std::string word;
    bool inWord = false; // distinguishes an empty quoted word from no word at all
    bool quoted = false;
    for (std::size_t i = first; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            word += line[++i];
            inWord = true;
        } else if (c == '"') {
            // A quote may open or close inside a word: a"b c"d becomes the single word "ab cd".
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && IsBlank(c)) {
            if (inWord)
                result.words.push_back(std::move(word));
            // The word may just have been moved from; clearing gives it a known empty state.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        // An open quote makes the whole line invalid, so the words already split are dropped too.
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
    bool plain = !word.empty() && word[0] != '#';
    for (const char c : word) {
        if (IsBlank(c) || c == '"' || c == '\\')
            plain = false;
    }
    if (plain)
        return word;
    std::string quoted = "\"";
    for (const char c : word) {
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
        // Empty only before the first word, since even an empty word is quoted to two characters.
        if (!joined.empty())
            joined += ' ';
        joined += QuoteWord(word);
    }
    return joined;
}
