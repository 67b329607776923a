// Splitting one velthost command line into words, the same way for an argument and for a
// line of standard input, and quoting a word back for messages.
#ifndef VELTHOST_COMMAND_LINE_H
#define VELTHOST_COMMAND_LINE_H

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

#endif // VELTHOST_COMMAND_LINE_H
