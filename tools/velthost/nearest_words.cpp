#include "nearest_words.h"

#include "input.h"

#include <algorithm>
#include <utility>

namespace {

std::string Folded(const std::string& text)
{
    std::string folded;
    for (const char c : text) {
        // ASCII letters only, whatever the process locale says a letter is.
        if (c >= 'A' && c <= 'Z')
            folded += static_cast<char>(c - 'A' + 'a');
        else if (c != ' ' && c != '_' && c != '-')
            folded += c;
    }
    return folded;
}

} // namespace

std::size_t EditDistance(const std::string& a, const std::string& b)
{
    // Three rows of the table: two before the current one, for the swap.
    std::vector<std::size_t> twoAbove(b.size() + 1);
    std::vector<std::size_t> above(b.size() + 1);
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        twoAbove.swap(above);
        above.swap(row);
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            row[j] = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], twoAbove[j - 2] + 1);
        }
    }
    return row[b.size()];
}

std::vector<std::string> NearestWords(const std::vector<std::string>& candidates, const std::string& word)
{
    // Long inputs are no misspelling of a name; comparing them would only cost time.
    constexpr std::size_t LongestCompared = 256;
    if (word.size() > LongestCompared)
        return {};
    const std::string wanted = Folded(word);
    // A slip of one byte in four, at least one.
    const std::size_t allowed = std::max<std::size_t>(1, wanted.size() / 4);
    std::vector<std::pair<std::size_t, std::string>> close;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = EditDistance(wanted, Folded(candidate));
        if (distance <= allowed)
            close.emplace_back(distance, candidate);
    }
    std::stable_sort(close.begin(), close.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    // A name that differs in letter case or blanks alone is surely the one meant.
    const bool exact = !close.empty() && close[0].first == 0;
    for (std::size_t i = 0; i < close.size() && i < 3 && (!exact || close[i].first == 0); ++i)
        names.push_back(close[i].second);
    return names;
}

std::string DidYouMean(const std::vector<std::string>& candidates, const std::string& word)
{
    const std::vector<std::string> names = NearestWords(candidates, word);
    if (names.empty())
        return "";
    std::string hint = "did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            hint += i + 1 == names.size() ? " or " : ", ";
        hint += QuoteWord(names[i]);
    }
    return hint + "?";
}
