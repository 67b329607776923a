// Fuzz target: velthost's command text on a stand-in device: lines split into words and
// quoted back, options, and set's check of a typed value before anything is sent.
//
// A text the check accepts must read back as typed (a float to four decimals); a text it
// refuses must never reach the device.
#include "commands.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "host_text.h"
#include "input.h"
#include "session.h"
#include "stand_in_shutter.h"
#include "value_check.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const Values[] = {
    "421", "+5",  "007", "-2147483648", "2147483647", "2147483648", "0xFF",       "abc",  "1e2", "0b101", "12abc",
    "3.9", " 7",  "",    "1.23456",     "2.71828",    "-0.00004",   "9.99e52",    "1e53", "inf", "nan",   ".5",
    "5.",  "1,5", "0",   "1",           "01",         "fast",       "say \"hi\"", "a\\b",
};

const StandInProperty Properties[] = {
    {"I", "0", Velt::IntegerType, true, false, false, {}, false, 0, 0},
    {"F", "0", Velt::FloatType, true, false, false, {}, false, 0, 0},
    {"A", "0", Velt::IntegerType, true, false, false, {"0", "1"}, false, 0, 0},
    {"S", "", Velt::StringType, true, false, false, {}, false, 0, 0},
    {"L", "0", Velt::IntegerType, true, false, false, {}, true, 0, 255},
};

void DeleteStandIn(Velt::Device* device) { delete static_cast<CStandInShutter*>(device); }

bool PlainText(const std::string& text)
{
    for (const char c : text) {
        if (c < ' ' || c > '~')
            return false;
    }
    return true;
}

// A word quoted back splits into the same word: what velthost echoes can be typed again.
void CheckQuoting(const std::string& line)
{
    const SplitLine split = SplitCommandLine(line);
    if (!split.error.empty() || !PlainText(line))
        return;
    const SplitLine again = SplitCommandLine(JoinWords(split.words));
    Require(again.error.empty() && again.words == split.words, "words quoted back split into the same words", line);
}

void CheckOptions(FuzzInput& input)
{
    std::vector<std::string> arguments = {"velthost"};
    const unsigned count = input.Byte() % 5;
    for (unsigned i = 0; i < count; ++i)
        arguments.push_back(input.Bool() ? input.Pick(Values) : input.Bytes(12));
    std::vector<const char*> argv;
    argv.reserve(arguments.size());
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    const Options options = ParseOptions(static_cast<int>(argv.size()), argv.data());
    Require(options.action != Options::Action::Scan || options.operands.empty(), "a scan takes no operands");
}

std::string ValueOf(Velt::Device& device, const char* name)
{
    HostText text;
    Require(device.ReadProperty(name, text.data()) == Velt::DeviceOk, "the stand-in reads its property", name);
    return text.str();
}

void CheckSet(DeviceSession& session, CStandInShutter& device, FuzzInput& input)
{
    const StandInProperty& property = input.Pick(Properties);
    std::string value = input.Bool() ? std::string(input.Pick(Values)) : input.Bytes(40);
    if (input.Bool())
        value += input.Pick(Values);
    const std::string line = "set " + property.name + " " + QuoteWord(value);
    CheckQuoting(line);
    const SplitLine split = SplitCommandLine(line);
    // Only a command that names the property and a value can write it.
    if (!split.error.empty() || split.words.size() != 3 || line.find('\0') != std::string::npos)
        return;
    const std::string& typed = split.words[2];
    const char* name = property.name.c_str();
    const int writesBefore = device.CallsOf(name, Velt::WriteApplied);
    const std::string before = ValueOf(device, name);

    const CommandResult result = RunCommandLine(session, line);
    const ValueRefusal refusal = CheckTypedValue(property.type, property.allowed, property.name, typed);
    if (!refusal.reason.empty()) {
        Require(!result.ok, "a refused text fails the command", line);
        Require(device.CallsOf(name, Velt::WriteApplied) == writesBefore && ValueOf(device, name) == before,
                "a refused text never reaches the device", line);
        return;
    }
    // Out of the limits the device refuses the value itself, which is no fault of the check.
    if (result.code && *result.code == Velt::InvalidPropertyValue && property.hasLimits)
        return;
    Require(result.ok, "an accepted text reads back as typed", line + " -> " + result.text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    CheckQuoting(input.Bytes(120));
    CheckOptions(input);

    auto* device =
        new CStandInShutter(std::vector<StandInProperty>(std::begin(Properties), std::end(Properties)), "StandIn");
    DeviceSession session{DeleteStandIn, device, "StandIn"};
    RunCommandLine(session, "init");
    for (int command = 0; command < 8 && !input.Empty(); ++command)
        CheckSet(session, *device, input);
    return 0;
}
