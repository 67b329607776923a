/*
 * Turns a value change dump into declared wires and a full table of levels for each time stamp,
 * reading one stream word by word: first the header, then the changes. The header's map from
 * identifier to scoped name is what the changes are resolved through, so the order is fixed. The
 * first fault sets the error text and ends the reading, leaving in the result what was read before
 * it. Port histories are then looked up by those scoped names.
 */
#include "vcd_reader.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// The words up to "$end", joined by single spaces; false when the file ends first.
bool ReadSection(std::istream& in, std::string& text)
{
    // Callers reuse one string for all sections, so the words of the last one must go first.
    text.clear();
    std::string word;
    while (in >> word) {
        if (word == "$end")
            return true;
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return false;
}

bool ReadHeader(std::istream& in, VcdFile& vcd)
{
    // The open scopes, outermost first; they give each wire its prefix and must all be closed when
    // the definitions end.
    std::vector<std::string> scopes;
    std::string word;
    std::string text;
    while (in >> word) {
        if (word == "$enddefinitions") {
            if (ReadSection(in, text) && text.empty() && scopes.empty())
                return true;
            vcd.error = "$enddefinitions inside a scope or without $end";
            return false;
        }
        if (word == "$scope") {
            // A section without its $end is parsed as empty text, so it fails in the same check as
            // a malformed one.
            std::istringstream parts(ReadSection(in, text) ? text : "");
            std::string kind, name, rest;
            // Reading rest succeeds only when a word is left over, which makes extra words an
            // error.
            if (!(parts >> kind >> name) || parts >> rest)
                return vcd.error = "bad $scope: " + text, false;
            scopes.push_back(name);
        } else if (word == "$upscope") {
            if (!ReadSection(in, text) || !text.empty() || scopes.empty())
                return vcd.error = "bad $upscope", false;
            scopes.pop_back();
        } else if (word == "$var") {
            std::istringstream parts(ReadSection(in, text) ? text : "");
            VcdVariable variable;
            std::string identifier, rest;
            if (!(parts >> variable.type >> variable.width >> identifier >> variable.name) || parts >> rest ||
                scopes.empty())
                return vcd.error = "bad $var: " + text, false;
            // Goes from the innermost scope outwards, so scopes a then b and wire w give first
            // b.w, then a.b.w.
            for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope)
                variable.name = *scope + "." + variable.name;
            if (!vcd.variables.emplace(identifier, variable).second)
                return vcd.error = "identifier declared twice: " + identifier, false;
            // The map is sorted by identifier, so the order of declaration is kept only here.
            vcd.names.push_back(variable.name);
        } else if (word.size() > 1 && word[0] == '$') {
            if (!ReadSection(in, text))
                return vcd.error = "unterminated " + word, false;
            // Any other section is kept under its name without the dollar sign; a repeated one
            // replaces the earlier text.
            vcd.headerSections[word.substr(1)] = text;
        } else {
            return vcd.error = "unexpected word in the header: " + word, false;
        }
    }
    vcd.error = "no $enddefinitions";
    return false;
}

bool ReadChanges(std::istream& in, VcdFile& vcd)
{
    // Carried from step to step, because the dump states only what changes while each step holds
    // the level of every wire set so far.
    std::map<std::string, char> levels;
    std::string word;
    bool inDumpvars = false;
    while (in >> word) {
        if (word[0] == '#') {
            std::uint64_t time = 0;
            std::istringstream number(word.substr(1));
            // The number must reach the end of the word: #12a stops at the a and is refused, as is
            // a bare #.
            if (!(number >> time) || !number.eof())
                return vcd.error = "bad time stamp " + word, false;
            // Equal times are refused too, so each time has a single step.
            if (!vcd.steps.empty() && time <= vcd.steps.back().time)
                return vcd.error = "time stamp " + word + " not after the one before", false;
            vcd.steps.push_back({time, levels});
        } else if (word == "$dumpvars") {
            if (vcd.steps.empty())
                return vcd.error = "$dumpvars before any time stamp", false;
            inDumpvars = true;
        } else if (word == "$end" && inDumpvars) {
            // An $end with no open $dumpvars skips this branch and is refused as an unexpected
            // word.
            inDumpvars = false;
        } else if (word[0] == '0' || word[0] == '1' || word[0] == 'x' || word[0] == 'z') {
            // The level is the first character and the identifier is the rest: 1! sets the wire
            // declared as ! to 1.
            const auto variable = vcd.variables.find(word.substr(1));
            if (variable == vcd.variables.end())
                return vcd.error = "change of an undeclared identifier: " + word, false;
            if (vcd.steps.empty())
                return vcd.error = "change before any time stamp: " + word, false;
            levels[variable->second.name] = word[0];
            // Copied again after each change, so the step is complete whenever the next stamp or
            // the end of the file comes.
            vcd.steps.back().levels = levels;
        } else {
            return vcd.error = "unexpected word among the changes: " + word, false;
        }
    }
    if (inDumpvars)
        return vcd.error = "$dumpvars without $end", false;
    return true;
}

} // namespace

VcdFile ReadVcd(const std::string& path)
{
    VcdFile vcd;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        vcd.error = "cannot open " + path;
    else if (ReadHeader(in, vcd))
        ReadChanges(in, vcd);
    return vcd;
}

std::vector<std::string> PortHistory(const VcdFile& vcd, const std::string& device, int port)
{
    std::vector<std::string> history;
    for (const auto& step : vcd.steps) {
        std::string levels;
        for (int line = 0; line < 8; ++line) {
            const auto level =
                step.levels.find(device + ".port" + std::to_string(port) + "_line" + std::to_string(line));
            // A question mark stands for a wire that is not declared or has had no level yet, so
            // the text stays 8 characters long.
            levels += level != step.levels.end() ? level->second : '?';
        }
        // Compared with the last text kept, so steps in which only other wires change add nothing.
        if (history.empty() || history.back() != levels)
            history.push_back(levels);
    }
    return history;
}
