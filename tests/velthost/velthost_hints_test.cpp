// Where new users get stuck and what velthost tells them: a device without properties
// before a successful init, misspelt names, refused values, commands split across
// arguments, odd input bytes, options, and a module path that is no file.
#include "session_fixture.h"

#include <nlohmann/json.hpp>

#include <regex>
#include <string>

#if !defined(_WIN32)
#  include <sys/stat.h>
#endif

namespace {

// One row of the table below. The two kinds of output are held to different standards: `out` must
// equal standard output as a whole, while `errLines` are only pieces to be found in standard
// error, so driver text around them does not matter.
struct HintCase {
    const char* what;
    // An empty `{}` runs the case without any special setting; the one row that fills it uses the
    // third string, the device names the driver reports.
    SimulatorSettings simulator;
    Lines commands;
    const char* out;
    Lines errLines; // each expected in standard error, in this order
};

// Each row starts velthost anew on the real module and ends with exit code 1, so no state carries
// over between rows and every hint here accompanies a failure.
TEST(VelthostRealModule, HintsPointAtTheWayOut)
{
    // Rows that end in a refusal also show what was not done. In the row with `-e`, +5 and 007 are
    // read as decimal 5 and 7, then 0xFF is refused with 255 as the suggestion; the session stops
    // there, so the last `get Value` adds nothing to the expected output.
    const HintCase cases[] = {
        {"no device named Dev1",
         {"", "", "Dev2"},
         {"init", "get Value"},
         "",
         {"DAQmx Error: ", "-200220", "velthost: init: error 1: ",
          "velthost: hint: NI-DAQmx has Dev2 (USB-6501); this device drives Dev1: rename it to Dev1 in NI MAX\n",
          "velthost: get Value: error 2: ", "velthost: hint: HolbrinNI6501 has no properties until init succeeds"}},
        {"before init",
         {},
         {"show", "set Value 3"},
         "name  type  read-only  pre-init  value  allowed\n",
         {"velthost: hint: HolbrinNI6501 has no properties before init; run init first\n",
          "velthost: hint: HolbrinNI6501 has no properties before init; run init first\n"}},
        {"after shutdown",
         {},
         {"init", "shutdown", "open"},
         "",
         {"velthost: open: error 1: ", "velthost: hint: HolbrinNI6501 was shut down; run init first"}},
        {"read-only property",
         {},
         {"init", "set Name x"},
         "Name = HolbrinNI6501\n",
         {"velthost: set Name x: Name is read-only: the device ignores writes to it\n"}},
        {"letters for a number",
         {},
         {"init", "set Value abc"},
         "",
         {"velthost: set Value abc: Value takes a decimal integer: an optional sign and digits; nothing was sent\n"}},
        {"hexadecimal for decimal, stopping there",
         {},
         {"-e", "init", "set Value +5", "set Value 007", "set Value 0xFF", "get Value"},
         "Value = 5\nValue = 7\n",
         {"velthost: set Value 0xFF: Value takes a decimal integer: an optional sign and digits; nothing was sent\n"
          "velthost: hint: did you mean 255?\n"}},
        {"hexadecimal sent as typed",
         {},
         {"init", "send Value 0xFF"},
         "Value = 0\n",
         {"velthost: send Value 0xFF: Value reads back 0, not 0xFF\nvelthost: hint: did you mean 255?\n"}},
        {"single quotes",
         {},
         {"init", "set 'Direct Digital Out 3' 1"},
         "",
         {"velthost: hint: velthost quotes with double quotes only: set \"Direct Digital Out 3\" 1\n"}},
        {"letter case", {}, {"init", "get value"}, "", {"velthost: hint: did you mean Value?"}},
        {"typing slip", {}, {"init", "get Shuter"}, "", {"velthost: hint: did you mean Shutter?"}},
        {"swapped letters", {}, {"init", "get vaule"}, "", {"velthost: hint: did you mean Value?"}},
        {"no such line",
         {},
         {"init", "get \"Direct Digital Out 8\""},
         "",
         {"velthost: hint: did you mean \"Direct Digital Out 0\", \"Direct Digital Out 1\" or \"Direct Digital Out "
          "2\"?"}},
        {"refused line level",
         {},
         {"init", "set \"Direct Digital Out 1\" 5"},
         "",
         {"velthost: set \"Direct Digital Out 1\" 5: 5 is none of the values of \"Direct Digital Out 1\"; nothing "
          "was sent\nvelthost: hint: \"Direct Digital Out 1\" takes one of: 0, 1\n"}},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.what);
        ApplySimulatorSettings(c.simulator);
        Lines arguments = c.commands;
        // Module path and device name go in front of the row's commands, which puts that row's
        // `-e` behind the device: the case relies on options being recognized there too.
        arguments.insert(arguments.begin(), {REAL_MODULE_PATH, "HolbrinNI6501"});
        const VelthostRun run = RunVelthost(arguments);
        // Restored before the checks, so a failed expectation cannot leave one row's devices in
        // place for the next.
        ApplySimulatorSettings({});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, c.out);
        // The search resumes behind the previous match, so two equal entries need two occurrences:
        // the "before init" row lists the same hint twice, once for `show` and once for `set`. A
        // missing entry leaves the position where it was, and the remaining ones are still looked
        // for.
        std::size_t from = 0;
        for (const std::string& line : c.errLines) {
            const std::size_t at = run.err.find(line, from);
            EXPECT_NE(at, std::string::npos) << "missing or out of order: " << line << "\nin:\n" << run.err;
            from = at == std::string::npos ? from : at + line.size();
        }
    }
}

// The hint is advice and no failure: the exit code stays 0 with and without it.
TEST(VelthostRealModule, AnOpeningThatDrivesNoLineSucceedsWithAHint)
{
    const std::string hint = "velthost: hint: the pattern drives no line, so every line stays low; set Value first "
                             "(e.g. set Value 255 for all eight)\n";
    // What decides is whether one of bits 0 to 7 is set when the lines are driven. 256 is bit 8
    // alone, so the property is not zero and the hint still comes; 1 is bit 0, and no hint may
    // appear. Both `open` and `pulse` are covered.
    const struct {
        Lines commands;
        bool hinted;
    } cases[] = {
        {{"init", "open"}, true},
        // Bit 8 reaches no line.
        {{"init", "set Value 256", "open"}, true},
        {{"init", "set Value 256", "pulse 1 2"}, true},
        {{"init", "set \"Direct Digital Out 7\" 1", "open"}, false},
        {{"init", "set Value 1", "pulse 1"}, false},
        // Set, then cleared line by line: the lines are the pattern, not "Value".
        {{"init", "set Value 1", "set \"Direct Digital Out 0\" 0", "open"}, true},
    };
    for (const auto& c : cases) {
        // The label takes the last two commands, e.g. "open after init", so a row needs at least
        // two.
        SCOPED_TRACE(c.commands.back() + " after " + c.commands[c.commands.size() - 2]);
        Lines arguments = c.commands;
        arguments.insert(arguments.begin(), {REAL_MODULE_PATH, "HolbrinNI6501"});
        const VelthostRun run = RunVelthost(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Compares presence with expectation, so a hint that appears where it should not fails the
        // test just as a missing one does.
        EXPECT_EQ(run.err.find(hint) != std::string::npos, c.hinted) << run.err;
    }
}

TEST(VelthostRealModule, ScanListsTheDriversDevicesAndInitSaysWhenThereIsNone)
{
    // The third setting is a comma-separated list, and both scans must run before it is reset.
    ApplySimulatorSettings({"", "", "Dev2,Dev3"});
    const VelthostRun text = RunVelthost({"--scan"});
    const VelthostRun json = RunVelthost({"--scan", "--json"});
    ApplySimulatorSettings({});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // The matches point into `text.out`, which therefore has to stay alive and unchanged until
    // `serials[2]` is read further down.
    std::smatch serials;
    // Fatal on a mismatch, because the JSON check below needs the second captured serial number.
    ASSERT_TRUE(
        std::regex_match(text.out, serials, std::regex("Dev2  USB-6501  ([0-9A-F]+)\nDev3  USB-6501  ([0-9A-F]+)\n")))
        << text.out;
    const nlohmann::json devices = nlohmann::json::parse(json.out)["devices"];
    // Also fatal: indexing a constant JSON array past its end is undefined behaviour.
    ASSERT_EQ(devices.size(), 2u) << json.out;
    EXPECT_EQ(devices[1]["name"], "Dev3");
    EXPECT_EQ(devices[1]["productType"], "USB-6501");
    EXPECT_EQ(devices[1]["serialNumber"], serials[2].str()); // the same text as the plain output

    // Dev1 away from the first driver call on: the driver has no device at all.
    SetEnvironment("NICAIU_SIM_UNPLUG", "Dev1@1");
    const VelthostRun init = RunVelthost({REAL_MODULE_PATH, "HolbrinNI6501", "init"});
    SetEnvironment("NICAIU_SIM_UNPLUG", "");
    EXPECT_EQ(init.exitCode, 1);
    EXPECT_NE(init.err.find("velthost: hint: NI-DAQmx has no device at all; this device drives Dev1: connect it, "
                            "and name it Dev1 in NI MAX\n"),
              std::string::npos)
        << init.err;
}

// Split up, `set` arrives as a command of its own without NAME and VALUE. That is a usage error,
// exit code 2, unlike the 1 of a command that fails while running. The empty log shows that the
// valid `init` in front of it did not run either, so all commands are checked before the first is
// carried out.
TEST_F(VelthostSession, CommandSplitAcrossArgumentsIsRefusedBeforeTheDeviceIsTouched)
{
    const VelthostRun run = Run("FakeShutter", {"init", "set", "Level", "42", "open"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "velthost: set takes NAME VALUE: quote a whole command as one argument\n");
    EXPECT_EQ(Log(), "");
}

TEST_F(VelthostSession, CommandsAreSuggestedExplainedAndGetReadsSeveralNames)
{
    // Command names are case-sensitive, hence `GET` is only answered with a suggestion. In the
    // last command the misspelt third name does not keep Gain, the fourth, from being read. With
    // several names each value is printed with its name; a `get` of one name prints the bare
    // value.
    const Lines script = {"GET Level", "opne", "help set", "get Level Mode Levle Gain"};
    const VelthostRun run = Run("FakeShutter", script);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "usage: set NAME VALUE\n"
                       "  write a property, then print the value read back (a different one fails); a value the "
                       "device would read as another is refused unsent\n"
                       "example: set Value 421\n"
                       "Level = 0\nMode = slow\nGain = 1.5\n");
    EXPECT_EQ(run.err, "velthost: unknown command 'GET'; help lists the commands\n"
                       "velthost: hint: did you mean get?\n"
                       "velthost: unknown command 'opne'; help lists the commands\n"
                       "velthost: hint: did you mean open?\n"
                       "velthost: get Levle: error 2: fake: no such property\n"
                       "velthost: hint: did you mean Level?\n");
}

// Input and expectations are strings with a length, since one row contains a NUL byte. Both
// outputs are compared whole.
struct InputCase {
    const char* what;
    std::string input;
    std::string out;
    std::string err;
};

TEST_F(VelthostSession, OddBytesInCommandsAndValuesAreShownEscapedAndShort)
{
    const std::string huge(1 << 20, 'x');
    // Long texts are cut to 120 bytes and followed by their full length. "get " is 4 bytes, so 116
    // of the x's remain, and 4 + 1048576 gives 1048580. `set "Out Name" ` takes 15, leaving 105 of
    // 5015; `send` is one longer, leaving 104 of 5016. The NUL row passes its length of 21
    // explicitly, because the literal would otherwise end at the NUL. Each row but the first ends
    // with a good `get Level`, whose 0 proves that the session went on.
    const InputCase cases[] = {
        {"byte-order mark", "\xEF\xBB\xBFget Level\n", "0\n", ""},
        {"NUL inside", std::string("get Le\0vel\nget Level\n", 21), "0\n",
         "velthost: get Le\\x00vel: NUL byte at offset 6; a command cannot hold one\n"},
        {"a mebibyte line", "get " + huge + "\nget Level\n", "0\n",
         "velthost: get " + huge.substr(0, 116) + "... (1048580 bytes): error 2: fake: no such property\n"},
        // The device gives back what fits its 1024-byte buffer: set sends no longer text, and
        // when send does, both texts are cut in the message.
        {"a value longer than the device gives back", "set \"Out Name\" " + huge.substr(0, 5000) + "\nget Level\n",
         "0\n",
         "velthost: set \"Out Name\" " + huge.substr(0, 105) +
             "... (5015 bytes): \"Out Name\" takes texts of up to 1023 bytes, not 5000; nothing was sent\n"},
        {"a value longer than the device gives back, sent",
         "send \"Out Name\" " + huge.substr(0, 5000) + "\nget Level\n", "Out Name = " + huge.substr(0, 1023) + "\n0\n",
         "velthost: send \"Out Name\" " + huge.substr(0, 104) + "... (5016 bytes): \"Out Name\" reads back " +
             huge.substr(0, 120) + "... (1023 bytes), not " + huge.substr(0, 120) + "... (5000 bytes)\n"},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without commands as arguments, velthost reads them from standard input, which is how
        // these bytes reach it unaltered.
        const VelthostRun run = Run("FakeShutter", {}, c.input);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.exitCode, c.err.empty() ? 0 : 1);
    }
}

TEST(VelthostOptions, HelpVersionAndUnknownOptions)
{
    for (const char* option : {"-h", "--help"}) {
        const VelthostRun run = RunVelthost({option});
        EXPECT_EQ(run.exitCode, 0);
        // `rfind` with position 0 can match only at the very start, so this tests for a prefix;
        // the rest of the help text is free to change.
        EXPECT_EQ(run.out.rfind("usage: velthost [OPTIONS] MODULE", 0), 0u) << run.out;
        for (const char* topic : {"--json", "--stop-on-error", "--timing", "Exit codes:", "sleep MS"})
            EXPECT_NE(run.out.find(topic), std::string::npos) << topic;
        EXPECT_EQ(run.err, "");
    }
    const VelthostRun version = RunVelthost({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("velthost ", 0), 0u);
    EXPECT_NE(version.out.find("device interface 53"), std::string::npos);

    // Options count wherever they stand: an unknown one after the device is no command.
    const VelthostRun unknown = RunVelthost({FAKE_MODULE_PATH, "FakeShutter", "init", "--frobnicate"});
    // The valid `init` in front gives no output, and the usage text follows the message on
    // standard error, not on standard output.
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err.rfind("velthost: unknown option '--frobnicate'\nusage:", 0), 0u) << unknown.err;
}

TEST(VelthostOptions, ModulePathThatIsNoRegularFileIsRefusedBeforeLoading)
{
    // A directory serves as the case that exists on every platform.
    Lines paths = {VELTHOST_TEST_DIR};
#if !defined(_WIN32)
    // Loading a FIFO would block until something writes to it.
    const std::string fifo = TestFilePath("fifo");
    // `mkfifo` fails when the path already exists, so a leftover is deleted first. The result is
    // ignored because usually there is nothing to delete.
    std::remove(fifo.c_str());
    // Mode 0600 lets the owner read and write, so a refusal cannot be put down to missing
    // permissions.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    paths.push_back(fifo);
#endif
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // The path stands alone, without device or commands: the check already applies when a
        // module is only to be listed.
        const VelthostRun run = RunVelthost({path});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("is not a regular file"), std::string::npos) << run.err;
    }
}

} // namespace
