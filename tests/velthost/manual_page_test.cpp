// velthost's manual page held to velthost itself: the page lists exactly the commands (with
// their usage) and options that the built velthost's help lists, and the JSON fields that help
// and the page name are those the commands emit.
#include "session_fixture.h"

#include <nlohmann/json.hpp>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Names = std::set<std::string>;

// A line of the page as a reader sees it: font changes dropped, escapes as the characters.
std::string Plain(std::string line)
{
    const std::pair<const char*, const char*> escapes[] = {
        {"\\fB", ""}, {"\\fI", ""},   {"\\fR", ""},   {"\\fP", ""},
        {"\\-", "-"}, {"\\(aq", "'"}, {"\\(mu", "x"}, {"\\e", "\\"},
    };
    for (const auto& [escape, plain] : escapes) {
        for (std::size_t at = line.find(escape); at != std::string::npos; at = line.find(escape, at))
            line.replace(at, std::char_traits<char>::length(escape), plain);
    }
    return line;
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The lines of one section of the page (.SH NAME up to the next .SH), as written.
std::vector<std::string> Section(const std::string& page, const std::string& name)
{
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : Split(page)) {
        if (line.rfind(".SH ", 0) == 0)
            inside = line == ".SH " + name;
        else if (inside)
            lines.push_back(line);
    }
    return lines;
}

// The head of every item (the line after .TP) of a section, plain.
std::vector<std::string> ItemHeads(const std::vector<std::string>& section)
{
    std::vector<std::string> heads;
    for (std::size_t i = 0; i + 1 < section.size(); ++i) {
        if (section[i] == ".TP")
            heads.push_back(Plain(section[i + 1]));
    }
    return heads;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += Plain(line) + "\n";
    return text;
}

// The options a text names: -x or --word after a blank, comma, bracket or the line's start.
Names Options(const std::string& text)
{
    static const std::regex option(R"((?:^|[\s,\[(])(--?[a-z][a-z-]*))");
    Names names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

bool HasWord(const std::string& text, const std::string& word)
{
    return std::regex_search(text, std::regex("(^|[^A-Za-z])" + word + "($|[^A-Za-z])"));
}

// The commands help lists under "Commands:", by name.
std::vector<std::string> HelpCommands(const std::string& help)
{
    std::vector<std::string> names;
    bool inside = false;
    for (const std::string& line : Split(help)) {
        if (line == "Commands:") {
            inside = true;
        } else if (inside) {
            if (line.rfind("  ", 0) != 0)
                break;
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return names;
}

// What help says of --json: its option line and the lines under it, up to the next option.
std::string HelpJsonText(const std::string& help)
{
    std::string text;
    bool inside = false;
    for (const std::string& line : Split(help)) {
        if (line.rfind("  --json", 0) == 0)
            inside = true;
        else if (inside && line.rfind("                 ", 0) != 0)
            break;
        if (inside)
            text += line + "\n";
    }
    return text;
}

// The keys of every JSON object of a --json run, one object a line.
Names Keys(const std::string& out)
{
    Names keys;
    for (const std::string& line : Split(out)) {
        const json object = json::parse(line);
        for (const auto& item : object.items())
            keys.insert(item.key());
    }
    return keys;
}

VelthostRun RunModule(const Lines& commands, Lines options)
{
    options.push_back(REAL_MODULE_PATH);
    options.push_back("HolbrinNI6501");
    options.insert(options.end(), commands.begin(), commands.end());
    return RunVelthost(options);
}

class VelthostManualPage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        page = new std::string(ReadTextFile(VELTHOST_MANUAL_PATH));
        const VelthostRun run = RunVelthost({"--help"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        help = new std::string(run.out);
    }
    static void TearDownTestSuite()
    {
        delete page;
        delete help;
    }
    static std::string* page;
    static std::string* help;
};
std::string* VelthostManualPage::page = nullptr;
std::string* VelthostManualPage::help = nullptr;

TEST_F(VelthostManualPage, ListsEveryCommandWithItsUsageAndNoOther)
{
    const std::vector<std::string> commands = HelpCommands(*help);
    ASSERT_GE(commands.size(), 10u) << *help;
    // Each command's usage as `help COMMAND` gives it.
    Lines asked;
    for (const std::string& command : commands)
        asked.push_back("help " + command);
    const VelthostRun run = RunModule(asked, {"--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Names usages;
    for (const std::string& line : Split(run.out)) {
        const std::string first = json::parse(line).at("lines").at(0).get<std::string>();
        ASSERT_EQ(first.rfind("usage: ", 0), 0u) << first;
        usages.insert(first.substr(7));
    }
    const std::vector<std::string> heads = ItemHeads(Section(*page, "COMMANDS"));
    EXPECT_EQ(Names(heads.begin(), heads.end()), usages);
}

TEST_F(VelthostManualPage, ListsEveryOptionAndNoOther)
{
    const Names options = Options(*help);
    EXPECT_EQ(options.count("--json"), 1u) << *help;
    EXPECT_EQ(Options(Joined(ItemHeads(Section(*page, "OPTIONS")))), options);
    // The synopsis is the usage's: the options that change what velthost does.
    EXPECT_EQ(Options(Joined(Section(*page, "SYNOPSIS"))), Options(help->substr(0, help->find("Commands:"))));
}

// Every field of every object the commands emit is named in help and on the page; the page's
// list of a command's fields is exactly what the commands emit.
TEST_F(VelthostManualPage, NamesTheJsonFieldsTheCommandsEmit)
{
    SetEnvironment("NICAIU_SIM_WIRES", "Dev1/port1=Dev1/port0");
    const VelthostRun session =
        RunModule({"init", "get Value", "get Value Shutter", "set Value 1", "send Value 2", "open", "close", "state",
                   "show", "describe 1", "help quit", "pulse 1 2 3", "read port0", "check-wiring", "get Valeu"},
                  {"--json", "--timing"});
    const VelthostRun setupCheck = RunVelthost({"--json", "--check-setup", REAL_MODULE_PATH});
    SetEnvironment("NICAIU_SIM_WIRES", "");
    // A read the driver refuses, for the field of its status.
    ApplySimulatorSettings({"", "DAQmxReadDigitalLines=-200279", ""});
    const VelthostRun failedRead = RunModule({"read port0"}, {"--json"});
    ApplySimulatorSettings({});
    EXPECT_EQ(failedRead.exitCode, 1) << failedRead.err;
    const VelthostRun catalogue = RunVelthost({"--json", REAL_MODULE_PATH});
    EXPECT_EQ(session.exitCode, 1) << session.err; // the misspelt name alone fails
    EXPECT_EQ(setupCheck.exitCode, 0) << setupCheck.err;
    EXPECT_EQ(catalogue.exitCode, 0) << catalogue.err;

    Names commandFields = Keys(session.out);
    const Names readFields = Keys(failedRead.out);
    commandFields.insert(readFields.begin(), readFields.end());
    Names pageFields;
    for (const std::string& head : ItemHeads(Section(*page, "JSON OUTPUT"))) {
        std::size_t start = 0;
        while (start < head.size()) {
            const std::size_t end = std::min(head.find(", ", start), head.size());
            pageFields.insert(head.substr(start, end - start));
            start = end + 2;
        }
    }
    EXPECT_EQ(pageFields, commandFields);

    const std::string helpJson = HelpJsonText(*help);
    const std::string pageJson = Joined(Section(*page, "JSON OUTPUT"));
    Names every = commandFields;
    for (const Names& more : {Keys(setupCheck.out), Keys(catalogue.out)})
        every.insert(more.begin(), more.end());
    for (const std::string& field : every) {
        EXPECT_TRUE(HasWord(helpJson, field)) << field << " is missing from help's --json:\n" << helpJson;
        EXPECT_TRUE(HasWord(pageJson, field)) << field << " is missing from the page's JSON OUTPUT";
    }
}

} // namespace
