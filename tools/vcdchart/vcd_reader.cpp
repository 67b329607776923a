/*
 * Turns a value change dump, read word by word, into the sections, signals and last time stamp of
 * a VcdFile. Reader makes one trip through the stream: Header takes everything up to
 * $enddefinitions and fills signalsById, then Changes takes the rest and uses that map to append
 * levels to the signals, so the two cannot trade places. Section leaves its words in a shared
 * member, which must be used before the next section replaces them. A broken rule is stored by
 * Fail and travels up as false; what was read until then stays in the VcdFile.
 */
#include "vcd_reader.h"

#include "escape_text.h"

#include <charconv>

namespace {

// The digits must fill the whole string: from_chars stops at the first other character, so "12ab"
// ends short of end and is refused, as are an empty string, a minus sign and a number beyond 64
// bits. With "12ab" value has still become 12, so callers must look at the result before using it.
bool ParseNumber(const std::string& digits, std::uint64_t& value)
{
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value);
    return !digits.empty() && result.ec == std::errc{} && result.ptr == end;
}

bool IsLevel(char c) { return c == '0' || c == '1' || c == 'x' || c == 'X' || c == 'z' || c == 'Z'; }

bool IsStrictLevel(char c) { return c == '0' || c == '1' || c == 'x' || c == 'z'; }

char NormalLevel(char c) { return c == 'X' ? 'x' : c == 'Z' ? 'z' : c; }

// The separator goes in only once text holds something, so {"top", "dev"} with "." gives
// "top.dev", while an empty first word leaves no separator behind it.
std::string Joined(const std::vector<std::string>& words, const char* separator)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : separator) + word;
    return text;
}

// Good for one dump: now, scopes and signalsById are not reset between reads, and the stream and
// the VcdFile are held by reference.
class Reader {
public:
    Reader(std::istream& in, VcdFile& file, VcdCheck check) : in(in), file(file), strict(check == VcdCheck::Strict) {}

    bool Read(std::string& error)
    {
        if (Header() && Changes())
            return true;
        // The reason quotes the file: shown safely wherever it goes.
        error = EscapeText(why);
        return false;
    }

private:
    // Returns false so that a check can store its reason and leave in one statement.
    bool Fail(std::string reason)
    {
        why = std::move(reason);
        return false;
    }

    // The words up to $end of a section; false when the file ends first.
    bool Section()
    {
        // $end counts only as a word of its own. When the stream ends first, the words gathered so
        // far stay here, and the lenient check still uses them.
        words.clear();
        std::string word;
        while (in >> word) {
            if (word == "$end")
                return true;
            words.push_back(word);
        }
        return false;
    }

    bool Header()
    {
        std::string word;
        while (in >> word) {
            if (word == "$enddefinitions") {
                const bool closed = Section();
                if (strict && (!closed || !words.empty() || !scopes.empty()))
                    return Fail("$enddefinitions inside a scope or without $end");
                return true;
            }
            // The section is consumed before its keyword is looked at, so the branches below find
            // their words ready. A word without $ reads nothing further.
            const bool closed = word[0] == '$' && Section();
            if (word == "$scope") {
                if (strict && (!closed || words.size() != 2))
                    return Fail("bad $scope: " + Joined(words, " "));
                // A scope without a name still takes a place on the stack, so that its $upscope
                // does not pop the scope around it.
                scopes.push_back(words.size() >= 2 ? words[1] : "");
            } else if (word == "$upscope") {
                if (strict && (!closed || !words.empty() || scopes.empty()))
                    return Fail("bad $upscope");
                // The lenient check lets a surplus $upscope pass, and pop_back on an empty vector
                // is undefined.
                if (!scopes.empty())
                    scopes.pop_back();
            } else if (word == "$var") {
                if (!Declare(closed))
                    return false;
            } else if (word.size() > 1 && word[0] == '$') {
                if (strict && !closed)
                    return Fail("unterminated " + word);
                // A section that appears again replaces the earlier text under the same key.
                file.sections[word.substr(1)] = Joined(words, " ");
            } else {
                return Fail("unexpected '" + word + "' in the header");
            }
        }
        return Fail("no $enddefinitions: not a value change dump");
    }

    // The words of a $var: type width id name, and a range after a vector's name.
    bool Declare(bool closed)
    {
        std::uint64_t width = 0;
        // Widths from 1 to 1048576 (1 << 20) count, which also keeps the cast to int below in
        // range. Anything else is stored as width 0, and Change then ignores the signal.
        const bool counted = words.size() >= 2 && ParseNumber(words[1], width) && width > 0 && width <= 1u << 20;
        if (strict && (!closed || words.size() != 4 || !counted || scopes.empty()))
            return Fail("bad $var: " + Joined(words, " "));
        // Without a name there is nothing to show; the lenient check skips the declaration and
        // goes on.
        if (words.size() < 4)
            return true;
        const auto found = signalsById.find(words[2]);
        if (strict && found != signalsById.end())
            return Fail("identifier declared twice: " + words[2]);
        // One identifier may name several wires: the same net seen from two scopes.
        signalsById[words[2]].push_back(file.signals.size());
        // The index stored above was the size before this push, so it is the new signal's
        // position. Indices stay right when the vector grows and moves its elements, where
        // pointers would not.
        file.signals.push_back(
            VcdSignal{Joined(scopes, "."), words[3], words[2], words[0], counted ? static_cast<int>(width) : 0, {}});
        return true;
    }

    // Handles one word per turn. The order of the branches matters: the strict check decides
    // everything that is left after time stamps, $dumpvars and its $end, and the branches after it
    // serve the lenient check alone.
    bool Changes()
    {
        std::string word;
        bool stamped = false;
        bool inDumpvars = false;
        while (in >> word) {
            if (word[0] == '#') {
                std::uint64_t time = 0;
                if (!ParseNumber(word.substr(1), time))
                    return Fail("bad time stamp '" + word + "'");
                // A chart needs time to run forward; a writer must also never repeat a stamp.
                if (stamped && (time < now || (strict && time == now)))
                    return Fail("time stamp '" + word + "' not after #" + std::to_string(now));
                // Set only after the comparison with the previous stamp; each change that follows
                // is recorded with this time.
                now = time;
                stamped = true;
                if (now > file.lastTime)
                    file.lastTime = now;
            } else if (word == "$dumpvars") {
                if (strict && !stamped)
                    return Fail("$dumpvars before any time stamp");
                inDumpvars = true;
            } else if (word == "$end" && (inDumpvars || !strict)) {
                // The lenient check takes a stray $end here too. Further down it would pass for
                // the start of a section, and Section would swallow the changes up to the next
                // $end.
                inDumpvars = false;
            } else if (strict) {
                // The level is the first character and the identifier the rest, so "1!" sets "!"
                // to 1. Vectors and reals begin with a letter that is no level and are refused
                // here.
                if (!IsStrictLevel(word[0]) || word.size() < 2)
                    return Fail("unexpected '" + word + "' among the changes");
                if (signalsById.count(word.substr(1)) == 0)
                    return Fail("change of an undeclared identifier: " + word);
                if (!stamped)
                    return Fail("change before any time stamp: " + word);
                Change(word.substr(1), word[0]);
            } else if (word == "$dumpon" || word == "$dumpoff" || word == "$dumpall") {
                // Value changes follow as usual, up to an $end that closes nothing we keep.
            } else if (word[0] == '$') {
                // Words of a comment may look like changes or time stamps, so they are consumed up
                // to $end.
                Section(); // $comment and others: text only
            } else if (IsLevel(word[0]) && word.size() > 1) {
                // Before the first time stamp now is still 0, so such a change lands at time 0.
                Change(word.substr(1), word[0]);
            } else if (word[0] == 'b' || word[0] == 'B' || word[0] == 'r' || word[0] == 'R' || word[0] == 's' ||
                       word[0] == 'S') {
                // The identifier is a word of its own and must be read even when the value is
                // dropped: left in the stream, an identifier such as "0!" would be taken for a
                // change of "!".
                std::string id;
                in >> id;
                // A one-bit wire written as a vector: b1 id.
                if ((word[0] == 'b' || word[0] == 'B') && word.size() == 2 && IsLevel(word[1]))
                    Change(id, word[1]);
            } else {
                return Fail("unexpected '" + word + "'");
            }
        }
        if (strict && inDumpvars)
            return Fail("$dumpvars without $end");
        return true;
    }

    // Gives the level to each one-bit signal that shares the identifier, with X and Z made lower
    // case. An undeclared identifier is ignored here; the strict check has refused it before
    // calling.
    void Change(const std::string& id, char level)
    {
        const auto found = signalsById.find(id);
        if (found == signalsById.end())
            return;
        for (const std::size_t index : found->second) {
            if (file.signals[index].width == 1)
                file.signals[index].changes.push_back(VcdChange{now, NormalLevel(level)});
        }
    }

    std::istream& in;
    VcdFile& file;
    const bool strict;
    std::vector<std::string> words;  // of the section read last
    std::vector<std::string> scopes; // open at this point of the header
    // Identifier to positions in file.signals; filled by Declare, looked up by Changes.
    std::map<std::string, std::vector<std::size_t>> signalsById;
    std::uint64_t now = 0;
    // Raw text that may quote the file; Read escapes it before handing it out.
    std::string why;
};

} // namespace

bool ReadVcd(std::istream& in, VcdFile& file, std::string& error, VcdCheck check)
{
    // Starts from an empty file, so nothing of an earlier dump mixes with this one.
    file = VcdFile{};
    return Reader(in, file, check).Read(error);
}
