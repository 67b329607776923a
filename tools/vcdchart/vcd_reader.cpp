#include "vcd_reader.h"

#include <charconv>
#include <map>

namespace {

bool ParseTime(const std::string& digits, std::uint64_t& time)
{
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, time);
    return !digits.empty() && result.ec == std::errc{} && result.ptr == end;
}

bool IsLevel(char c) { return c == '0' || c == '1' || c == 'x' || c == 'X' || c == 'z' || c == 'Z'; }

char NormalLevel(char c) { return c == 'X' ? 'x' : c == 'Z' ? 'z' : c; }

} // namespace

bool ReadVcd(std::istream& in, VcdFile& file, std::string& error)
{
    file = VcdFile{};
    std::vector<std::string> scopes;
    std::map<std::string, std::vector<std::size_t>> signalsById; // one id may name several wires
    std::uint64_t now = 0;
    bool sawDefinitions = false;
    std::string word;

    // Collects the words up to $end of a section.
    const auto section = [&](std::vector<std::string>& words) {
        words.clear();
        std::string w;
        while (in >> w && w != "$end")
            words.push_back(w);
        return static_cast<bool>(in) || w == "$end";
    };
    const auto change = [&](const std::string& id, char level) {
        const auto found = signalsById.find(id);
        if (found == signalsById.end())
            return;
        for (const std::size_t index : found->second)
            file.signals[index].changes.push_back(VcdChange{now, NormalLevel(level)});
    };

    std::vector<std::string> words;
    while (in >> word) {
        if (word == "$scope") {
            section(words);
            scopes.push_back(words.size() >= 2 ? words[1] : "");
        } else if (word == "$upscope") {
            section(words);
            if (!scopes.empty())
                scopes.pop_back();
        } else if (word == "$var") {
            section(words);
            // type width id name [range]
            if (words.size() >= 4 && words[1] == "1") {
                std::string scope;
                for (const std::string& part : scopes)
                    scope += (scope.empty() ? "" : ".") + part;
                signalsById[words[2]].push_back(file.signals.size());
                file.signals.push_back(VcdSignal{scope, words[3], words[2], {}});
            }
        } else if (word == "$timescale") {
            section(words);
            file.timescale.clear();
            for (const std::string& part : words)
                file.timescale += (file.timescale.empty() ? "" : " ") + part;
        } else if (word == "$enddefinitions") {
            section(words);
            sawDefinitions = true;
        } else if (word == "$dumpvars" || word == "$dumpon" || word == "$dumpoff" || word == "$dumpall" ||
                   word == "$end") {
            // Value changes follow as usual; their $end closes nothing we keep.
        } else if (word[0] == '$') {
            section(words); // $date, $version, $comment and others: text only
        } else if (word[0] == '#') {
            std::uint64_t time = 0;
            if (!ParseTime(word.substr(1), time)) {
                error = "bad time stamp '" + word + "'";
                return false;
            }
            now = time;
            if (now > file.lastTime)
                file.lastTime = now;
        } else if (IsLevel(word[0]) && word.size() > 1) {
            change(word.substr(1), word[0]);
        } else if (word[0] == 'b' || word[0] == 'B' || word[0] == 'r' || word[0] == 'R') {
            std::string id;
            in >> id;
            // A one-bit wire written as a vector: b1 id.
            if (word.size() == 2 && IsLevel(word[1]))
                change(id, word[1]);
        } else {
            error = "unexpected '" + word + "'";
            return false;
        }
    }
    if (!sawDefinitions) {
        error = "no $enddefinitions: not a value change dump";
        return false;
    }
    return true;
}
