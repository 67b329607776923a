#include "session.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Each command sees the whole line (its name first) so that failures can quote it.
using CommandFn = void (*)(DeviceSession&, const Words&, CommandResult&);

constexpr std::size_t AnyNumber = ~std::size_t{0};

struct Command {
    const char* name;
    const char* arguments; // as shown in usage and help
    std::size_t fewestArguments;
    std::size_t mostArguments;
    const char* summary;
    const char* example;
    CommandFn run;
};

const Command* FindCommand(const std::string& name);
std::vector<std::string> CommandNames();
std::string Usage(const Command& command);

// The command as echoed in a message: escaped, and cut when long.
std::string Echo(const Words& words) { return Printable(JoinWords(words)); }

void Fail(CommandResult& result, const std::string& message)
{
    result.ok = false;
    result.text = message;
    ReportFailure(message);
}

void Hint(CommandResult& result, const std::string& hint)
{
    if (hint.empty())
        return;
    result.hint = hint;
    ReportFailure("hint: " + hint);
}

// Takes a device's code; on failure reports it with the device's text, and a hint when
// the property named in the command is missing or refused the value, or when the device
// is not initialized.
bool Check(DeviceSession& session, const Words& words, CommandResult& result, int code)
{
    if (code == Velt::DeviceOk)
        return true;
    Velt::Device& device = session.Device();
    result.ok = false;
    result.code = code;
    result.text = ReportDeviceError(device, Echo(words), code);
    const bool namesProperty = words[0] == "get" || words[0] == "set";
    if (code == Velt::InvalidPropertyName && namesProperty) {
        if (device.GetPropertyCount() == 0)
            Hint(result, NoPropertiesHint(session.Name(), session.CurrentPhase() == DeviceSession::Phase::InitFailed));
        else
            Hint(result, UnknownNameHint(device, words[1]));
    } else if (code == Velt::InvalidPropertyValue && words[0] == "set") {
        Hint(result, RefusedValueHint(device, words[1]));
    } else if (namesProperty || words[0] == "open" || words[0] == "close") {
        Hint(result, NotInitializedHint(session.Name(), session.CurrentPhase()));
    }
    return false;
}

// The device as a shutter, or null after telling the user it is none.
Velt::Shutter* RequireShutter(DeviceSession& session, const Words& words, CommandResult& result)
{
    Velt::Shutter* shutter = session.Shutter();
    if (shutter == nullptr) {
        Fail(result, words[0] + ": " + session.Name() + " is not a shutter (device type " +
                         std::to_string(static_cast<int>(session.Device().GetDeviceType())) + ")");
    }
    return shutter;
}

void Init(DeviceSession& session, const Words& words, CommandResult& result)
{
    const int code = session.Device().Initialize();
    // A device whose initialization failed has nothing to shut down.
    session.SetPhase(code == Velt::DeviceOk ? DeviceSession::Phase::Initialized : DeviceSession::Phase::InitFailed);
    if (Check(session, words, result, code))
        return;
    const std::string missingDevice = MissingDeviceHint(result.text);
    if (!missingDevice.empty())
        Hint(result, missingDevice);
    else if (session.Device().GetPropertyCount() == 0)
        Hint(result, NoPropertiesHint(session.Name(), true));
}

void Shutdown(DeviceSession& session, const Words& words, CommandResult& result)
{
    // Asked once is enough: the end of the session does not repeat a failed Shutdown.
    session.SetPhase(DeviceSession::Phase::ShutDown);
    Check(session, words, result, session.Device().Shutdown());
}

void Show(DeviceSession& session, const Words&, CommandResult& result)
{
    bool ok = true;
    result.properties = ListProperties(session.Device(), ok);
    result.shape = ResultShape::PropertyTable;
    if (!ok) {
        result.ok = false;
        result.text = "the device did not answer every question about its properties";
    }
}

void Get(DeviceSession& session, const Words& words, CommandResult& result)
{
    if (words.size() == 2) {
        HostText value;
        if (!Check(session, words, result, session.Device().ReadProperty(words[1].c_str(), value.data())))
            return;
        result.shape = ResultShape::Value;
        result.name = words[1];
        result.value = value.str();
        return;
    }
    // Each name is read and reported on its own; the first failure is the command's.
    result.shape = ResultShape::NamedValues;
    for (std::size_t i = 1; i < words.size(); ++i) {
        NamedValue named{words[i], std::nullopt};
        HostText value;
        CommandResult read;
        if (Check(session, {"get", words[i]}, read, session.Device().ReadProperty(words[i].c_str(), value.data())))
            named.value = value.str();
        else if (result.ok)
            std::tie(result.ok, result.code, result.text, result.hint) =
                std::tie(read.ok, read.code, read.text, read.hint);
        result.values.push_back(std::move(named));
    }
}

void Set(DeviceSession& session, const Words& words, CommandResult& result)
{
    Velt::Device& device = session.Device();
    const char* name = words[1].c_str();
    const int written = device.WriteProperty(name, words[2].c_str());
    bool readOnly = false;
    const bool knownReadOnly = device.QueryReadOnly(name, readOnly) == Velt::DeviceOk && readOnly;
    // A write the device ignores changes nothing it drives.
    if (!knownReadOnly)
        session.SetLastRequestFailed(written != Velt::DeviceOk);
    if (!Check(session, words, result, written))
        return;
    // What the device made of the value is what counts, and what is shown.
    HostText value;
    if (!Check(session, {"get", words[1]}, result, device.ReadProperty(name, value.data())))
        return;
    result.shape = ResultShape::NamedValue;
    result.name = words[1];
    result.value = value.str();
    if (knownReadOnly) {
        Fail(result, Echo(words) + ": " + QuoteWord(words[1]) + " is read-only: the device ignores writes to it");
        return;
    }
    Velt::PropertyType type = Velt::StringType;
    if (device.QueryPropertyType(name, type) != Velt::DeviceOk)
        type = Velt::StringType; // compared as text, byte for byte
    const ReadBackMismatch mismatch = CompareReadBack(type, words[1], words[2], result.value);
    if (!mismatch.message.empty()) {
        Fail(result, Echo(words) + ": " + mismatch.message);
        Hint(result, mismatch.hint);
    }
}

// Reads whether the shutter says it is open into the result.
bool ReadOpenState(DeviceSession& session, const Words& words, Velt::Shutter& shutter, CommandResult& result)
{
    bool open = false;
    if (!Check(session, words, result, shutter.GetOpen(open)))
        return false;
    result.state.open = open;
    result.state.lastRequestFailed = session.LastRequestFailed();
    return true;
}

void SetOpen(DeviceSession& session, const Words& words, CommandResult& result, bool open)
{
    Velt::Shutter* shutter = RequireShutter(session, words, result);
    if (shutter == nullptr)
        return;
    const int code = shutter->SetOpen(open);
    session.SetLastRequestFailed(code != Velt::DeviceOk);
    if (Check(session, words, result, code) && ReadOpenState(session, words, *shutter, result))
        result.shape = ResultShape::OpenState;
}

void Open(DeviceSession& session, const Words& words, CommandResult& result) { SetOpen(session, words, result, true); }

void Close(DeviceSession& session, const Words& words, CommandResult& result)
{
    SetOpen(session, words, result, false);
}

void State(DeviceSession& session, const Words& words, CommandResult& result)
{
    Velt::Shutter* shutter = RequireShutter(session, words, result);
    if (shutter == nullptr || !ReadOpenState(session, words, *shutter, result))
        return;
    result.state.busy = shutter->IsBusy();
    if (shutter->HasDelay())
        result.state.delayMs = shutter->GetDelay();
    result.shape = ResultShape::FullState;
}

void Describe(DeviceSession& session, const Words& words, CommandResult& result)
{
    const std::optional<int> code = ParseInteger(words[1]);
    if (!code) {
        Fail(result, "describe: '" + Printable(words[1]) + "' is not a whole number");
        return;
    }
    HostText text;
    if (!session.Device().DescribeError(*code, text.data())) {
        Fail(result, "describe: the device has no text for code " + words[1]);
        return;
    }
    result.shape = ResultShape::Lines;
    result.lines.push_back(text.str());
}

void Sleep(DeviceSession&, const Words& words, CommandResult& result)
{
    const std::optional<int> milliseconds = ParseInteger(words[1]);
    if (!milliseconds || *milliseconds < 0) {
        Fail(result, "sleep: '" + Printable(words[1]) + "' is not a whole number of milliseconds");
        return;
    }
    if (!SleepUnlessInterrupted(*milliseconds))
        Fail(result, Echo(words) + ": interrupted by signal " + std::to_string(EndingSignal()));
}

void Help(DeviceSession&, const Words& words, CommandResult& result)
{
    if (words.size() == 2) {
        const Command* command = FindCommand(words[1]);
        if (command == nullptr) {
            Fail(result, "help: unknown command '" + Printable(words[1]) + "'");
            Hint(result, DidYouMean(CommandNames(), words[1]));
            return;
        }
        result.shape = ResultShape::Lines;
        result.lines = {"usage: " + Usage(*command), std::string("  ") + command->summary,
                        std::string("example: ") + command->example};
        return;
    }
    result.shape = ResultShape::Lines;
    result.lines = CommandSummaries();
    for (const std::string& line : SessionHelpLines())
        result.lines.push_back(line);
}

void Quit(DeviceSession&, const Words&, CommandResult& result) { result.quit = true; }

// clang-format off
const Command Commands[] = {
    {"init", "", 0, 0, "initialize the device", "init", Init},
    {"shutdown", "", 0, 0, "shut the device down", "shutdown", Shutdown},
    {"show", "", 0, 0, "list every property: type, flags, value, allowed values or limits", "show", Show},
    {"get", "NAME...", 1, AnyNumber, "print the value of a property; of several, NAME = VALUE for each",
     "get Value \"Direct Digital Out 0\"", Get},
    {"set", "NAME VALUE", 2, 2, "write a property, then print the value read back (a different one fails)",
     "set Value 421", Set},
    {"open", "", 0, 0, "open the shutter, then print the state read back", "open", Open},
    {"close", "", 0, 0, "close the shutter, then print the state read back", "close", Close},
    {"state", "", 0, 0, "print whether the shutter is open, busy, and its delay", "state", State},
    {"describe", "CODE", 1, 1, "print the device's text for an error code", "describe 3", Describe},
    {"sleep", "MS", 1, 1, "wait MS milliseconds (Ctrl-C cuts it short)", "sleep 500", Sleep},
    {"help", "[COMMAND]", 0, 1, "list the commands, options and exit codes, or explain one command", "help set", Help},
    {"quit", "", 0, 0, "end the session (as does the end of input)", "quit", Quit},
};
// clang-format on

const Command* FindCommand(const std::string& name)
{
    for (const Command& command : Commands) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

std::vector<std::string> CommandNames()
{
    std::vector<std::string> names;
    for (const Command& command : Commands)
        names.emplace_back(command.name);
    return names;
}

std::string Usage(const Command& command)
{
    std::string usage = command.name;
    if (command.arguments[0] != '\0')
        usage += std::string(" ") + command.arguments;
    return usage;
}

void RunWords(DeviceSession& session, const Words& words, CommandResult& result)
{
    const Command* command = FindCommand(words[0]);
    if (command == nullptr) {
        Fail(result, "unknown command '" + Printable(words[0]) + "'; help lists the commands");
        Hint(result, DidYouMean(CommandNames(), words[0]));
        return;
    }
    const std::size_t count = words.size() - 1;
    if (count < command->fewestArguments || count > command->mostArguments) {
        Fail(result, Echo(words) + ": wrong number of arguments; usage: " + Usage(*command));
        return;
    }
    command->run(session, words, result);
}

} // namespace

CommandResult RunCommandLine(DeviceSession& session, std::string_view line)
{
    CommandResult result;
    const std::size_t nul = line.find('\0');
    if (nul != std::string_view::npos) {
        result.command = std::string(line);
        Fail(result, Printable(line) + ": NUL byte at offset " + std::to_string(nul) + "; a command cannot hold one");
        return result;
    }
    const SplitLine split = SplitCommandLine(line);
    if (!split.error.empty()) {
        result.command = std::string(line);
        Fail(result, Printable(line) + ": " + split.error);
        return result;
    }
    if (split.words.empty())
        return result;

    result.command = JoinWords(split.words);
    const auto start = std::chrono::steady_clock::now();
    RunWords(session, split.words, result);
    result.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

std::string SplitCommandMessage(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        const SplitLine split = SplitCommandLine(arguments[i]);
        if (split.words.size() != 1)
            continue;
        const Command* command = FindCommand(split.words[0]);
        if (command == nullptr || command->fewestArguments == 0)
            continue;
        // "describe" "get Level" is a short command followed by another; "set" "Value" is
        // one command in pieces.
        const SplitLine next = SplitCommandLine(arguments[i + 1]);
        if (!next.words.empty() && FindCommand(next.words[0]) != nullptr)
            continue;
        return std::string(command->name) + " takes " + command->arguments + ": quote a whole command as one argument";
    }
    return "";
}

std::vector<std::string> CommandSummaries()
{
    std::vector<std::string> lines;
    for (const Command& command : Commands) {
        std::string usage = "  " + Usage(command);
        usage.resize(std::max<std::size_t>(usage.size() + 1, 23), ' ');
        lines.push_back(usage + command.summary);
    }
    return lines;
}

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

std::string NoPropertiesHint(const std::string& deviceName, bool initFailed)
{
    if (initFailed)
        return deviceName + " has no properties until init succeeds; init's error above says why it failed";
    return deviceName + " has no properties before init; run init first";
}

std::string NotInitializedHint(const std::string& deviceName, DeviceSession::Phase phase)
{
    switch (phase) {
    case DeviceSession::Phase::NotInitialized:
        return deviceName + " is not initialized; run init first";
    case DeviceSession::Phase::InitFailed:
        return "init of " + deviceName + " failed; run init first, once the driver's message says why it failed";
    case DeviceSession::Phase::ShutDown:
        return deviceName + " was shut down; run init first";
    case DeviceSession::Phase::Initialized:
        break;
    }
    return "";
}

std::string UnknownNameHint(Velt::Device& device, const std::string& name)
{
    std::vector<std::string> names;
    const unsigned count = device.GetPropertyCount();
    for (unsigned index = 0; index < count; ++index) {
        HostText candidate;
        if (device.GetPropertyNameAt(index, candidate.data()))
            names.push_back(candidate.str());
    }
    return DidYouMean(names, name);
}

std::string RefusedValueHint(Velt::Device& device, const std::string& name)
{
    const PropertyRow row = AcceptedValuesOf(device, name);
    if (!row.allowed.empty())
        return QuoteWord(name) + " takes one of: " + AcceptedText(row);
    if (row.lowerLimit && row.upperLimit)
        return QuoteWord(name) + " takes values from " + AcceptedText(row);
    return "";
}

namespace {

bool ReadsBackAsTyped(Velt::PropertyType type, const std::string& typed, const std::string& readBack)
{
    if (typed == readBack)
        return true;
    if (type == Velt::IntegerType) {
        const std::optional<long long> typedValue = ParseDecimalInteger(typed);
        return typedValue && typedValue == ParseDecimalInteger(readBack);
    }
    if (type == Velt::FloatType) {
        const std::optional<double> typedValue = ParseDecimalNumber(typed);
        return typedValue && typedValue == ParseDecimalNumber(readBack);
    }
    return false;
}

} // namespace

ReadBackMismatch CompareReadBack(Velt::PropertyType type, const std::string& name, const std::string& typed,
                                 const std::string& readBack)
{
    if (ReadsBackAsTyped(type, typed, readBack))
        return {};
    ReadBackMismatch mismatch;
    mismatch.message = QuoteWord(name) + " reads back " + QuoteWord(readBack) + ", not " + QuoteWord(typed);
    if (type != Velt::StringType) {
        if (const std::optional<long long> hexadecimal = ParseHexadecimalInteger(typed))
            mismatch.hint = "did you mean " + std::to_string(*hexadecimal) + "?";
    }
    return mismatch;
}
