// What velthost writes where: results alone on standard output, the module's own text on
// standard error, a failed write of results or a failed final shutdown as exit code 1,
// the JSON output read back, durations, and stopping at the first failure.
#include "session_fixture.h"

#include <nlohmann/json.hpp>

#include <regex>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

TEST(VelthostRealModule, DriverTextGoesToStandardErrorBeforeTheFailureItCaused)
{
    // Every line write fails: open is refused, the driver prints its error.
    ApplySimulatorSettings({"", "DAQmxWriteDigitalLines=-200279", ""});
    const VelthostRun run = RunVelthost({REAL_MODULE_PATH, "HolbrinNI6501", "init", "set Value 1", "open", "state"});
    ApplySimulatorSettings({});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "Value = 1\n"
                       "the device's flag says open, but a write failed (open: error 1): the lines' levels are "
                       "unknown; not busy, delay 0 ms\n");
    const std::size_t driverText = run.err.find("DAQmx Error: ");
    const std::size_t failure = run.err.find("velthost: open: error 1: ");
    ASSERT_NE(driverText, std::string::npos) << run.err;
    ASSERT_NE(failure, std::string::npos) << run.err;
    EXPECT_LT(driverText, failure);
    EXPECT_NE(run.err.find("-200279"), std::string::npos) << run.err;
}

TEST(VelthostRealModule, StateTellsWhetherTheLastWriteReachedTheLines)
{
    // The third line write fails, and every one after it.
    ApplySimulatorSettings({"", "DAQmxWriteDigitalLines@3=-200279", ""});
    const Lines commands = {REAL_MODULE_PATH, "HolbrinNI6501", "init",        "state", "open", "set Shutter 7", "state",
                            "set Value 2",    "state",         "set Value 1", "state", "init", "state"};
    const VelthostRun run = RunVelthost(commands);
    Lines asJson = commands;
    asJson.insert(asJson.begin(), "--json");
    const VelthostRun jsonRun = RunVelthost(asJson);
    ApplySimulatorSettings({});

    EXPECT_EQ(run.exitCode, 1);
    const std::string unknown = "the device's flag says open, but a write failed (set Value 1: error 1): the lines' "
                                "levels are unknown; not busy, delay 0 ms\n";
    EXPECT_EQ(run.out, "closed (not yet driven: the lines keep their levels from before), not busy, delay 0 ms\n"
                       "open\n"
                       "open, not busy, delay 0 ms\n" // the refused value was never sent
                       "Value = 2\n"
                       "open, not busy, delay 0 ms\n" +
                           unknown + unknown); // a new task drives nothing yet
    ExpectInOrder(run.err, {"velthost: hint: a USB-6501 reads high from power-up until its first write\n",
                            "velthost: set Shutter 7: 7 is none of the values of Shutter; nothing was sent\n",
                            "velthost: set Value 1: error 1: ",
                            // Following the hint to the letter would open on an empty pattern: it says so.
                            "velthost: hint: init alone opens a new task (no shutdown first: without a task it "
                            "cannot drive the lines low); init clears the pattern (\"Value\" reads 0): close then "
                            "drives the lines low, and open drives them only after set Value\n",
                            "velthost: hint: init alone opens a new task",
                            "velthost: hint: close drives the lines low; init cleared the pattern (\"Value\" reads "
                            "0): set Value again before open\n"});

    const std::vector<json> objects = JsonLines(jsonRun.out);
    ASSERT_GE(objects.size(), 9u) << jsonRun.out;
    EXPECT_EQ(objects[1]["state"]["lines"], "notYetDriven");
    EXPECT_EQ(objects[1]["hint"], "a USB-6501 reads high from power-up until its first write");
    EXPECT_EQ(objects[8]["state"], json::parse(R"({"open":true,"lastRequestFailed":true,"lines":"unknown",
        "linesUnknownBecause":"set Value 1: error 1","linesReleasedBy":null,"busy":false,"delayMs":0.0})"));
}

TEST_F(VelthostSession, StateBeforeAnyWriteSaysTheLinesKeepTheirLevelsWithoutAnotherDevicesHints)
{
    // A refused value sends nothing, and a value taken while the shutter is closed drives nothing.
    const VelthostRun run =
        Run("FakeShutter", {"init", "state", "set Level 300", "set Level 42", "state", "open", "state"});
    EXPECT_EQ(run.out, "closed (not yet driven: the lines keep their levels from before), not busy, delay 2.5 ms\n"
                       "Level = 42\n"
                       "closed (not yet driven: the lines keep their levels from before), not busy, delay 2.5 ms\n"
                       "open\n"
                       "open, not busy, delay 2.5 ms\n");
    EXPECT_EQ(run.err.find("USB-6501"), std::string::npos) << run.err;
}

TEST(VelthostRealModule, FailureTextNamesThePropertyOnStandardErrorAndInJson)
{
    // The device names the property of a failed request once: velthost must ask only once.
    const Lines commands = {REAL_MODULE_PATH, "HolbrinNI6501", "init", "get Valu", "send Shutter 2"};
    const VelthostRun run = RunVelthost(commands);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("velthost: get Valu: error 2: Invalid property name encountered: Valu\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("velthost: send Shutter 2: error 3: Invalid property value: Shutter\n"), std::string::npos)
        << run.err;

    Lines asJson = commands;
    asJson.insert(asJson.begin(), "--json");
    const std::vector<json> objects = JsonLines(RunVelthost(asJson).out);
    ASSERT_GE(objects.size(), 3u);
    EXPECT_EQ(objects[1]["text"], "Invalid property name encountered: Valu");
    EXPECT_EQ(objects[2]["text"], "Invalid property value: Shutter");
}

TEST(VelthostRealModule, ShutdownWhoseClosingWriteFailsAnswers1AndTheSessionsEndDrivesTheLinesLow)
{
    // The second line write, Shutdown's closing one, fails: the lines stay driven until the
    // end of the session initializes again and closes.
    const std::string vcd = TestFilePath(".vcd");
    ApplySimulatorSettings({vcd, "DAQmxWriteDigitalLines@2=-200279", ""});
    const VelthostRun run =
        RunVelthost({REAL_MODULE_PATH, "HolbrinNI6501", "init", "set Value 421", "open", "shutdown", "state"});
    ApplySimulatorSettings({});

    EXPECT_EQ(run.exitCode, 1);
    // The device counts as closed, but the lines were never driven low.
    EXPECT_EQ(run.out, "Value = 421\nopen\nthe device's flag says closed, but a write failed (shutdown: error 1): "
                       "the lines' levels are unknown; not busy, delay 0 ms\n");
    const std::size_t driverText = run.err.find("DAQmx Error: ");
    const std::size_t failure = run.err.find("velthost: shutdown: error 1: ");
    ASSERT_NE(driverText, std::string::npos) << run.err;
    ASSERT_NE(failure, std::string::npos) << run.err;
    EXPECT_LT(driverText, failure);
    EXPECT_EQ(run.err.substr(run.err.rfind("velthost: ")),
              "velthost: the lines were unknown after a failed write (shutdown: error 1): initialized again and "
              "drove them low\n");
    // High from the opening until the end of the session drove them low.
    EXPECT_EQ(Port1HighLinesOverTime(vcd), (Lines{kPort1PulledUp, "0 2 5 7", ""}));
}

TEST(VelthostRealModule, TheSessionsOwnShutdownThatFailsIsFollowedByTheRecovery)
{
    // The session ends with the shutter open; its own shutdown's closing write (the second
    // write) fails, so the lines stay high until the recovery closes them with a new task.
    // When the recovery's write fails too, the session says so and what to do.
    const struct {
        const char* faults;
        Lines lastJsonCommands;
        const char* lastHighLines;
    } cases[] = {
        {"DAQmxWriteDigitalLines@2=-200279", {"shutdown", "recover"}, ""},
        {"DAQmxWriteDigitalLines@2=-200279,DAQmxWriteDigitalLines@3=-200279",
         {"shutdown", "recover"},
         "0 1 2 3 4 5 6 7"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.faults);
        const std::string vcd = TestFilePath("vcd");
        ApplySimulatorSettings({vcd, entry.faults, ""});
        const VelthostRun run =
            RunVelthost({"--json", REAL_MODULE_PATH, "HolbrinNI6501", "init", "set Value 255", "open"});
        ApplySimulatorSettings({});
        EXPECT_EQ(run.exitCode, 1);
        const std::vector<json> objects = JsonLines(run.out);
        ASSERT_EQ(objects.size(), 5u) << run.out;
        EXPECT_EQ(objects[3]["command"], entry.lastJsonCommands[0]);
        EXPECT_EQ(objects[3]["ok"], false);
        EXPECT_EQ(objects[4]["command"], entry.lastJsonCommands[1]);
        const bool recovered = std::string(entry.lastHighLines).empty();
        EXPECT_EQ(objects[4]["ok"], recovered) << run.out;
        if (recovered) {
            EXPECT_EQ(run.err.substr(run.err.rfind("velthost: ")),
                      "velthost: the lines were unknown after a failed write (shutdown at the end of the session: "
                      "error 1): initialized again and drove them low\n");
        } else {
            EXPECT_NE(run.err.find("switch off or disconnect what port1 drives"), std::string::npos) << run.err;
        }
        const Lines levels = Port1HighLinesOverTime(vcd);
        ASSERT_FALSE(levels.empty());
        EXPECT_EQ(levels.back(), entry.lastHighLines) << run.err;
    }
}

TEST(VelthostRealModule, EveryWayASessionEndsDrivesUnknownLinesLow)
{
    // The second line write, close's, fails: the lines stay high, the device's flag says closed.
    const struct {
        const char* what;
        Lines options;
        Lines commands;
        std::string input;
    } endings[] = {
        {"last command", {}, {"init", "set Value 255", "open", "close"}, ""},
        {"quit", {}, {"init", "set Value 255", "open", "close", "quit", "state"}, ""},
        {"end of input", {}, {}, "init\nset Value 255\nopen\nclose\n"},
        {"stop on error", {"-e"}, {"init", "set Value 255", "open", "close", "state"}, ""},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.what);
        const std::string vcd = TestFilePath("vcd");
        ApplySimulatorSettings({vcd, "DAQmxWriteDigitalLines@2=-200279", ""});
        Lines arguments = ending.options;
        arguments.insert(arguments.end(), {REAL_MODULE_PATH, "HolbrinNI6501"});
        arguments.insert(arguments.end(), ending.commands.begin(), ending.commands.end());
        const VelthostRun run = RunVelthost(arguments, ending.input);
        ApplySimulatorSettings({});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out.find("not busy"), std::string::npos) << "went on after the end: " << run.out;
        EXPECT_EQ(run.err.substr(run.err.rfind("velthost: ")),
                  "velthost: the lines were unknown after a failed write (close: error 1): initialized again and "
                  "drove them low\n");
        EXPECT_EQ(Port1HighLinesOverTime(vcd), (Lines{kPort1PulledUp, "0 1 2 3 4 5 6 7", ""}));
    }
}

TEST_F(VelthostSession, AnyShutterWithUnknownLinesIsInitializedClosedAndShutDownAtTheEnd)
{
    // The fake shutter's Shutdown always fails: the failed one leaves the lines unknown, and the
    // end's init, close and shutdown fails at its shutdown too, saying what to do.
    SetEnvironment("FAKE_DEVICE_FAIL_SHUTDOWN", "1");
    const VelthostRun run = Run("FakeShutter", {"init", "open", "shutdown"}, "", {"--json"});
    SetEnvironment("FAKE_DEVICE_FAIL_SHUTDOWN", "");
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<json> objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 4u) << run.out;
    EXPECT_EQ(objects[3]["command"], "recover");
    EXPECT_EQ(objects[3]["ok"], false);
    EXPECT_EQ(objects[3]["hint"], "the shutter may still be open: switch off or disconnect what FakeShutter drives");
    EXPECT_EQ(Log(), "create\nInitialize\nShutdown\nInitialize\nShutdown\ndelete\n");
}

#if !defined(_WIN32)
TEST_F(VelthostSession, ResultsThatCannotBeWrittenGiveExitCode1)
{
    const Lines cases[] = {
        {FAKE_MODULE_PATH},
        {FAKE_MODULE_PATH, "FakeShutter", "init", "show"},
        {"--json", FAKE_MODULE_PATH, "FakeShutter", "init", "get Level"},
        {"--help"},
    };
    for (const Lines& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        WriteTextFile(logPath, "");
        const VelthostRun run = RunVelthostWithOutput(arguments, "", "/dev/full");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("velthost: cannot write results to standard output: "), std::string::npos) << run.err;
        if (arguments.size() > 2) {
            EXPECT_EQ(Log(), "create\nInitialize\nShutdown\ndelete\n");
        }
    }
}
#endif

TEST_F(VelthostSession, FailingShutdownAtTheEndIsReportedThenRecoveredWithExitCode1)
{
    // A failed shutdown may leave a shutter's lines high: the end tries once more with init,
    // close and shutdown, and says what to do when that fails too (the fake's always does).
    SetEnvironment("FAKE_DEVICE_FAIL_SHUTDOWN", "1");
    const VelthostRun run = Run("FakeShutter", {"init", "get Level"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "0\n");
    EXPECT_EQ(run.err, "velthost: shutdown of FakeShutter at the end of the session: error 1003: "
                       "fake: the lines could not be released\n"
                       "velthost: the lines were unknown after a failed write (shutdown at the end of the session: "
                       "error 1003); driving them low at the end of the session failed at shutdown: error 1003: "
                       "fake: the lines could not be released\n"
                       "velthost: hint: the shutter may still be open: switch off or disconnect what FakeShutter "
                       "drives\n");
    EXPECT_EQ(Log(), "create\nInitialize\nShutdown\nInitialize\nShutdown\ndelete\n");

    const VelthostRun asJson = Run("FakeShutter", {"init"}, "", {"--json"});
    const std::vector<json> objects = JsonLines(asJson.out);
    ASSERT_EQ(objects.size(), 3u) << asJson.out;
    EXPECT_EQ(objects[1]["command"], "shutdown");
    EXPECT_EQ(objects[1]["ok"], false);
    EXPECT_EQ(objects[1]["code"], 1003);
    EXPECT_EQ(objects[1]["text"], "fake: the lines could not be released");
    EXPECT_EQ(objects[2]["command"], "recover");
    EXPECT_EQ(objects[2]["ok"], false);
}

TEST_F(VelthostSession, JsonGivesOneObjectPerCommand)
{
    const VelthostRun run = Run("FakeShutter",
                                {"init", "show", "set Level 42", "get Levl", "open", "state", "describe 1001",
                                 "frobnicate", "# a comment", "sleep 1"},
                                "", {"--json"});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<json> objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 10u) << run.out; // nine commands and the final shutdown

    EXPECT_EQ(objects[0], json::parse(R"({"command":"init","ok":true,"code":0,"text":""})"));
    const json& table = objects[1]["properties"];
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[1], json::parse(R"({"name":"Level","type":"integer","readOnly":false,"preInit":false,
        "value":"0","allowed":[],"lowerLimit":0.0,"upperLimit":255.0})"));
    EXPECT_EQ(table[3]["allowed"], json::parse(R"(["fast","slow"])"));
    EXPECT_EQ(table[3]["lowerLimit"], nullptr);
    EXPECT_EQ(objects[2]["name"], "Level");
    EXPECT_EQ(objects[2]["value"], "42");
    EXPECT_EQ(objects[3], json::parse(R"({"command":"get Levl","ok":false,"code":2,
        "text":"fake: no such property","hint":"did you mean Level?"})"));
    EXPECT_EQ(objects[4]["state"], json::parse(R"({"open":true,"lastRequestFailed":false})"));
    EXPECT_EQ(objects[5]["state"], json::parse(R"({"open":true,"lastRequestFailed":false,"lines":"driven",
        "linesUnknownBecause":null,"linesReleasedBy":null,"busy":false,"delayMs":2.5})"));
    // The keys in the order docs/velthost.md shows.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), R"({"command":"init","ok":true,"code":0,"text":""})");
    EXPECT_EQ(objects[6]["lines"], json::parse(R"(["fake: initialize the device first"])"));
    EXPECT_EQ(objects[7]["ok"], false);
    EXPECT_EQ(objects[7]["code"], nullptr); // velthost's own failure, not the device's
    EXPECT_EQ(objects[7]["text"], "unknown command 'frobnicate'; help lists the commands");
    EXPECT_EQ(objects[8]["command"], "sleep 1");
    EXPECT_EQ(objects[9]["command"], "shutdown");
    EXPECT_EQ(objects[9]["ok"], true);

    const VelthostRun catalogue = RunVelthost({"--json", FAKE_MODULE_PATH});
    EXPECT_EQ(catalogue.exitCode, 0);
    EXPECT_EQ(json::parse(catalogue.out), json::parse(R"({"moduleVersion":1,"interfaceVersion":53,"devices":[
        {"name":"FakeShutter","description":"A shutter for testing velthost"},
        {"name":"FakeMeter","description":"A device of another kind"}]})"));
}

TEST_F(VelthostSession, JsonCarriesBytesThatAreNoUtf8)
{
    // On standard input: a command line's bytes would pass through the Windows code page.
    const VelthostRun run = Run("FakeShutter", {}, "set \"Out Name\" \"caf\xE9\"\nget \"Out Name\"\n", {"--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1]["value"], "caf\xEF\xBF\xBD"); // U+FFFD in place of the lone byte
}

TEST_F(VelthostSession, TimingGivesEachCommandsDuration)
{
    const VelthostRun run = Run("FakeShutter", {"init", "get Level", "sleep 20"}, "", {"-t"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::regex expected(
        "init: [0-9]+\\.[0-9]{3} ms\n0\nget Level: [0-9]+\\.[0-9]{3} ms\nsleep 20: ([0-9]+)\\.[0-9]{3} ms\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run.out, match, expected)) << run.out;
    EXPECT_GE(std::stoi(match[1]), 20);

    const VelthostRun asJson = Run("FakeShutter", {"sleep 5"}, "", {"--json", "--timing"});
    const std::vector<json> objects = JsonLines(asJson.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_GE(objects[0]["ms"].get<double>(), 5.0);
}

TEST_F(VelthostSession, StopOnErrorEndsAtTheFirstFailureAndStillShutsDown)
{
    // Before the module, and after the commands: an option is one wherever it stands.
    const Lines script = {"init", "get Level", "set Level 999", "get Level"};
    Lines optionLast = script;
    optionLast.push_back("--stop-on-error");
    const std::pair<Lines, Lines> placements[] = {{{"-e"}, script}, {{}, optionLast}};
    for (const auto& [options, commands] : placements) {
        SCOPED_TRACE(commands.back());
        WriteTextFile(logPath, "");
        const VelthostRun run = Run("FakeShutter", commands, "", options);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "0\n");
        EXPECT_EQ(Log(), "create\nInitialize\nShutdown\ndelete\n");
    }
    const VelthostRun fromInput = Run("FakeShutter", {}, "init\nfrobnicate\nget Level\n", {"-e"});
    EXPECT_EQ(fromInput.exitCode, 1);
    EXPECT_EQ(fromInput.out, "");
}

} // namespace
