// velthost's own logic in the process, against its core library: splitting and quoting
// command lines, options, numbers read and written, escaping, did-you-mean, what set says
// of a value read back, the text and JSON shapes of a result, and a pulse train's spreads.
#include "hints.h"
#include "input.h"
#include "json_output.h"
#include "nearest_words.h"
#include "number_format.h"
#include "precise_waits.h"
#include "pulse_train.h"
#include "read_back.h"
#include "scan.h"
#include "results.h"
#include "text_output.h"
#include "value_check.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#if defined(__linux__)
#  include <sys/prctl.h>
#endif

#include <optional>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// A line as typed and what the splitter has to make of it. An empty error means the line splits. A
// line with nothing to run gives no words and no error, while a failed split gives an error and no
// words, so the two can be told apart.
struct SplitCase {
    const char* line;
    Words words;
    const char* error;
};

TEST(VelthostInput, SplitsALineIntoWordsAndQuotesThemBack)
{
    // Quotes may open in the middle of a word: a"b c"d is the single word "ab cd", since quoting
    // protects the blank without ending the word. Inside quotes a backslash escapes a quote or
    // another backslash. A # starts a comment where the line's first word would begin, while a
    // later word such as #not-a-comment is kept.
    const SplitCase cases[] = {
        {"  set  Value\t421\r", {"set", "Value", "421"}, ""},
        {"get \"Out Name\"", {"get", "Out Name"}, ""},
        {"set \"Out Name\" \"\"", {"set", "Out Name", ""}, ""},
        {"set X \"say \\\"hi\\\" \\\\ now\"", {"set", "X", "say \"hi\" \\ now"}, ""},
        {"set X C:\\dir\\file", {"set", "X", "C:\\dir\\file"}, ""}, // a lone backslash stays
        {"set X a\"b c\"d", {"set", "X", "ab cd"}, ""},
        {"  # a comment", {}, ""},
        {"get #not-a-comment", {"get", "#not-a-comment"}, ""},
        {"", {}, ""},
        {"get \"Out Name", {}, "missing closing quote"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.line);
        const SplitLine split = SplitCommandLine(c.line);
        EXPECT_EQ(split.words, c.words);
        EXPECT_EQ(split.error, c.error);
        // Quoted back, the words split into themselves again.
        if (!c.words.empty()) {
            EXPECT_EQ(SplitCommandLine(JoinWords(c.words)).words, c.words) << JoinWords(c.words);
        }
    }
    // The round trip above would accept any quoting that splits back to the same words; this pins
    // the exact form. The empty word needs its quotes or it would vanish, the blank in "Out Name"
    // would make two words, and the backslash in a\b is doubled inside the quotes.
    EXPECT_EQ(JoinWords({"get", "Out Name", "", "#x", "a\\b"}), "get \"Out Name\" \"\" \"#x\" \"a\\\\b\"");
}

// Arguments without the program name, and the expected reading of them. The operands keep the
// order they were typed in, with the options taken out from between them.
struct OptionsCase {
    Words arguments;
    Options::Action action;
    Words operands;
    bool json;
    bool stopOnError;
};

TEST(VelthostInput, OptionsCountWhereverTheyStandUntilDoubleDash)
{
    using Action = Options::Action;
    // After -- even -e and --json are operands, and the -- itself is dropped. A lone - is an
    // operand, not an option. Help and usage errors still report the operands: "m.so Dev
    // --frobnicate" ends as UsageError with m.so and Dev kept.
    const OptionsCase cases[] = {
        {{"m.so", "Dev", "init"}, Action::Run, {"m.so", "Dev", "init"}, false, false},
        {{"--json", "m.so", "Dev", "init", "-e"}, Action::Run, {"m.so", "Dev", "init"}, true, true},
        {{"m.so", "Dev", "--", "-e", "--json"}, Action::Run, {"m.so", "Dev", "-e", "--json"}, false, false},
        {{"m.so", "-"}, Action::Run, {"m.so", "-"}, false, false},
        {{"m.so", "--help"}, Action::Help, {"m.so"}, false, false},
        {{"--version"}, Action::Version, {}, false, false},
        {{"m.so", "Dev", "--frobnicate"}, Action::UsageError, {"m.so", "Dev"}, false, false},
    };
    for (const OptionsCase& c : cases) {
        // The first entry stands for the program name, as in main, and must not turn up among the
        // operands.
        std::vector<const char*> argv = {"velthost"};
        for (const std::string& argument : c.arguments)
            argv.push_back(argument.c_str());
        // The pointers in argv refer to strings held by the table, so they stay valid through the
        // call. No null pointer closes the array, so the parser has to stop at the count it is
        // given.
        const Options options = ParseOptions(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(JoinWords(c.arguments));
        EXPECT_EQ(options.action, c.action);
        EXPECT_EQ(options.operands, c.operands);
        EXPECT_EQ(options.json, c.json);
        EXPECT_EQ(options.stopOnError, c.stopOnError);
    }
}

TEST(VelthostInput, NameListsSplitAtCommasWithoutBlanks)
{
    // An empty list has to give no names instead of one empty name, and blank entries are dropped:
    // " , Dev3 ,\tDev_4-b " starts with a comma after a blank, yet yields two names. Blanks and
    // tabs around a name are trimmed.
    const struct {
        const char* list;
        Words names;
    } cases[] = {
        {"Dev1, Dev2", {"Dev1", "Dev2"}},
        {"Dev1", {"Dev1"}},
        {"", {}},
        {" , Dev3 ,\tDev_4-b ", {"Dev3", "Dev_4-b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(SplitNameList(c.list), c.names);
    }
}

TEST(VelthostInput, NumbersAreReadWhole)
{
    // One text and what each of the four readers returns for it. No value means that the reader
    // must refuse the text, which differs from reading it as 0.
    struct Case {
        const char* text;
        std::optional<int> integer;           // describe, sleep
        std::optional<long long> decimal;     // a typed integer value
        std::optional<long long> hexadecimal; // the same after 0x
        std::optional<double> number;         // a typed float value
    };
    // A reader takes the whole text or nothing, so "12abc", " 5" and "0x" give no value anywhere.
    // The plus sign separates the first two readers: "+5" is refused by ParseInteger and read as 5
    // by ParseDecimalInteger. Leading zeros do not mean octal, so "007" is 7. The last case is one
    // above the largest 32-bit integer: ParseInteger has to refuse it, not wrap it, while the
    // wider readers return it.
    const Case cases[] = {
        {"42", 42, 42, std::nullopt, 42.0},
        {"-200220", -200220, -200220, std::nullopt, -200220.0},
        {"+5", std::nullopt, 5, std::nullopt, 5.0},
        {"007", 7, 7, std::nullopt, 7.0},
        {"0xFF", std::nullopt, std::nullopt, 255, std::nullopt},
        {"-0x10", std::nullopt, std::nullopt, -16, std::nullopt},
        {"1.50", std::nullopt, std::nullopt, std::nullopt, 1.5},
        {"2e3", std::nullopt, std::nullopt, std::nullopt, 2000.0},
        {"12abc", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"+-5", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"0x", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {" 5", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"2147483648", std::nullopt, 2147483648LL, std::nullopt, 2147483648.0}, // beyond 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInteger(c.text), c.integer);
        EXPECT_EQ(ParseDecimalInteger(c.text), c.decimal);
        EXPECT_EQ(ParseHexadecimalInteger(c.text), c.hexadecimal);
        EXPECT_EQ(ParseDecimalNumber(c.text), c.number);
    }
    EXPECT_EQ(FormatNumber(0.25), "0.25");
    EXPECT_EQ(FormatNumber(1e30), "1e+30");
    // Milliseconds keep three decimals even when the number is whole, unlike FormatNumber, which
    // writes no trailing zeros.
    EXPECT_EQ(FormatMilliseconds(1000), "1000.000");
}

TEST(VelthostInput, PrintableEscapesControlAndHighBytesAndCutsLongTexts)
{
    // Escaping goes byte by byte, so the two bytes of a UTF-8 letter come out as two escapes and
    // the terminal never receives the raw escape sequence.
    EXPECT_EQ(Printable("get \x1b[31m\xC3\xA9\x7f"), "get \\x1b[31m\\xc3\\xa9\\x7f");
    // The length is passed explicitly because a std::string built from the bare literal would end
    // at the zero byte.
    EXPECT_EQ(Printable(std::string("a\0b", 3)), "a\\x00b");
    // The limit counts the bytes kept, and the note gives the full length: 4 of 200 bytes stay.
    // The next check is the boundary: a text of exactly the limit comes back uncut and without a
    // note.
    EXPECT_EQ(Printable(std::string(200, 'x'), 4), "xxxx... (200 bytes)");
    EXPECT_EQ(Printable(std::string(MessageTextLimit, 'x')), std::string(MessageTextLimit, 'x'));
}

TEST(VelthostSession, DidYouMeanForgivesCaseBlanksAndOneSlipInFour)
{
    EXPECT_EQ(EditDistance("vaule", "value"), 1u); // neighbours swapped
    // Swapping neighbours costs one step, but a swapped pair may not be edited again. Under the
    // unrestricted distance "abc" would reach "ca" in two steps, by dropping the b and swapping;
    // here the answer is 3.
    EXPECT_EQ(EditDistance("abc", "ca"), 3u);
    EXPECT_EQ(EditDistance("", "open"), 4u);

    const Words commands = {"init", "get", "set", "open", "close"};
    // The four names that differ in their last digit make ties possible, which the hint has to
    // limit.
    const Words properties = {"Value",
                              "Shutter",
                              "Direct Digital Out 0",
                              "Direct Digital Out 1",
                              "Direct Digital Out 2",
                              "Direct Digital Out 3"};
    const std::string longName(300, 'V');
    // Case and the underscore for a blank cost nothing, so "direct_digital_out_1" matches one name
    // exactly and its three neighbours are not offered. "Direct Digital Out 8" is one character
    // away from four names, of which the hint lists the first three. Names with blanks are quoted
    // in the hint. The candidates are references, so the lists above have to outlive the table.
    const struct {
        const Words& candidates;
        const char* typed;
        const char* hint;
    } cases[] = {
        {commands, "opne", "did you mean open?"},
        {commands, "GET", "did you mean get?"}, // a case-only match wins over "set"
        {commands, "frobnicate", ""},
        {properties, "vaule", "did you mean Value?"},
        {properties, "direct_digital_out_1", "did you mean \"Direct Digital Out 1\"?"},
        {properties, "Direct Digital Out 8",
         "did you mean \"Direct Digital Out 0\", \"Direct Digital Out 1\" or \"Direct Digital Out 2\"?"},
        {properties, longName.c_str(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(DidYouMean(c.candidates, c.typed), c.hint);
    }
}

// The hint needs two things from the error text: the status code -200220 and the name of the
// device that was asked for. The second text names Dev2 under another code, and the third has the
// code but names no device, so both must stay without a hint.
TEST(VelthostSession, AMissingDeviceIsHintedOnlyForTheDriversInvalidDeviceError)
{
    // The tests' driver is the simulator, whose one device is Dev1.
    const struct {
        const char* text;
        const char* hint;
    } cases[] = {
        {"DAQmxCreateDOChan: Device identifier is invalid.; Device Specified: Dev2; Status Code: -200220",
         "NI-DAQmx has Dev1 (USB-6501); this device drives Dev2: rename it to Dev2 in NI MAX"},
        {"DAQmxWriteDigitalLines: Device cannot be accessed.; Device Specified: Dev2; Status Code: -201003", ""},
        {"DAQmxCreateDOChan: Device identifier is invalid.; Status Code: -200220", ""},
    };
    std::vector<DaqmxDevice> devices;
    std::string failure;
    // The expected hint names a device found by this scan, so a failed scan ends the test here
    // with its reason instead of failing the cases below with misleading differences.
    ASSERT_TRUE(ScanDaqmxDevices(devices, failure)) << failure;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MissingDeviceHint(c.text, devices), c.hint);
    }
}

TEST(VelthostSession, SetComparesTheValueReadBackWithWhatWasTyped)
{
    // The property type decides what counts as equal. Integers compare as numbers, so "+5" matches
    // "5", but "5abc" does not match "5". Floats may differ by the rounding to four decimals:
    // 1.23456 against 1.2346 is 0.00004 apart and passes, 1.5 against 1.4999 is 0.0001 apart and
    // does not. Strings compare exactly, case included, and 0xFF gets no number hint there.
    // 4294967296 is 2 to the 32nd, which reads back as 0 once cut to 32 bits.
    const struct {
        Velt::PropertyType type;
        const char* typed;
        const char* readBack;
        const char* message; // empty: reads back as typed
        const char* hint;
    } cases[] = {
        {Velt::IntegerType, "421", "421", "", ""},
        {Velt::IntegerType, "+5", "5", "", ""},
        {Velt::IntegerType, "007", "7", "", ""},
        {Velt::IntegerType, "0xFF", "0", "Value reads back 0, not 0xFF", "did you mean 255?"},
        {Velt::IntegerType, "abc", "0", "Value reads back 0, not abc", ""},
        {Velt::IntegerType, "5abc", "5", "Value reads back 5, not 5abc", ""},
        {Velt::IntegerType, "4294967296", "0", "Value reads back 0, not 4294967296", ""},
        {Velt::FloatType, "1.50", "1.5", "", ""},
        {Velt::FloatType, "1.23456", "1.2346", "", ""}, // the four decimals a float property keeps
        {Velt::FloatType, "1e2", "100.0000", "", ""},
        {Velt::FloatType, "0.00004", "0.0000", "", ""},
        {Velt::FloatType, "1.5", "1.4999", "Value reads back 1.4999, not 1.5", ""},
        {Velt::FloatType, "1.5", "abc", "Value reads back abc, not 1.5", ""},
        {Velt::StringType, "fast", "fast", "", ""},
        {Velt::StringType, "Fast", "fast", "Value reads back fast, not Fast", ""},
        {Velt::StringType, "0xFF", "0", "Value reads back 0, not 0xFF", ""},
        {Velt::StringType, "a b", "", "Value reads back \"\", not \"a b\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The name is passed in just for the message; the comparison rests on the type and the two
        // texts.
        const ReadBackMismatch mismatch = CompareReadBack(c.type, "Value", c.typed, c.readBack);
        EXPECT_EQ(mismatch.message, c.message);
        EXPECT_EQ(mismatch.hint, c.hint);
    }
}

TEST(VelthostSession, SetSendsOnlyTextsTheDeviceReadsAsTyped)
{
    const Words none;
    const Words levels = {"0", "1"};
    const Words modes = {"fast", "slow"};
    // The host's buffer also holds the closing zero byte, so the longest text that fits is one
    // byte shorter than the capacity. These two strings stand on either side of that limit.
    const std::string longest(Velt::HostStringCapacity - 1, 'a');
    const std::string tooLong(Velt::HostStringCapacity, 'a');
    const std::string zeros = std::string(1029, '0') + "1"; // the number 1, yet too long to read back
    // A number too large to hold is still reported as out of range, not as malformed: twenty nines
    // for an integer, 1e999 for a float. Hints appear where the typed text has an exact value the
    // property can take, so 1e2 suggests 100 and 3.9 suggests nothing. Allowed values are matched
    // as text and take precedence over the number rules: "01" and "1.0" are refused for levels 0
    // and 1, with the list as the hint.
    const struct {
        Velt::PropertyType type;
        const Words& allowed;
        // Some of these pointers lead into the strings built above, so those strings must live as
        // long as the table.
        const char* typed;
        const char* reason; // empty: sent
        const char* hint;
    } cases[] = {
        {Velt::IntegerType, none, "421", "", ""},
        {Velt::IntegerType, none, "+5", "", ""},
        {Velt::IntegerType, none, "-2147483648", "", ""},
        {Velt::IntegerType, none, "2147483647", "", ""},
        {Velt::IntegerType, none, "-2147483649", "X takes integers from -2147483648 to 2147483647", ""},
        {Velt::IntegerType, none, "2147483648", "X takes integers from -2147483648 to 2147483647", ""},
        {Velt::IntegerType, none, "99999999999999999999", "X takes integers from -2147483648 to 2147483647", ""},
        {Velt::IntegerType, none, "0xFF", "X takes a decimal integer: an optional sign and digits",
         "did you mean 255?"},
        {Velt::IntegerType, none, "1e2", "X takes a decimal integer: an optional sign and digits", "did you mean 100?"},
        // A hexadecimal number gets its decimal form exactly while that is a 32-bit integer.
        {Velt::IntegerType, none, "-0x80000000", "X takes a decimal integer: an optional sign and digits",
         "did you mean -2147483648?"},
        {Velt::IntegerType, none, "-0x80000001", "X takes a decimal integer: an optional sign and digits", ""},
        {Velt::IntegerType, none, "0x7FFFFFFF", "X takes a decimal integer: an optional sign and digits",
         "did you mean 2147483647?"},
        {Velt::IntegerType, none, "0x80000000", "X takes a decimal integer: an optional sign and digits", ""},
        {Velt::IntegerType, none, "3.9", "X takes a decimal integer: an optional sign and digits", ""},
        {Velt::IntegerType, none, "0b101", "X takes a decimal integer: an optional sign and digits", ""},
        {Velt::IntegerType, none, "12abc", "X takes a decimal integer: an optional sign and digits", ""},
        {Velt::IntegerType, none, " 7", "X takes a decimal integer: an optional sign and digits", ""},
        {Velt::IntegerType, none, "", "X takes a decimal integer: an optional sign and digits", ""},
        {Velt::IntegerType, none, "+-5", "X takes a decimal integer: an optional sign and digits", ""},
        {Velt::FloatType, none, "-1.5", "", ""},
        {Velt::FloatType, none, "2E-3", "", ""},
        {Velt::FloatType, none, ".5", "", ""},
        {Velt::FloatType, none, "5.", "", ""},
        {Velt::FloatType, none, "1e53", "X takes numbers below 1e53 in magnitude", ""},
        {Velt::FloatType, none, "1e999", "X takes numbers below 1e53 in magnitude", ""},
        {Velt::FloatType, none, "inf", "X takes a decimal number, such as 1.5 or 2e3", ""},
        {Velt::FloatType, none, "nan", "X takes a decimal number, such as 1.5 or 2e3", ""},
        {Velt::FloatType, none, "1,5", "X takes a decimal number, such as 1.5 or 2e3", ""},
        {Velt::FloatType, none, "1e", "X takes a decimal number, such as 1.5 or 2e3", ""},
        {Velt::FloatType, none, "0x2", "X takes a decimal number, such as 1.5 or 2e3", "did you mean 2?"},
        {Velt::IntegerType, levels, "1", "", ""},
        {Velt::IntegerType, levels, "01", "01 is none of the values of X", "X takes one of: 0, 1"},
        {Velt::IntegerType, levels, "1.0", "1.0 is none of the values of X", "X takes one of: 0, 1"},
        {Velt::StringType, modes, "Fast", "Fast is none of the values of X",
         "did you mean fast? X takes one of: fast, slow"},
        {Velt::StringType, none, "", "", ""},
        {Velt::StringType, none, "0xFF", "", ""},
        // A value comes back through the host's buffer, so a text must fit it to read back.
        {Velt::StringType, none, longest.c_str(), "", ""},
        {Velt::StringType, none, tooLong.c_str(), "X takes texts of up to 1023 bytes, not 1024", ""},
        {Velt::IntegerType, none, zeros.c_str(), "X takes texts of up to 1023 bytes, not 1030", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const ValueRefusal refusal = CheckTypedValue(c.type, c.allowed, "X", c.typed);
        EXPECT_EQ(refusal.reason, c.reason);
        EXPECT_EQ(refusal.hint, c.hint);
    }
}

// A result as the commands fill it, for the output shapes.
CommandResult Result(const char* command, ResultShape shape)
{
    // The fields not set here keep their defaults, and the expected outputs rely on them: ok is
    // true, code is 0 and the text is empty.
    CommandResult result;
    result.command = command;
    result.shape = shape;
    return result;
}

TEST(VelthostOutput, EachShapeAsTextLinesAndAsOneJsonObject)
{
    using nlohmann::json;
    CommandResult get = Result("get Value", ResultShape::Value);
    get.name = "Value";
    get.value = "421";
    // A value that is missing means the property gave no answer. The text output leaves its line
    // out, while JSON keeps the name with null, so a reader can still match the answers to the
    // names asked for.
    CommandResult several = Result("get Value Nope", ResultShape::NamedValues);
    several.values = {{"Value", "421"}, {"Nope", std::nullopt}};
    several.ok = false;
    several.code = 2;
    several.text = "no such property";
    several.hint = "did you mean Name?";
    // This failure carries no error code of its own. With ok false and the code left at 0, JSON
    // writes null for the code, so that a failed command does not show the number that stands for
    // success.
    CommandResult set = Result("set Value 0xFF", ResultShape::NamedValue);
    set.name = "Value";
    set.value = "0";
    set.ok = false;
    set.text = "set Value 0xFF: Value reads back 0, not 0xFF";
    set.hint = "did you mean 255?";
    CommandResult state = Result("state", ResultShape::FullState);
    state.state.open = true;
    state.state.delayMs = 2.5;
    CommandResult undriven = Result("state", ResultShape::FullState);
    undriven.state.levels = LineLevels::NotYetDriven;
    CommandResult unknown = Result("state", ResultShape::FullState);
    // Filled by position, so the order of the fields in the state's type matters here: swapping
    // two fields of the same type would still compile and change what this case tests.
    unknown.state = {true, true, std::nullopt, true, LineLevels::Unknown, "open: error 1"};
    // Open reports less of the state than the state command does: the JSON for this shape has just
    // the open flag and whether the last request failed.
    CommandResult open = Result("open", ResultShape::OpenState);
    open.state.open = true;
    CommandResult help = Result("help set", ResultShape::Lines);
    help.lines = {"usage: set NAME VALUE", "example: set Value 421"};
    CommandResult sleep = Result("sleep 5", ResultShape::Nothing);
    sleep.milliseconds = 5.25;
    CommandResult read = Result("read port0", ResultShape::Port);
    read.port = {"Dev1/port0", 0x0A};
    CommandResult wiring = Result("check-wiring", ResultShape::Wiring);
    wiring.ok = false;
    wiring.text = "check-wiring: 1 of 2 lines not ok";
    // In order: the output and input ports, one row for each line, the samples as driven and read
    // bytes, and the outcome. A row holds the line, its verdict, the lines it is mixed up with,
    // the words, the advice and the lines that followed it.
    wiring.wiring = {"Dev1/port1",
                     "Dev1/port0",
                     {{0, "ok", {}, "ok", "", {0}}, {1, "crossed", {2}, "crossed with line 2", "swap them", {2}}},
                     {{0x00, 0x00}, {0xFF, 0xFF}},
                     WiringOutcome::Faults};
    // Nothing wired: one verdict in words, every row still in JSON.
    CommandResult unwired = wiring;
    unwired.wiring.rows = {{0, "reads-high", {}, "reads high", "wire it", {}}};
    unwired.wiring.outcome = WiringOutcome::NoLoopback;

    const struct {
        // A reference to one of the results above, so a change to a result before the loop would
        // change its case. The new value for get further down is set after the loop for that
        // reason.
        const CommandResult& result;
        Words text;
        const char* json;
    } cases[] = {
        {get, {"421"}, R"({"command":"get Value","ok":true,"code":0,"text":"","name":"Value","value":"421"})"},
        {several,
         {"Value = 421"},
         R"({"command":"get Value Nope","ok":false,"code":2,"text":"no such property","hint":"did you mean Name?",
             "values":[{"name":"Value","value":"421"},{"name":"Nope","value":null}]})"},
        {set,
         {"Value = 0"},
         R"({"command":"set Value 0xFF","ok":false,"code":null,"text":"set Value 0xFF: Value reads back 0, not 0xFF",
             "hint":"did you mean 255?","name":"Value","value":"0"})"},
        {state,
         {"open, not busy, delay 2.5 ms"},
         R"({"command":"state","ok":true,"code":0,"text":"","state":{"open":true,"lastRequestFailed":false,
             "lines":"driven","linesUnknownBecause":null,"linesReleasedBy":null,"busy":false,"delayMs":2.5}})"},
        {undriven,
         {"closed (not yet driven: the lines keep their levels from before), not busy, no delay"},
         R"({"command":"state","ok":true,"code":0,"text":"","state":{"open":false,"lastRequestFailed":false,
             "lines":"notYetDriven","linesUnknownBecause":null,"linesReleasedBy":null,"busy":false,"delayMs":null}})"},
        {unknown,
         {"the device's flag says open, but a write failed (open: error 1): the lines' levels are unknown; busy, "
          "no delay"},
         R"({"command":"state","ok":true,"code":0,"text":"","state":{"open":true,"lastRequestFailed":true,
             "lines":"unknown","linesUnknownBecause":"open: error 1","linesReleasedBy":null,"busy":true,"delayMs":null}})"},
        {open,
         {"open"},
         R"({"command":"open","ok":true,"code":0,"text":"","state":{"open":true,"lastRequestFailed":false}})"},
        {help,
         {"usage: set NAME VALUE", "example: set Value 421"},
         R"({"command":"help set","ok":true,"code":0,"text":"","lines":["usage: set NAME VALUE","example: set Value 421"]})"},
        {sleep, {}, R"({"command":"sleep 5","ok":true,"code":0,"text":""})"},
        {read,
         {"Dev1/port0 = 10 (0x0A)", "line  0 1 2 3 4 5 6 7", "level 0 1 0 1 0 0 0 0"},
         R"({"command":"read port0","ok":true,"code":0,"text":"","port":"Dev1/port0",
             "levels":[0,1,0,1,0,0,0,0],"number":10})"},
        {wiring,
         {"Dev1/port1 wired line for line to Dev1/port0, 2 patterns:", "  line 0  ok", "  line 1  crossed with line 2",
          "          swap them", "1 of 2 lines not ok"},
         R"({"command":"check-wiring","ok":false,"code":null,"text":"check-wiring: 1 of 2 lines not ok",
             "output":"Dev1/port1","input":"Dev1/port0","verdict":"faults",
             "wires":[{"line":0,"verdict":"ok","with":[],"text":"ok","advice":"","followedBy":[0]},
                      {"line":1,"verdict":"crossed","with":[2],"text":"crossed with line 2","advice":"swap them",
                       "followedBy":[2]}],
             "samples":[{"driven":0,"read":0},{"driven":255,"read":255}]})"},
        {unwired,
         {"Dev1/port1 wired line for line to Dev1/port0, 2 patterns:",
          "  no line of Dev1/port0 follows Dev1/port1: no loopback is wired"},
         R"({"command":"check-wiring","ok":false,"code":null,"text":"check-wiring: 1 of 2 lines not ok",
             "output":"Dev1/port1","input":"Dev1/port0","verdict":"no-loopback",
             "wires":[{"line":0,"verdict":"reads-high","with":[],"text":"reads high","advice":"wire it",
                       "followedBy":[]}],
             "samples":[{"driven":0,"read":0},{"driven":255,"read":255}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result.command);
        EXPECT_EQ(TextResultLines(c.result, false), c.text);
        // The keys in the order given, the order docs/velthost.md shows.
        EXPECT_EQ(JsonResultLine(c.result, false), nlohmann::ordered_json::parse(c.json).dump());
    }
    // The second argument asks for the time taken. Without it, the same result gave no text line
    // and no "ms" key in the table above.
    EXPECT_EQ(TextResultLines(sleep, true), Words{"sleep 5: 5.250 ms"});
    EXPECT_EQ(json::parse(JsonResultLine(sleep, true))["ms"], 5.25);
    // Bytes that are no UTF-8 become U+FFFD instead of ending the output.
    get.value = "caf\xE9";
    EXPECT_EQ(json::parse(JsonResultLine(get, false))["value"], "caf\xEF\xBF\xBD");
    // A result with an empty command prints nothing at all, not even an empty JSON object.
    EXPECT_EQ(JsonResultLine(Result("", ResultShape::Nothing), false), ""); // a comment line
}

TEST(VelthostOutput, ScanShowsSerialNumbersInHexadecimalInTextAndJsonAlike)
{
    // The two names differ in length to show the alignment: the column is as wide as Lab_Dev12
    // plus two blanks. The two serial numbers show that the hexadecimal form has capital letters,
    // no prefix and no padding, so 0xF is F. In JSON it is a string, since JSON has no hexadecimal
    // numbers.
    const std::vector<DaqmxDevice> devices = {{"Dev1", "USB-6501", 0x1A2B3C4D}, {"Lab_Dev12", "USB-6501", 0xF}};
    EXPECT_EQ(ScanLines(devices), (Words{"Dev1       USB-6501  1A2B3C4D", "Lab_Dev12  USB-6501  F"}));
    EXPECT_EQ(JsonScanLine(devices), nlohmann::ordered_json::parse(R"({"ok":true,"text":"","devices":[
        {"name":"Dev1","productType":"USB-6501","serialNumber":"1A2B3C4D"},
        {"name":"Lab_Dev12","productType":"USB-6501","serialNumber":"F"}]})")
                                         .dump());
    // No devices give no lines at all, so a caller that wants to say so has to do it itself.
    EXPECT_EQ(ScanLines({}), Words{});
}

TEST(VelthostOutput, PropertyTableAlignsColumnsAndMarksUnansweredCells)
{
    // The allowed column has three sources. With no list of values the two limits are shown, here
    // 0 .. 255.
    PropertyRow level{"Level", "integer", false, false, "0", {}, 0.0, 255.0, false};
    PropertyRow mode{"Mode", "string", false, true, "slow", {"fast", "slow"}, std::nullopt, std::nullopt, false};
    // A missing optional prints as ?. An empty list and missing limits could also mean that there
    // is no restriction, so the last flag tells that the question about allowed values went
    // unanswered.
    PropertyRow odd{"Odd", std::nullopt, std::nullopt, true, std::nullopt, {}, std::nullopt, std::nullopt, true};
    EXPECT_EQ(PropertyTableLines({level, mode, odd}), (Words{"name   type     read-only  pre-init  value  allowed",
                                                             "Level  integer  no         no        0      0 .. 255",
                                                             "Mode   string   no         yes       slow   fast, slow",
                                                             "Odd    ?        ?          yes       ?      ?"}));
}

TEST(VelthostPulseTrain, SpreadTakesTheMiddleOfAnEvenCountAndNoneOfNothing)
{
    struct SpreadCase {
        std::vector<double> values;
        double min, median, max;
    };
    // The values come unsorted on purpose, since the median depends on their order. For 4, 1, 3, 2
    // the sorted middle pair is 2 and 3, which gives 2.5.
    const SpreadCase cases[] = {
        {{7}, 7, 7, 7},
        {{3, 1, 2}, 1, 2, 3},
        {{4, 1, 3, 2}, 1, 2.5, 4},
        {{2.5, 2.5, 9, 0.5}, 0.5, 2.5, 9},
    };
    for (const SpreadCase& c : cases) {
        const std::optional<Spread> spread = SpreadOf(c.values);
        // Stops the test on a missing spread, because the checks below dereference it.
        ASSERT_TRUE(spread);
        EXPECT_EQ(spread->min, c.min);
        EXPECT_EQ(spread->median, c.median);
        EXPECT_EQ(spread->max, c.max);
    }
    EXPECT_FALSE(SpreadOf({}));
}

#if defined(__linux__)
TEST(VelthostPulseTrain, PreciseWaitsGiveTheThreadsTimerSlackBack)
{
    // A slack of its own first, so that giving back the default would not pass for it.
    const int before = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    // The slack is a setting of the calling thread, in nanoseconds. If it cannot be set, the
    // checks that follow would prove nothing, hence the assertion.
    ASSERT_EQ(prctl(PR_SET_TIMERSLACK, 70000UL, 0, 0, 0), 0);
    {
        // The object needs a name: an unnamed temporary would be destroyed at the end of this
        // statement, and the slack would be back before it is checked. The inner block ends its
        // life ahead of the last check.
        const PreciseWaits waits;
        EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 1);
    }
    EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 70000);
    // Puts back what the thread had before, so that tests run later on the same thread keep their
    // usual timing.
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(before), 0, 0, 0);
}
#endif

// A train of 5 ms pulses every 20 ms that completed these pulses (start, width).
PulseTrainResult TrainOf(std::vector<PulseTiming> pulses)
{
    PulseTrainResult train;
    // The plan reads width, count, period. The count is taken from the vector here, before the
    // next line moves it away.
    train.plan = {5, static_cast<int>(pulses.size()), 20};
    train.pulses = std::move(pulses);
    // Derives the figures from the plan and the pulses, so both have to be in place first.
    SummarizePulses(train);
    return train;
}

TEST(VelthostPulseTrain, FiguresCountEveryPeriodTheWorstStartAndTheLatePulses)
{
    // The figures expected of a train. Periods are the gaps between neighbouring starts, so one
    // pulse has a width but no period. The worst start error is a distance and counts early starts
    // too: a start at 17 for a planned 20 gives 3, yet no late pulse. Pulses are numbered from 1,
    // and a latest pulse of 0 means none was late.
    struct FigureCase {
        std::vector<PulseTiming> pulses;
        std::vector<double> widths; // min, median, max; empty for none
        std::vector<double> periods;
        double worstStartError;
        int late;
        double latest;
        int latestPulse;
    };
    // In the last case the starts 0, 32, 51 and 61 stand against a plan of 0, 20, 40 and 60. They
    // are 0, 12, 11 and 1 ms behind, so two pulses are late and pulse 2 is the latest. The periods
    // 32, 19 and 10 sort to 10, 19, 32.
    const FigureCase cases[] = {
        {{}, {}, {}, 0, 0, 0, 0},
        {{{0, 5}}, {5, 5, 5}, {}, 0, 0, 0, 0},
        // 1 ms after the plan is not yet late; early is never late.
        {{{0, 5}, {21, 6}}, {5, 5.5, 6}, {21, 21, 21}, 1, 0, 0, 0},
        {{{0, 5}, {17, 5}}, {5, 5, 5}, {17, 17, 17}, 3, 0, 0, 0},
        {{{0, 4}, {20, 5}, {43, 7}}, {4, 5, 7}, {20, 21.5, 23}, 3, 1, 3, 3},
        // The latest is the one furthest behind its plan, not the last one late.
        {{{0, 5}, {32, 5}, {51, 5}, {61, 5}}, {5, 5, 5}, {10, 19, 32}, 12, 2, 12, 2},
    };
    for (const FigureCase& c : cases) {
        SCOPED_TRACE(c.pulses.size());
        const PulseTrainResult train = TrainOf(c.pulses);
        // Turns a spread into a list, empty when there is none, so that a missing spread and its
        // figures can be checked with one comparison.
        const auto asList = [](const std::optional<Spread>& spread) {
            return spread ? std::vector<double>{spread->min, spread->median, spread->max} : std::vector<double>{};
        };
        EXPECT_EQ(asList(train.widthsMs), c.widths);
        EXPECT_EQ(asList(train.periodsMs), c.periods);
        EXPECT_EQ(train.worstStartErrorMs, c.worstStartError);
        EXPECT_EQ(train.latePulses, c.late);
        EXPECT_EQ(train.latestMs, c.latest);
        EXPECT_EQ(train.latestPulse, c.latestPulse);
    }
}

TEST(VelthostPulseTrain, WordsTellTheLatePulsesWhatRealTimeGotAndAWidthBelowTheCalls)
{
    // Pulses 2 and 3 both start 12 ms behind their plan, at 32 for 20 and at 52 for 40. On such a
    // tie the words name the first.
    PulseTrainResult train = TrainOf({{0, 5}, {32, 5}, {52, 5}});
    EXPECT_EQ(PulseTrainLines(train)[3], "late: 2 pulses started more than 1 ms after the plan, the latest 12.000 ms "
                                         "after (pulse 2)");
    // The last figure of the pulse is the time the device's calls took, 6.25 ms, which is more
    // than the 5 ms width and brings up the note.
    train = TrainOf({{0, 5, 0, 5, 6.25}});
    train.realTime = RealTimeGrant{false, "", "SCHED_FIFO 50: Operation not permitted", false, ""};
    const std::vector<std::string> expected = {
        "late: none (no pulse started more than 1 ms after its plan)",
        "real-time refused: SCHED_FIFO 50: Operation not permitted; ran at normal priority",
        "note: the width (5 ms) is shorter than the device's calls take (median 6.250 ms): the lines cannot follow "
        "it as planned"};
    const std::vector<std::string> lines = PulseTrainLines(train);
    // The range below starts at the fourth line, so the count has to be certain before the
    // iterator moves there.
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), expected);
    // Calls as long as the width leave it alone; without real-time nothing is said of it.
    train = TrainOf({{0, 5, 0, 5, 5}});
    // The three lines of figures and the one about late pulses remain. The note needs calls longer
    // than the width, and 5 ms against 5 ms is not longer.
    EXPECT_EQ(PulseTrainLines(train).size(), 4U);
}

TEST(VelthostPulseTrain, PulsesOffThePlanAreCountedWithTheFurthest)
{
    // 5 ms every 20 ms: a width is off beyond 1 ms, a period beyond 4 ms (20 %).
    const struct {
        const char* what;
        std::vector<PulseTiming> pulses;
        int off;
        const char* worst; // pulse, "width" or "period", ms; empty for none
    } cases[] = {
        {"on the plan", {{0, 5}, {20, 5}, {40, 5}}, 0, ""},
        {"within both tolerances", {{0, 5.9}, {23.9, 4.1}, {40, 6}}, 0, ""},
        {"one width off", {{0, 5}, {20, 6.5}, {40, 5}}, 1, "2 width 6.5"},
        {"one period off", {{0, 5}, {20, 5}, {45, 5}}, 1, "3 period 25"},
        {"a pulse off twice counts once", {{0, 5}, {25, 7}}, 1, "2 period 25"},
        {"the furthest of several", {{0, 3.5}, {20, 7}, {46, 5}}, 3, "3 period 26"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PulseTrainResult train = TrainOf(c.pulses);
        EXPECT_EQ(train.offPlanPulses, c.off);
        std::string worst;
        // The furthest figure exists just when some pulse is off; otherwise the text stays empty,
        // as the table expects.
        if (train.worstOffPlan) {
            const OffPlanFigure& figure = *train.worstOffPlan;
            worst = std::to_string(figure.pulse) + (figure.period ? " period " : " width ") + FormatNumber(figure.ms);
        }
        EXPECT_EQ(worst, c.worst);
    }
    // The plan of 0.5 ms every 10 ms: 20 % is below 1 ms, so 1 ms decides.
    PulseTrainResult narrow;
    narrow.plan = {0.5, 3, 10};
    // The width 2.994 misses the plan by 2.494 ms and counts. The width 1.4 misses by 0.9 ms, far
    // over 20 % of 0.5 ms but below 1 ms, and does not. Both periods are exactly 10 ms.
    narrow.pulses = {{0, 0.5}, {10, 2.994}, {20, 1.4}};
    SummarizePulses(narrow);
    EXPECT_EQ(narrow.offPlanPulses, 1);
}

TEST(VelthostPulseTrain, WordsAndJsonCountTheCutPulseAndNoteThePulsesOffThePlan)
{
    using nlohmann::json;
    PulseTrainResult train;
    train.plan = {50, 1000, 100};
    // Twelve pulses start exactly on time, and the fourth is 62 ms wide instead of 50. For this
    // plan 20 % of the width is 10 ms, more than 1 ms, so that share is the tolerance, and the 12
    // ms miss exceeds it.
    for (int k = 0; k < 12; ++k)
        train.pulses.push_back({100.0 * k, k == 3 ? 62.0 : 50.0});
    train.end = PulseTrainEnd::Interrupted;
    // The pulse that was under way at the interruption is kept apart from the completed ones. It
    // would be the 13th, due at 12 times 100 ms, and its short width must not count as off the
    // plan.
    train.cutShort = PulseTiming{1200, 40.4};
    SummarizePulses(train);
    const std::vector<std::string> lines = PulseTrainLines(train);
    ASSERT_GE(lines.size(), 5U);
    EXPECT_EQ(lines[0], "12 of 1000 pulses of 50 ms every 100 ms, and a 13th cut short after 40.400 ms");
    EXPECT_EQ(lines.back(), "note: 1 of 12 pulses off the plan by more than 1 ms and 20 %; the furthest, pulse 4, "
                            "was 62.000 ms wide for 50 ms planned (the machine's timing: see \"How fine a pulse can "
                            "be\")");
    PulseTrainResult cut = train;
    // Each pair is the number of completed pulses and the ordinal of the one after them. 11, 12
    // and 13 take "th" in spite of their last digit, also within a larger number such as 112,
    // whereas 21 goes back to "st".
    for (const auto& [count, ordinal] : {std::pair{0, "1st"},
                                         {1, "2nd"},
                                         {2, "3rd"},
                                         {10, "11th"},
                                         {11, "12th"},
                                         {12, "13th"},
                                         {20, "21st"},
                                         {111, "112th"}}) {
        // The wording depends on how many pulses there are, not on their times, so the zero-filled
        // entries that resize adds do no harm and the figures need not be summed up again.
        cut.pulses.resize(static_cast<std::size_t>(count));
        EXPECT_EQ(CutShortWords(cut), std::string(", and a ") + ordinal + " cut short after 40.400 ms");
    }

    CommandResult result;
    result.command = "pulse 50 1000 100";
    result.ok = false;
    result.shape = ResultShape::PulseTrain;
    result.train = train;
    // at() throws when a key is missing, which fails the test, while reading a missing key with []
    // on a value that is not const would quietly add a null.
    const json pulse = json::parse(JsonResultLine(result, false)).at("pulse");
    EXPECT_EQ(pulse.at("completed"), 12);
    EXPECT_EQ(pulse.at("cutShort"), json::parse(R"({"startMs":1200.0,"widthMs":40.4})"));
    EXPECT_EQ(pulse.at("offPlan"), json::parse(R"({"count":1,"toleranceMs":1.0,"toleranceShare":0.2,
        "worst":{"pulse":4,"figure":"width","ms":62.0,"plannedMs":50.0}})"));
    result.train = TrainOf({{0, 5}});
    const json plain = json::parse(JsonResultLine(result, false)).at("pulse");
    // Both keys have to be present with null when there is nothing to report, so a reader of the
    // JSON finds the same keys for any train.
    EXPECT_TRUE(plain.at("cutShort").is_null());
    EXPECT_EQ(plain.at("offPlan").at("count"), 0);
    EXPECT_TRUE(plain.at("offPlan").at("worst").is_null());
}

// The medians decide here, not single pulses, and the tolerance passed in, 1 ms, holds for widths
// and periods alike. Periods of 22 ms are therefore off, though the count of pulses off the plan
// would let them pass with its 4 ms. A train without a period or without a pulse has no median to
// compare and counts as off, so too short a run cannot pass as on time.
TEST(VelthostPulseTrain, TimingIsOffThePlanWhenEitherMedianMissesItOrIsMissing)
{
    const struct {
        const char* what;
        std::vector<PulseTiming> pulses;
        bool off;
    } cases[] = {
        {"on the plan", {{0, 5}, {20, 5}, {40, 5}}, false},
        {"within the tolerance", {{0, 5.9}, {20.9, 5.9}, {41.8, 4.1}}, false},
        {"widths off", {{0, 6.5}, {20, 6.5}, {40, 6.5}}, true},
        {"periods off", {{0, 5}, {22, 5}, {44, 5}}, true},
        {"no period", {{0, 5}}, true},
        {"no pulse", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TimingOffPlan(TrainOf(c.pulses), 1.0), c.off);
    }
}

} // namespace
