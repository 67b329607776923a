// velthost run as a program, as a user runs it: the catalogue, scripts of commands from
// arguments and from standard input, failures with the device's own text, quoting, the
// device's clean-up however the session ends, and a session with the real module.
#include "session_fixture.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#  include <signal.h>
#endif

namespace {

// The output is compared whole, column padding included. Names are padded to the longest one plus
// two blanks: FakeShutter has 11 letters and 2 blanks, FakeMeter 9 letters and 4, so both
// descriptions start after 13 characters.
TEST(VelthostCatalogue, ListsEveryDeviceWithTheVersions)
{
    const VelthostRun run = RunVelthost({FAKE_MODULE_PATH});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "module version 1, device interface 53\n"
                       "FakeShutter  A shutter for testing velthost\n"
                       "FakeMeter    A device of another kind\n");
    EXPECT_EQ(run.err, "");
}

// One command line that velthost turns down before it runs a command. The message is searched for
// within standard error, so text around it, such as a path or a loader's own words, may vary.
struct RefusalCase {
    const char* what;
    Lines arguments;
    const char* message; // expected within standard error
};

// Exit code 2 sets a run that never got to its commands apart from one whose command failed, which
// ends with 1. Standard output has to stay empty, so that a caller reading it never takes a usage
// text or an error for a result.
TEST(VelthostCatalogue, RefusesWhatItCannotDriveWithAMessageAndExitCode2)
{
    // The file carries the suffix of a real module, so its content and not its name has to be what
    // makes the load fail.
    const std::string textFile = TestFilePath(std::string("text") + MODULE_SUFFIX);
    WriteTextFile(textFile, "this is a text file, not a library\n");
    // The misspelt name differs from FakeShutter both in case and by a missing t, so the
    // suggestion has to bridge the two at once.
    const RefusalCase cases[] = {
        {"no arguments", {}, "usage: velthost [OPTIONS] MODULE"},
        {"text file named like a library", {textFile}, "cannot load '"},
        {"missing file", {TestFilePath(std::string("missing") + MODULE_SUFFIX)}, "cannot load '"},
        {"library without the exports", {PLAIN_LIBRARY_PATH}, "is not a device module"},
        {"other interface version", {FAKE_MODULE_V52_PATH}, "implements device interface 52; this host speaks 53"},
        {"unknown device", {FAKE_MODULE_PATH, "FakeCamera", "init"}, "the module has no device named 'FakeCamera'"},
        {"misspelt device", {FAKE_MODULE_PATH, "fakeshuter", "init"}, "velthost: hint: did you mean FakeShutter?\n"},
        {"scan with a module", {"--scan", FAKE_MODULE_PATH}, "--scan takes no module, device or command"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const VelthostRun run = RunVelthost(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// Shared by the tests that give the same script as arguments and as standard input, which proves
// both ways print alike. The table comes from show, which runs before set Level 42 and so still
// lists Level as 0. The last line is the answer to describe 1001, a text asked for and not a
// failure, hence on standard output.
const char* const SessionOutput = "name      type     read-only  pre-init  value     allowed\n"
                                  "Serial    string   yes        yes       FK-0001\n"
                                  "Level     integer  no         no        0         0 .. 255\n"
                                  "Gain      float    no         no        1.5       0.25 .. 4\n"
                                  "Mode      string   no         no        slow      fast, slow\n"
                                  "Out Name  string   no         no        line one\n"
                                  "Level = 42\n"
                                  "42\n"
                                  "open\n"
                                  "open, not busy, delay 2.5 ms\n"
                                  "closed\n"
                                  "fake: initialize the device first\n";

TEST_F(VelthostSession, ScriptOfArgumentsDrivesTheShutter)
{
    const VelthostRun run = Run("FakeShutter", {"init", "show", "set Level 42", "get Level", "open", "state", "close",
                                                "describe 1001", "shutdown"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, SessionOutput);
    EXPECT_EQ(run.err, "");
    // The script shuts the device down itself, and the log holds a single Shutdown: the end of the
    // session must not add a second one.
    EXPECT_EQ(Log(), "create\nInitialize\nShutdown\ndelete\n");
}

// The same commands as in the test above, with the output and the device log expected to be
// identical. A carriage return left on init, or blanks kept in front of get, would turn a good
// command into a failing one and show up in the exit code and standard error.
TEST_F(VelthostSession, StandardInputRunsOneCommandPerLine)
{
    // Comments, blank lines, Windows line ends and a last line without its end.
    const VelthostRun run = Run("FakeShutter", {},
                                "# a session\n\ninit\r\nshow\nset Level 42\n  get Level\nopen\nstate\nclose\n"
                                "describe 1001\nshutdown");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, SessionOutput);
    EXPECT_EQ(run.err, ""); // no prompt when standard input is no terminal
    EXPECT_EQ(Log(), "create\nInitialize\nShutdown\ndelete\n");
}

// One failing command, the last of its script, with an init before it where the case needs an
// initialized device.
struct FailureCase {
    Lines script;
    const char* message; // the whole of standard error
};

// Standard error is compared in full, so a case without a hint also proves that none is given.
// Hints about quoting appear just where single quotes were typed, and the one about init just
// where an uninitialized device refused the command.
TEST_F(VelthostSession, FailedCommandIsReportedAndTheScriptGoesOnToExitCode1)
{
    const FailureCase cases[] = {
        {{"init", "set Level 300"},
         "velthost: set Level 300: error 3: fake: value not accepted\n"
         "velthost: hint: Level takes values from 0 .. 255\n"},
        {{"init", "set Mode medium"},
         "velthost: set Mode medium: medium is none of the values of Mode; nothing was sent\n"
         "velthost: hint: Mode takes one of: fast, slow\n"},
        {{"init", "set 'Out Name' x"},
         "velthost: set 'Out Name' x: wrong number of arguments; usage: set NAME VALUE\n"
         "velthost: hint: velthost quotes with double quotes only: set \"Out Name\" x\n"},
        {{"init", "set Serial X"}, "velthost: set Serial X: error 1002: fake: the property is read-only\n"},
        {{"get \"No Such\""}, "velthost: get \"No Such\": error 2: fake: no such property\n"},
        {{"open"},
         "velthost: open: error 1001: fake: initialize the device first\n"
         "velthost: hint: FakeShutter is not initialized; run init first\n"},
        {{"frobnicate"}, "velthost: unknown command 'frobnicate'; help lists the commands\n"},
        {{"get"}, "velthost: get: wrong number of arguments; usage: get NAME...\n"},
        {{"show all"}, "velthost: show all: wrong number of arguments; usage: show\n"},
        {{"get 'Level'"},
         "velthost: get 'Level': error 2: fake: no such property\n"
         "velthost: hint: velthost quotes with double quotes only: get \"Level\"\n"},
        {{"set Level"}, "velthost: set Level: wrong number of arguments; usage: set NAME VALUE\n"},
        {{"init now"}, "velthost: init now: wrong number of arguments; usage: init\n"},
        {{"describe"}, "velthost: describe: wrong number of arguments; usage: describe CODE\n"},
        {{"describe 12abc"}, "velthost: describe: '12abc' is not a whole number\n"},
        {{"describe 77"}, "velthost: describe: the device has no text for code 77\n"},
        {{"get \"Out Name"}, "velthost: get \"Out Name: missing closing quote\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.script.back());
        // The table is const, so the command that follows the failure is added to a copy.
        Lines script = c.script;
        script.push_back("get Level"); // proves the script went on after the failure
        const VelthostRun run = Run("FakeShutter", script);
        EXPECT_EQ(run.exitCode, 1);
        // The default of Level, printed by the added get. It shows that the session survived the
        // failure, and for set Level 300 also that the refused value did not replace the old one.
        // The scripts without a successful init get the same answer, as FakeShutter can be read
        // before init.
        EXPECT_EQ(run.out, "0\n");
        EXPECT_EQ(run.err, c.message);
    }
}

// The exit code remembers the three refusals although the last command succeeds. Its 0 shows that
// get serves a device of another kind, while open, close and state need a shutter.
TEST_F(VelthostSession, ShutterCommandsRefuseADeviceOfAnotherKind)
{
    const VelthostRun run = Run("FakeMeter", {"init", "open", "close", "state", "get Level"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "0\n");
    EXPECT_EQ(run.err, "velthost: open: FakeMeter is not a shutter (device type 5)\n"
                       "velthost: close: FakeMeter is not a shutter (device type 5)\n"
                       "velthost: state: FakeMeter is not a shutter (device type 5)\n");
}

TEST_F(VelthostSession, QuotedNamesAndValuesKeepBlanksQuotesAndBackslashes)
{
    const Lines script = {
        "set \"Out Name\" \"say \\\"hi\\\" \\\\ now\"",
        "get \"Out Name\"",
        "set \"Out Name\" C:\\dir\\file",
        "get \"Out Name\"",
        "set \"Out Name\" \"\"",
        "get \"Out Name\"",
    };
    const char* const expected = "Out Name = say \"hi\" \\ now\n"
                                 "say \"hi\" \\ now\n"
                                 "Out Name = C:\\dir\\file\n"
                                 "C:\\dir\\file\n"
                                 "Out Name = \n"
                                 "\n";
    // One command per line, as velthost reads them from standard input. Both routes must give the
    // same output, so quoting cannot depend on how a command came in.
    std::string input;
    for (const std::string& line : script)
        input += line + "\n";

    const VelthostRun fromArguments = Run("FakeShutter", script);
    EXPECT_EQ(fromArguments.exitCode, 0) << fromArguments.err;
    EXPECT_EQ(fromArguments.out, expected);
    const VelthostRun fromInput = Run("FakeShutter", {}, input);
    EXPECT_EQ(fromInput.exitCode, 0) << fromInput.err;
    EXPECT_EQ(fromInput.out, expected);
}

// One way for a session to end, with the exact output and the exact calls the device saw. Input is
// used just by the cases whose argument list is empty.
struct EndingCase {
    const char* what;
    Lines arguments;
    const char* input;
    const char* out;
    const char* log;
};

// Three rules are read from the log. Shutdown comes only after an Initialize, so the case that
// never initializes has none. It comes once, even if the script had already asked for it. And
// delete is the last call in each case. The quit cases leave out the output of get Level, which
// shows that the commands after quit are dropped.
TEST_F(VelthostSession, DeviceIsShutDownWhenInitializedAndAlwaysDeleted)
{
    const EndingCase cases[] = {
        {"end of arguments", {"init", "get Level"}, "", "0\n", "create\nInitialize\nShutdown\ndelete\n"},
        {"end of input", {}, "init\nget Level\n", "0\n", "create\nInitialize\nShutdown\ndelete\n"},
        {"never initialized", {"get Level"}, "", "0\n", "create\ndelete\n"},
        {"shut down by hand", {"init", "shutdown", "get Level"}, "", "0\n", "create\nInitialize\nShutdown\ndelete\n"},
        {"quit in arguments", {"init", "quit", "get Level"}, "", "", "create\nInitialize\nShutdown\ndelete\n"},
        {"quit on input", {}, "init\nquit\nget Level\n", "", "create\nInitialize\nShutdown\ndelete\n"},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before each run, so the log compared below holds the calls of this case alone.
        WriteTextFile(logPath, "");
        const VelthostRun run = Run("FakeShutter", c.arguments, c.input);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(Log(), c.log);
    }
}

TEST(VelthostRealModule, SessionDrivesPort1ThroughTheSimulatedDriver)
{
    const std::string vcd = TestFilePath("vcd");
    ApplySimulatorSettings({vcd, "", ""});
    const VelthostRun run =
        RunVelthost({REAL_MODULE_PATH, "HolbrinNI6501", "init", "set Value 421", "get \"Direct Digital Out 2\"", "open",
                     "state", "close", "send \"Direct Digital Out 3\" 2", "shutdown"});
    // Put back before the checks: a failing ASSERT returns from the test at once and would leave
    // the settings to the tests that run after it in this process.
    ApplySimulatorSettings({});

    // The refused send alone makes this 1. The shutdown after it still runs, as a failed command
    // does not stop the script.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "Value = 421\n1\nopen\nopen, not busy, delay 0 ms\nclosed\n");
    EXPECT_EQ(run.err.rfind("velthost: hint: HolbrinNI6501 keeps bits 8 and above of Value but drives only bits 0 to "
                            "7: 421 drives 165 (lines 0, 2, 5 and 7 high) while the shutter is open\n",
                            0),
              0u)
        << run.err;
    const std::string failure = "velthost: send \"Direct Digital Out 3\" 2: error 3: ";
    const std::size_t at = run.err.find(failure);
    ASSERT_NE(at, std::string::npos) << run.err;
    // Had the device given no text, a lone newline would follow the prefix and, with nothing after
    // it, the size would equal this sum. Anything greater means that more was said.
    EXPECT_GT(run.err.size(), at + failure.size() + 1) << "the device's text is missing";
    // 421 drives its low eight bits, 0xA5, while the shutter is open.
    EXPECT_EQ(Port1HighLinesOverTime(vcd), (Lines{kPort1PulledUp, "0 2 5 7", ""}));
}

// set refuses a text that the device would turn into another value, whereas send passes the text
// on as typed and then reports what reads back. The test sends 0xFF both ways to show the
// difference.
TEST(VelthostRealModule, RefusedValuesNeverReachTheLinesAndSendWritesAsTyped)
{
    // Texts the device would read as another value: 0, 0, 1, 0, 12, 3, 2147483647, 0, 7, 1, 1.
    const Lines refused = {"set Value 0xFF",        "set Value abc",
                           "set Value 1e2",         "set Value 0b101",
                           "set Value 12abc",       "set Value 3.9",
                           "set Value 99999999999", "set Value \"\"",
                           "set Value \" 7\"",      "set \"Direct Digital Out 0\" 01",
                           "set Shutter 1.0"};
    // All lines are driven high and the shutter is opened first, so a refused value that slipped
    // through would show at once as a change on the lines.
    Lines arguments = {REAL_MODULE_PATH, "HolbrinNI6501", "init", "set Value 255", "open"};
    arguments.insert(arguments.end(), refused.begin(), refused.end());
    for (const char* command : {"state", "get Value", "send Value 0xFF", "state"})
        arguments.emplace_back(command);
    const std::string vcd = TestFilePath("vcd");
    ApplySimulatorSettings({vcd, "", ""});
    const VelthostRun run = RunVelthost(arguments);
    ApplySimulatorSettings({});

    EXPECT_EQ(run.exitCode, 1);
    // The first state and get Value come after all the refused commands and find the shutter open
    // with 255 intact. Then send prints the value read back, 0. The last state still says open,
    // since a pattern of 0 lowers the lines without closing the shutter.
    EXPECT_EQ(run.out, "Value = 255\nopen\nopen, not busy, delay 0 ms\n255\nValue = 0\nopen, not busy, delay 0 ms\n");
    std::size_t unsent = 0;
    // Each search starts one character past the last match, which both finds the next one and ends
    // the loop. The count has to equal the number of refused commands, so none of them may fail
    // for another reason.
    for (std::size_t at = run.err.find("; nothing was sent\n"); at != std::string::npos;
         at = run.err.find("; nothing was sent\n", at + 1))
        ++unsent;
    EXPECT_EQ(unsent, refused.size()) << run.err;
    EXPECT_NE(run.err.find("velthost: send Value 0xFF: Value reads back 0, not 0xFF\n"), std::string::npos) << run.err;
    // Every line high from the opening until send's text reached the device as 0.
    EXPECT_EQ(Port1HighLinesOverTime(vcd), (Lines{kPort1PulledUp, "0 1 2 3 4 5 6 7", ""}));
}

TEST(VelthostRealModule, ValueBeyondEightBitsIsKeptWithAHintOfTheLinesItDrives)
{
    const VelthostRun run = RunVelthost({REAL_MODULE_PATH, "HolbrinNI6501", "init", "set Value 256", "set Value -1",
                                         "set Value 258", "set Value 255", "set Value 0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Value = 256\nValue = -1\nValue = 258\nValue = 255\nValue = 0\n");
    const std::string kept = "velthost: hint: HolbrinNI6501 keeps bits 8 and above of Value but drives only bits 0 "
                             "to 7: ";
    EXPECT_EQ(run.err, kept + "256 drives 0 (every line low) while the shutter is open\n" + kept +
                           "-1 drives 255 (every line high) while the shutter is open\n" + kept +
                           "258 drives 2 (line 1 high) while the shutter is open\n");
}

// The script has no second open. After the new init, state still says open, so the next set Value
// 421 goes straight to the lines. The exit code is 1 all the same, because the earlier failures
// count even though the session recovered.
TEST(VelthostRealModule, UnpluggedDeviceFailsItsWritesAndAfterReplugAndInitDrivesThePatternAgain)
{
    // Dev1 is away from the 4th driver call (open's write) to the 7th.
    const std::string vcd = TestFilePath("vcd");
    ApplySimulatorSettings({vcd, "", ""});
    SetEnvironment("NICAIU_SIM_UNPLUG", "Dev1@4-7");
    const VelthostRun run = RunVelthost({REAL_MODULE_PATH, "HolbrinNI6501", "init", "open", "set Value 421",
                                         "set Value 421", "state", "init", "set Value 421", "state", "close"});
    SetEnvironment("NICAIU_SIM_UNPLUG", "");
    ApplySimulatorSettings({});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "open\n"
                       "the device's flag says open, but a write failed (set Value 421: error 1): the lines' levels "
                       "are unknown; not busy, delay 0 ms\n"
                       "Value = 421\n"
                       "open, not busy, delay 0 ms\n"
                       "closed\n");
    EXPECT_NE(run.err.find("velthost: set Value 421: error 1: "), std::string::npos) << run.err;
    // The failed write and the state after it send the user to the plug, then to init.
    const std::string recovery = "velthost: hint: the USB-6501 cannot be reached (unplugged?): plug it in again, then "
                                 "init; init clears the pattern (\"Value\" reads 0)";
    // The search is repeated from just past the first match, as the same words have to appear
    // twice.
    const std::size_t first = run.err.find(recovery);
    ASSERT_NE(first, std::string::npos) << run.err;
    EXPECT_NE(run.err.find(recovery, first + 1), std::string::npos) << run.err;
    // Pulled up from power-up until open's first write drives them low, unknown while
    // unplugged, pulled up again once back, then 421's low eight bits until close.
    EXPECT_EQ(Port1HighLinesOverTime(vcd),
              (Lines{kPort1PulledUp, "", "x0 x1 x2 x3 x4 x5 x6 x7", kPort1PulledUp, "0 2 5 7", ""}));
}

// The second init fails too, so nothing in the session can bring the lines to a known level. What
// matters is that the user is told so at the end, with the advice to switch off what the port
// drives.
TEST(VelthostRealModule, UnpluggedForGoodTheInitHintSaysPlugInAndTheEndSaysTheLinesMayStayHigh)
{
    // Dev1 is away from the write after open's (the 4th driver call) on, for good.
    const std::string vcd = TestFilePath("vcd");
    ApplySimulatorSettings({vcd, "", ""});
    SetEnvironment("NICAIU_SIM_UNPLUG", "Dev1@4");
    const VelthostRun run = RunVelthost(
        {REAL_MODULE_PATH, "HolbrinNI6501", "init", "set Value 255", "open", "set Value 1", "init", "state"});
    // The same script for JSON, without state: five commands, each with its object. The sixth
    // object, at index 5, is the recovery that the end of the session tries by itself.
    Lines asJson = {"--json",        REAL_MODULE_PATH, "HolbrinNI6501", "init",
                    "set Value 255", "open",           "set Value 1",   "init"};
    const VelthostRun jsonRun = RunVelthost(asJson);
    SetEnvironment("NICAIU_SIM_UNPLUG", "");
    ApplySimulatorSettings({});

    EXPECT_EQ(run.exitCode, 1);
    ExpectInOrder(run.err,
                  {"velthost: set Value 1: error 1: ", "-201003",
                   "velthost: hint: the USB-6501 cannot be reached (unplugged?): plug it in again, then init",
                   "velthost: init: error 1: ", "-200220",
                   "velthost: hint: the USB-6501 was unplugged after the session found it: plug it in again",
                   // The end of the session tries to drive the lines low, and says it could not.
                   "velthost: the lines were unknown after a failed write (set Value 1: error 1); driving them "
                   "low at the end of the session failed at init: error 1: ",
                   "velthost: hint: the lines of port1 may still be high: switch off or disconnect what "
                   "port1 drives"});
    // Such advice would mislead here, where init has just failed because the device is away.
    EXPECT_EQ(run.err.find("init alone opens a new task"), std::string::npos) << run.err;
    const std::vector<nlohmann::json> objects = JsonLines(jsonRun.out);
    ASSERT_EQ(objects.size(), 6u) << jsonRun.out;
    EXPECT_EQ(objects[5]["command"], "recover");
    EXPECT_EQ(objects[5]["ok"], false);
    EXPECT_EQ(objects[5]["code"], 1);
    EXPECT_EQ(jsonRun.exitCode, 1);
    // Unpowered from the unplug on: nothing could drive them.
    EXPECT_EQ(Port1HighLinesOverTime(vcd).back(), "x0 x1 x2 x3 x4 x5 x6 x7");
}

// Without a driver library the module still lists and creates its device; init answers 1
// and the device's text says what was tried and what to do.
TEST(VelthostRealModule, WithoutADriverListsTheDeviceAndInitAndScanSayWhy)
{
    // The pointer from getenv may stop being valid once the environment changes, so the value is
    // copied into a string before SetEnvironment is called. A variable that was not set is put
    // back as an empty one.
    const char* named = std::getenv("VELT_DAQMX_LIBRARY");
    const std::string simulator = named != nullptr ? named : "";
    SetEnvironment("VELT_DAQMX_LIBRARY", "/nonexistent");
    // All four runs have to take place before the variable is restored, since each child reads the
    // environment it is started with.
    const VelthostRun listing = RunVelthost({REAL_MODULE_PATH});
    const VelthostRun init = RunVelthost({REAL_MODULE_PATH, "HolbrinNI6501", "init"});
    const VelthostRun initJson = RunVelthost({"--json", REAL_MODULE_PATH, "HolbrinNI6501", "init"});
    const VelthostRun scanJson = RunVelthost({"--json", "--scan"});
    SetEnvironment("VELT_DAQMX_LIBRARY", simulator);

    EXPECT_EQ(listing.exitCode, 0) << listing.err;
    EXPECT_NE(listing.out.find("HolbrinNI6501  Holbrin NI output port"), std::string::npos) << listing.out;
    EXPECT_EQ(init.exitCode, 1);
    EXPECT_EQ(init.out, "");
    const std::string failure = "velthost: init: error 1: Unknown error in the device: cannot load the NI-DAQmx "
                                "driver (tried ";
    // Checked as a beginning, a middle and an end, because the loader's own wording in between
    // differs from system to system.
    EXPECT_EQ(init.err.rfind(failure, 0), 0u) << init.err;
    EXPECT_NE(init.err.find("nonexistent from VELT_DAQMX_LIBRARY: "), std::string::npos) << init.err;
    EXPECT_NE(init.err.find("): install NI-DAQmx, or set VELT_DAQMX_LIBRARY\n"), std::string::npos) << init.err;

    // In JSON the hint stands beside the error it points at; a failed scan is still one object.
    EXPECT_EQ(nlohmann::json::parse(initJson.out)["hint"],
              "HolbrinNI6501 has no properties until init succeeds; init's error says why it failed");
    // A failed scan ends with 2, whereas the failed init above, being a command of a session, ends
    // with 1.
    EXPECT_EQ(scanJson.exitCode, 2);
    // parse accepts nothing but a single JSON value, so a second object or a stray line of text in
    // the output would make it throw and fail the test.
    const nlohmann::json scan = nlohmann::json::parse(scanJson.out);
    EXPECT_EQ(scan["ok"], false);
    // The list is present and empty, so a script can go through it without first asking whether
    // the scan worked.
    EXPECT_EQ(scan["devices"], nlohmann::json::array());
    EXPECT_EQ(scan["text"].get<std::string>().rfind("cannot load the NI-DAQmx driver (tried ", 0), 0u) << scanJson.out;
}

#if !defined(_WIN32)
// Waits up to ten seconds for the text to appear in the file.
bool AppearsInFile(const std::string& path, const std::string& text)
{
    // The whole file is read again on each of the 1000 looks, 10 ms apart, so a text that was half
    // written at one look is found complete at the next.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (ReadTextFile(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The exit code follows the shell's convention of 128 plus the signal's number: SIGINT is 2 and
// gives 130, SIGTERM is 15 and gives 143.
struct EndingSignal {
    const char* name;
    int number;
    int exitCode;
};

// Ctrl-C, a closed terminal or dropped ssh session, Ctrl-\\, and kill or timeout.
const EndingSignal EndingSignals[] = {
    {"SIGINT", SIGINT, 130}, {"SIGHUP", SIGHUP, 129}, {"SIGQUIT", SIGQUIT, 131}, {"SIGTERM", SIGTERM, 143}};

TEST_F(VelthostSession, SignalWhileWaitingForInputEndsTheSessionCleanly)
{
    for (const EndingSignal& ending : EndingSignals) {
        SCOPED_TRACE(ending.name);
        // Needed for the waits below as well as for the comparison: an Initialize or delete left
        // by the previous signal would be found at once, and the signal would be sent too early.
        WriteTextFile(logPath, "");
        // velthost's standard input stays open: only the signal can end the read it blocks in.
        ChildSetup setup;
        setup.filesStem = TestFilePath("run");
        setup.input = "init\n";
        RunningChild velthost(VELTHOST_PATH, {FAKE_MODULE_PATH, "FakeShutter"}, setup);
        ASSERT_TRUE(velthost.Started());
        ASSERT_TRUE(AppearsInFile(logPath, "Initialize"));
        // Let velthost get back to its read before the signal arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        velthost.Signal(ending.number);

        // Looked for before Wait, while the input is still open, and kept in a variable so that
        // the child is waited for even if the text never came.
        const bool endedWhileInputOpen = AppearsInFile(logPath, "delete");
        const ChildRun run = velthost.Wait();
        EXPECT_TRUE(endedWhileInputOpen) << "the signal did not end the blocked read";
        EXPECT_EQ(Log(), "create\nInitialize\nShutdown\ndelete\n");
        // Left to its default action, each of these signals would kill the process and be reported
        // here. A zero means that velthost caught it and left with an exit code of its own.
        ASSERT_EQ(run.endingSignal, 0) << "velthost did not exit by itself";
        EXPECT_EQ(run.exitCode, ending.exitCode);
    }
}

// Runs with the lines high and the shutter open, the state in which an abrupt end would do harm.
TEST(VelthostRealModule, SignalDuringASleepLeavesEveryLineLow)
{
    for (const EndingSignal& ending : EndingSignals) {
        SCOPED_TRACE(ending.name);
        const std::string vcd = TestFilePath("vcd");
        ApplySimulatorSettings({vcd, "", ""});
        // The sleep of 60 seconds is longer than the 30 seconds the helper waits for "open", so it
        // cannot run out before the signal is sent.
        const VelthostRun run = RunVelthostAndSignal(
            {REAL_MODULE_PATH, "HolbrinNI6501", "init", "set Value 255", "open", "sleep 60000", "close"}, "open\n",
            ending.number);
        ApplySimulatorSettings({});

        EXPECT_EQ(run.exitCode, ending.exitCode) << run.err;
        EXPECT_EQ(run.out, "Value = 255\nopen\n"); // the session never reached close
        // This is the whole of standard error: the interrupted command is named with the signal,
        // and the close that was skipped brings no message of its own.
        EXPECT_EQ(run.err, "velthost: sleep 60000: interrupted by signal " + std::to_string(ending.number) + "\n");
        // Shut down on the signal: every line back to low.
        EXPECT_EQ(Port1HighLinesOverTime(vcd), (Lines{kPort1PulledUp, "0 1 2 3 4 5 6 7", ""}));
    }
}
#endif

} // namespace
