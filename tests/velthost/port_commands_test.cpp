// velthost's view of what the wires do, run as a program against the real module and the
// simulated driver with its wires: read on each port, the wiring check against good wiring
// and each fault, its refusals and the device it leaves behind, and the setup check.
#include "session_fixture.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Joins P1.0 to P0.0 and so on up to P1.7 to P0.7, so port0 reads whatever port1 drives and an
// expected level can be worked out from the bits of Value.
constexpr const char* Loopback = "Dev1/port1=Dev1/port0";

// The simulator's wires (and devices) for one test, taken back afterwards.
class Bench {
public:
    // The wires travel through the environment because velthost runs as a program of its own. A
    // Bench must therefore be in place before the run it is meant for starts, and stay in scope
    // until that run is over.
    explicit Bench(const std::string& wires, const std::string& devices = "")
    {
        SetEnvironment("NICAIU_SIM_WIRES", wires);
        SetEnvironment("NICAIU_SIM_DEVICES", devices);
    }
    ~Bench()
    {
        // Both variables are emptied, not put back to what they held before, so two Benches must
        // not overlap: the end of the inner one would take away the wires of the outer.
        SetEnvironment("NICAIU_SIM_WIRES", "");
        SetEnvironment("NICAIU_SIM_DEVICES", "");
    }
    // A copy would run the destructor a second time and clear the wires while the first Bench is
    // still in use, so copying is ruled out.
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;
};

// Builds a session's command line in the order options, module path, device name, commands. Both
// lists default or convert from braces, so a test can write RunModule({"init", "open"}) or add
// {"--json"} as the second argument.
VelthostRun RunModule(Lines commands, Lines options = {})
{
    // The options parameter is taken by value and grown into the whole argument list, so the
    // options stay ahead of the module path and the caller's list is untouched.
    options.push_back(REAL_MODULE_PATH);
    options.push_back("HolbrinNI6501");
    options.insert(options.end(), commands.begin(), commands.end());
    return RunVelthost(options);
}

// "line:verdict:with" for each line that is not ok, from a check-wiring's JSON object.
std::string Faults(const json& check)
{
    std::string text;
    for (const json& row : check.at("wires")) {
        // Skipping ok rows keeps the expected texts short, but also means that a missing row would
        // not show here; the wiring test counts the eight rows separately.
        if (row.at("verdict") == "ok")
            continue;
        text += (text.empty() ? "" : " ") + std::to_string(row.at("line").get<int>()) + ":" +
                row.at("verdict").get<std::string>();
        // The "with" array is read by at(), so it has to be there even for a verdict that names no
        // other line, such as reads-high; an absent key throws and fails the test.
        for (const json& other : row.at("with"))
            text += "," + std::to_string(other.get<int>());
    }
    return text;
}

// What check-wiring says on standard error before its first pattern, where no terminal is.
const std::string TogglingWarning =
    "velthost: warning: check-wiring drives every line of port1 high and low many times: disconnect the shutter "
    "controller (and anything else a toggling line could move) first\n";

struct ReadCase {
    const char* what;
    const char* wires;
    Lines commands;
    const char* levels; // the last read's levels line
};

TEST(VelthostRead, EachPortReadsItsPullUpsUnwiredAndWhatPort1DrivesWhenWired)
{
    const ReadCase cases[] = {
        {"port0 unwired", "", {"read port0"}, "level 1 1 1 1 1 1 1 1"},
        {"port1 before init", "", {"read --release port1"}, "level 1 1 1 1 1 1 1 1"},
        {"port2 by number", "", {"read 2"}, "level 1 1 1 1 1 1 1 1"},
        {"port0 unwired, port1 driven low", "", {"init", "open", "read port0"}, "level 1 1 1 1 1 1 1 1"},
        {"port0 wired, before the first write", Loopback, {"init", "read port0"}, "level 1 1 1 1 1 1 1 1"},
        {"port0 wired, 0xA5 driven",
         Loopback,
         {"init", "set Value 421", "open", "read port0"},
         "level 1 0 1 0 0 1 0 1"},
        {"port0 wired, closed",
         Loopback,
         {"init", "set Value 255", "open", "close", "read port0"},
         "level 0 0 0 0 0 0 0 0"},
        {"port2 wired to port1",
         "Dev1/port1=Dev1/port2",
         {"init", "set Value 3", "open", "read port2"},
         "level 1 1 0 0 0 0 0 0"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bench bench{c.wires};
        const VelthostRun run = RunModule(c.commands);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // A levels line is "level " (6 characters), eight digits with seven blanks between them
        // (15) and the newline: 22. The assertion must stop the test on shorter output, since
        // size() - 22 would wrap around and substr would throw.
        ASSERT_GE(run.out.size(), 22u) << run.out;
        // Comparing only the tail lets the cases print different things for set, open and close
        // before the read.
        EXPECT_EQ(run.out.substr(run.out.size() - 22), std::string(c.levels) + "\n") << run.out;
    }
}

TEST(VelthostRead, GivesTheLevelsAsANumberWithLineNumbersAndInJson)
{
    const Bench bench{Loopback};
    const VelthostRun text = RunModule({"init", "set Value 421", "open", "read port0"});
    // Value keeps all of 421 while the port shows 421 - 256 = 165, since bit 8 has no line. The
    // whole output is compared, so a change to any line of the read's layout shows up here.
    EXPECT_EQ(text.out, "Value = 421\nopen\nDev1/port0 = 165 (0xA5)\nline  0 1 2 3 4 5 6 7\nlevel 1 0 1 0 0 1 0 1\n");
    const VelthostRun asJson = RunModule({"read port2"}, {"--json"});
    ASSERT_EQ(asJson.exitCode, 0) << asJson.err;
    // No init is given, so the read's object is the first one. Port2 is not in the loopback and
    // reads all high: eight ones, or 255.
    const json read = JsonLines(asJson.out).at(0);
    EXPECT_EQ(read.at("port"), "Dev1/port2");
    EXPECT_EQ(read.at("number"), 255);
    EXPECT_EQ(read.at("levels"), json::parse("[1,1,1,1,1,1,1,1]"));
}

TEST(VelthostRead, Port1HeldByTheDeviceIsRefusedWithTheLoopbackHintAndFreedAfterEachRead)
{
    // init takes port1 for the device's output task, so even a read with --release is turned down
    // by the driver. The open after it shows that the session goes on and the device still works,
    // though the exit code records the failure.
    const VelthostRun held = RunModule({"init", "read --release port1", "open"});
    EXPECT_EQ(held.exitCode, 1);
    EXPECT_EQ(held.out, "open\n"); // the device keeps its lines
    EXPECT_NE(held.err.find("velthost: read --release port1: reading Dev1/port1: DAQmxCreateDIChan: "),
              std::string::npos)
        << held.err;
    EXPECT_NE(held.err.find("-50103"), std::string::npos) << held.err;
    // The error's first line is cut out to check that the status, which the driver's text gives
    // separately, has been brought onto the same line as the message.
    const std::string firstLine = held.err.substr(0, held.err.find('\n'));
    EXPECT_NE(firstLine.find("Status Code: -50103"), std::string::npos)
        << "the driver's text on one line: " << held.err;
    EXPECT_NE(held.err.find("velthost: hint: port1 is the device's output port, held by its task while it is "
                            "initialized: wire P1.n to P0.n for every n and read port0"),
              std::string::npos)
        << held.err;

    // In JSON the driver's status has a field of its own; code stays the device's, none here.
    const json failed = JsonLines(RunModule({"init", "read --release port1"}, {"--json"}).out).at(1);
    // Object 0 is init, so object 1 is the refused read.
    EXPECT_EQ(failed.at("ok"), false);
    EXPECT_TRUE(failed.at("code").is_null());
    EXPECT_EQ(failed.at("driverStatus"), -50103);
    // The field is left out of a successful read altogether, not given as null, so a reader of the
    // JSON can test for its presence.
    EXPECT_FALSE(JsonLines(RunModule({"read port0"}, {"--json"}).out).at(0).contains("driverStatus"));

    // A read holds no line once it has answered: init gets port 1 after reading it.
    const VelthostRun after = RunModule({"read --release port1", "init", "set Value 1", "open"});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    // "Value = 1\nopen\n" is 15 characters. Its presence at the very end shows that init, set and
    // open all worked after the read, which they could not if the read still held port1.
    EXPECT_EQ(after.out.substr(after.out.size() - 15), "Value = 1\nopen\n");
}

// Goes through the two ways to ask for port1. Without --release the request is refused before any
// line changes; with it, after shutdown, the read goes through at the price of undriven lines. The
// recorded waveform is checked in both halves, because the text alone would not prove what the
// lines did.
TEST(VelthostRead, Port1IsReadOnlyWithReleaseWhichStateTellsAndTheEndDrivesLow)
{
    // Asked plainly, the port the device drives is not read: its lines stay low.
    const std::string refusedVcd = TestFilePath("refused.vcd");
    // The first setting is the file the simulated driver records its lines to. The refused session
    // gets a file of its own, so its waveform cannot be confused with that of the later runs.
    ApplySimulatorSettings({refusedVcd, "", ""});
    const VelthostRun refused = RunModule({"init", "close", "read port1", "state"});
    EXPECT_EQ(refused.exitCode, 1);
    // The refused read adds nothing to standard output: the two lines come from close and state,
    // which still runs after the failure.
    EXPECT_EQ(refused.out, "closed\nclosed, not busy, delay 0 ms\n");
    ExpectInOrder(refused.err, {"velthost: read port1: port1 is the port HolbrinNI6501 drives; reading it makes its "
                                "lines inputs, which lets them rise to high on their pull-ups; nothing was read\n",
                                "velthost: hint: read port0 through a loopback (P1.n wired to P0.n)"});
    // Each entry holds the lines that were high over one stretch of time. Pulled up and then none
    // is the trace of init and close; a read that had released the lines would have added a third
    // entry.
    EXPECT_EQ(Port1HighLinesOverTime(refusedVcd), (Lines{kPort1PulledUp, ""}));

    // Asked explicitly after shutdown, the read lets the lines rise; state says so until the
    // end of the session drives them low again.
    const std::string vcd = TestFilePath("vcd");
    ApplySimulatorSettings({vcd, "", ""});
    // The shutdown has to come before the read: while the device is initialized its task holds
    // port1 and the driver refuses the read even with --release.
    const Lines commands = {"init", "close", "shutdown", "read --release port1", "state"};
    const VelthostRun run = RunModule(commands);
    const VelthostRun asJson = RunModule(commands, {"--json"});
    ApplySimulatorSettings({});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The device still believes it is closed, since the read went past it. State must therefore
    // give both the flag and what the lines really do.
    EXPECT_NE(run.out.find("the device's flag says closed, but read --release port1 released the lines: pulled up, "
                           "not driven, they read high; not busy, delay 0 ms\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("velthost: the lines were released by read --release port1: initialized again and drove "
                           "them low\n"),
              std::string::npos)
        << run.err;
    const std::vector<json> objects = JsonLines(asJson.out);
    // Five commands give six objects: the last, "recover", is added by velthost itself when the
    // session ends with the lines released. Hence index 4 is state and index 5 the recovery.
    ASSERT_EQ(objects.size(), 6u) << asJson.out;
    EXPECT_EQ(objects[4]["state"]["lines"], "released");
    EXPECT_EQ(objects[4]["state"]["linesReleasedBy"], "read --release port1");
    EXPECT_EQ(objects[5]["command"], "recover");
    EXPECT_EQ(objects[5]["ok"], true);
    // Low from close, pulled up by the read, low again at the end (the JSON run wrote the file last).
    EXPECT_EQ(Port1HighLinesOverTime(vcd), (Lines{kPort1PulledUp, "", kPort1PulledUp, ""}));
}

// Pins down where options are looked for: between the command's name and its first argument. Each
// refusal repeats the command as typed, and gives the usage only for a command that takes options
// or got the wrong number of arguments.
TEST(VelthostRead, OptionsComeRightAfterTheCommandAndOnlyThoseItTakes)
{
    const struct {
        const char* command;
        const char* message;
    } refusals[] = {
        {"read --relase port1", "read --relase port1: read has no option --relase; usage: read [--release] PORT"},
        {"get --release Value", "get --release Value: get has no option --release; it takes none"},
        // After the first argument a word is an argument: read takes one.
        {"read port1 --release", "read port1 --release: wrong number of arguments; usage: read [--release] PORT"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.command);
        const VelthostRun run = RunModule({"init", refusal.command});
        EXPECT_EQ(run.exitCode, 1);
        // The newline is part of what is searched for, so nothing may follow the message on its
        // line.
        EXPECT_NE(run.err.find(std::string("velthost: ") + refusal.message + "\n"), std::string::npos) << run.err;
    }
}

TEST(VelthostRead, RefusesNamesThatAreNoPort)
{
    // A number past the last port, a name without a number, a wrong prefix and a negative number.
    // "-1" starts with a dash yet must be refused as a port, not as an unknown option.
    for (const char* port : {"port3", "port", "p0", "-1"}) {
        SCOPED_TRACE(port);
        const VelthostRun run = RunModule({std::string("read ") + port});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("is no port of Dev1: port0, port1 or port2"), std::string::npos) << run.err;
    }
}

// The wires of one bench and the faults the check must find. Other tests pick entries of
// WiringCases by index (0 to 5, 8 and 9), so a new case belongs at the end; one put in between
// would silently give those tests other wires.
struct WiringCase {
    const char* what;
    const char* wires;
    // Written as Faults() renders it. For misplaced, the number after the comma is the output
    // whose wire arrives at this input: in the rotation P1.7 goes to P0.0, hence "0:misplaced,7".
    const char* faults; // line:verdict,with... of each line not ok
};

// Good wiring and each fault the simulator models, with the lines each must name.
const WiringCase WiringCases[] = {
    {"good loopback", Loopback, ""},
    {"broken wire", "Dev1/port1=Dev1/port0, Dev1/port0/line2=broken", "2:reads-high"},
    {"stuck low", "Dev1/port1=Dev1/port0, Dev1/port1/line7=low", "7:stuck-low"},
    {"crossed", "Dev1/port1=Dev1/port0, Dev1/port0/line3:4=broken, Dev1/port1/line3:4=Dev1/port0/line4:3",
     "3:crossed,4 4:crossed,3"},
    {"shorted", "Dev1/port1=Dev1/port0, Dev1/port1/line5=Dev1/port1/line6", "5:shorted,6 6:shorted,5"},
    {"nothing wired", "",
     "0:reads-high 1:reads-high 2:reads-high 3:reads-high 4:reads-high 5:reads-high 6:reads-high 7:reads-high"},
    // Miswirings whose one-way mismatches are no swap: each wire moved where it belongs, a right
    // line left alone.
    {"rotation", "Dev1/port1/line0:6=Dev1/port0/line1:7, Dev1/port1/line7=Dev1/port0/line0",
     "0:misplaced,7 1:misplaced,0 2:misplaced,1 3:misplaced,2 4:misplaced,3 5:misplaced,4 6:misplaced,5 "
     "7:misplaced,6"},
    {"three-cycle",
     "Dev1/port1/line0:1=Dev1/port0/line1:2, Dev1/port1/line2=Dev1/port0/line0, "
     "Dev1/port1/line3:7=Dev1/port0/line3:7",
     "0:misplaced,2 1:misplaced,0 2:misplaced,1"},
    {"wire on the wrong input", "Dev1/port1/line0=Dev1/port0/line1, Dev1/port1/line2:7=Dev1/port0/line2:7",
     "0:reads-high 1:misplaced,0"},
    {"bridge beside a broken wire", "Dev1/port1=Dev1/port0, Dev1/port0/line3=broken, Dev1/port0/line3=Dev1/port0/line4",
     "3:bridged,4"},
};

// Runs each wiring through the JSON form and holds the fields against each other: the rows, "ok",
// the overall verdict, the exit code and the hint must tell the same story.
TEST(VelthostCheckWiring, NamesEachFaultOnItsLinesAndExitsZeroOnlyForGoodWiring)
{
    for (const WiringCase& c : WiringCases) {
        SCOPED_TRACE(c.what);
        const Bench bench{c.wires};
        const VelthostRun run = RunModule({"init", "check-wiring"}, {"--json"});
        // An empty faults text is the one mark of good wiring in the table; the expected exit
        // code, "ok" and verdict follow from it.
        const bool good = std::string(c.faults).empty();
        EXPECT_EQ(run.exitCode, good ? 0 : 1) << run.err;
        const std::vector<json> results = JsonLines(run.out);
        ASSERT_EQ(results.size(), 3u) << run.out; // init, check-wiring, the shutdown at the end
        const json& check = results[1];
        EXPECT_EQ(Faults(check), c.faults);
        EXPECT_EQ(check.at("wires").size(), 8u);
        // The number of patterns does not depend on the wiring: a fault found early does not
        // shorten the check, so each verdict rests on the full set.
        EXPECT_EQ(check.at("samples").size(), 18u);
        EXPECT_EQ(check.at("ok"), good);
        // The case is recognised by its name, so renaming "nothing wired" in the table would
        // change what is expected here. Its rows still say reads-high eight times, but the overall
        // verdict is no-loopback in place of faults.
        const bool none = std::string(c.what) == "nothing wired";
        EXPECT_EQ(check.at("verdict"), good ? "ok" : none ? "no-loopback" : "faults");
        const bool hintsLoopback = run.err.find("is the loopback wired? Wire P1.n to P0.n") != std::string::npos;
        // The hint goes to standard error even with --json, and must stay away when some lines do
        // follow, where advice to wire the whole loopback would mislead.
        EXPECT_EQ(hintsLoopback, none) << run.err;
    }
}

// Refers to an entry of WiringCases without copying it, which is sound because that array lives as
// long as the program.
struct WordsCase {
    const WiringCase& wiring;
    const char* out;
    const char* err;
};

// Holds the text form to the letter. Advice follows the cause: swapped wires give the same advice
// under both lines, a bridge is reported on the line that lost its wire and not on its healthy
// neighbour, and a missing loopback replaces the eight rows by one sentence.
TEST(VelthostCheckWiring, ShowsAVerdictPerLineInWordsOrOneForNoLoopback)
{
    const WordsCase cases[] = {
        {WiringCases[3],
         "Dev1/port1 wired line for line to Dev1/port0, 18 patterns:\n"
         "  line 0  ok\n  line 1  ok\n  line 2  ok\n"
         "  line 3  crossed with line 4\n"
         "          the wires of P1.3 and P1.4 are swapped: each goes to the other's P0 pin\n"
         "  line 4  crossed with line 3\n"
         "          the wires of P1.3 and P1.4 are swapped: each goes to the other's P0 pin\n"
         "  line 5  ok\n  line 6  ok\n  line 7  ok\n"
         "2 of 8 lines not ok\n",
         "velthost: check-wiring port0: 2 of 8 lines not ok\n"},
        {WiringCases[8],
         "Dev1/port1 wired line for line to Dev1/port0, 18 patterns:\n"
         "  line 0  reads high whatever is driven (its wire ends on line 1)\n"
         "          the wire from P1.0 ends on P0.1: move it to P0.0\n"
         "  line 1  has the wire of line 0, and no input follows its own\n"
         "          the wire from P1.0 ends on P0.1: move it to P0.0; then wire P1.1 to P0.1: no input follows P1.1\n"
         "  line 2  ok\n  line 3  ok\n  line 4  ok\n  line 5  ok\n  line 6  ok\n  line 7  ok\n"
         "2 of 8 lines not ok\n",
         "velthost: check-wiring port0: 2 of 8 lines not ok\n"},
        {WiringCases[9],
         "Dev1/port1 wired line for line to Dev1/port0, 18 patterns:\n"
         "  line 0  ok\n  line 1  ok\n  line 2  ok\n"
         "  line 3  joined to line 4, and no input follows its own\n"
         "          P0.3 is joined to P0.4 (or to P1.4): remove that bridge, and leave line 4 as it is; then wire "
         "P1.3 to P0.3: no input follows P1.3\n"
         "  line 4  ok\n  line 5  ok\n  line 6  ok\n  line 7  ok\n"
         "1 of 8 lines not ok\n",
         "velthost: check-wiring port0: 1 of 8 lines not ok\n"},
        {WiringCases[5],
         "Dev1/port1 wired line for line to Dev1/port0, 18 patterns:\n"
         "  no line of Dev1/port0 follows Dev1/port1: no loopback is wired\n",
         "velthost: check-wiring port0: no loopback: no line of Dev1/port0 follows Dev1/port1\n"
         "velthost: hint: no line of port0 followed port1: is the loopback wired? Wire P1.n to P0.n for every n "
         "from 0 to 7 (the pinout printed on the USB-6501 names each terminal), then run the check again\n"},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.wiring.what);
        const Bench bench{c.wiring.wires};
        const VelthostRun run = RunModule({"init", "check-wiring port0"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, c.out);
        // Without a terminal the warning is printed but no question asked, and the check goes on.
        // Comparing the whole of standard error also shows that the warning comes first and
        // appears once.
        EXPECT_EQ(run.err, TogglingWarning + c.err);
    }
}

#if !defined(_WIN32)
// velthost with the real module under a terminal of its own (util-linux script), the answer
// typed on it; the simulator writes its VCD file to vcdPath.
VelthostRun RunOnATerminal(const Lines& arguments, const std::string& typed, const std::string& vcdPath)
{
    // script hands the command to a shell as one string, so the program and each argument are put
    // in single quotes to keep blanks together. This holds for arguments that contain no single
    // quote themselves.
    std::string command = std::string("'") + VELTHOST_PATH + "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    ApplySimulatorSettings({vcdPath, "", ""});
    // script gives velthost a terminal for input and output, which is what makes it ask. Standard
    // error lands on the same terminal, so the tests look for warnings and questions in run.out.
    // The -e passes on velthost's exit code, and the typescript is thrown away.
    VelthostRun run = RunProgram("/usr/bin/script", {"-qec", command, "/dev/null"}, typed);
    ApplySimulatorSettings({});
    return run;
}

TEST(VelthostCheckWiring, OnATerminalDrivesOnlyAfterYes)
{
    // The tool may be missing on a test machine; the test is then reported as skipped, not as
    // failed or passed.
    if (!std::ifstream("/usr/bin/script"))
        GTEST_SKIP() << "no /usr/bin/script to give velthost a terminal";
    const Bench bench{Loopback};
    const std::string asked = "velthost: go on? [y/N] ";
    const struct {
        // Just "y" counts as consent: "yes" is refused like "n", and so is an input that ends
        // without an answer.
        const char* typed;
        bool drives;
    } answers[] = {{"y\n", true}, {"n\n", false}, {"yes\n", false}, {"", false}};
    for (const auto& answer : answers) {
        SCOPED_TRACE(std::string("typed: ") + answer.typed);
        const std::string vcd = TestFilePath("vcd");
        const VelthostRun run =
            RunOnATerminal({REAL_MODULE_PATH, "HolbrinNI6501", "init", "check-wiring"}, answer.typed, vcd);
        // The final newline is left off, so the comparison does not depend on how the warning's
        // line ends on a terminal.
        EXPECT_NE(run.out.find(TogglingWarning.substr(0, TogglingWarning.size() - 1)), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(asked), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("every line ok") != std::string::npos, answer.drives) << run.out;
        // Either the check ran to its verdict or it said that nothing was driven, never both or
        // neither; the two expectations use the same flag with opposite senses.
        EXPECT_EQ(run.out.find("velthost: check-wiring: not confirmed; nothing was driven") != std::string::npos,
                  !answer.drives)
            << run.out;
        // Refused, no line ever went high: pulled up until the end of the session drove them low.
        if (!answer.drives) {
            EXPECT_EQ(Port1HighLinesOverTime(vcd), (Lines{kPort1PulledUp, ""}));
        }
    }

    // The setup check asks once for all its patterns.
    const std::string vcd = TestFilePath("setup.vcd");
    // Both setup runs write the same file, so the waveform of the refusal has to be read before
    // the second run replaces it.
    const VelthostRun refused = RunOnATerminal({"--check-setup", REAL_MODULE_PATH}, "n\n", vcd);
    EXPECT_NE(refused.out.find("  - not confirmed: nothing was driven\n"), std::string::npos) << refused.out;
    EXPECT_EQ(Port1HighLinesOverTime(vcd), (Lines{kPort1PulledUp, ""}));
    const VelthostRun agreed = RunOnATerminal({"--check-setup", REAL_MODULE_PATH}, "y\n", vcd);
    EXPECT_NE(agreed.out.find("Verdict: ready: "), std::string::npos) << agreed.out;
    // The search for another question starts one past the first, so a prompt repeated for a later
    // step, such as the pulse or the train, would be found.
    const std::size_t first = agreed.out.find(asked);
    EXPECT_EQ(agreed.out.find(asked, first + 1), std::string::npos) << agreed.out;
}
#endif

// A session that must be refused and what it must say. An empty hint means that no hint line may
// appear.
struct RefusalCase {
    const char* what;
    Lines commands;
    const char* message;
    const char* hint;
};

TEST(VelthostCheckWiring, RefusesUnlessInitializedAndClosedWithWhatToDo)
{
    // The loopback is good, so a refusal can come only from the state of the device or the port
    // that was named.
    const Bench bench{Loopback};
    const RefusalCase cases[] = {
        {"before init",
         {"check-wiring"},
         "check-wiring: HolbrinNI6501 must be initialized, with its shutter closed",
         "HolbrinNI6501 is not initialized; run init first"},
        {"after shutdown",
         {"init", "shutdown", "check-wiring"},
         "check-wiring: HolbrinNI6501 must be initialized, with its shutter closed",
         "HolbrinNI6501 was shut down; run init first"},
        {"open",
         {"init", "set Value 1", "open", "check-wiring"},
         "check-wiring: the shutter of HolbrinNI6501 is open",
         "close first: the check drives the lines itself, and leaves the shutter closed"},
        {"the driven port",
         {"init", "check-wiring port1"},
         "check-wiring port1: port1 is the port the check drives; name the port it is wired to",
         ""},
        {"no port",
         {"init", "check-wiring port7"},
         "check-wiring port7: 'port7' is no port of Dev1: port0, port1 or port2",
         ""},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const VelthostRun run = RunModule(c.commands);
        EXPECT_EQ(run.exitCode, 1);
        std::string expected = std::string("velthost: ") + c.message + "\n";
        // The hint is added only where the case has one, and the whole of standard error is then
        // compared. That also proves the refusal comes before the warning about toggling lines,
        // which would otherwise stand in front.
        if (c.hint[0] != '\0')
            expected += std::string("velthost: hint: ") + c.hint + "\n";
        EXPECT_EQ(run.err, expected);
        EXPECT_EQ(run.out.find("patterns"), std::string::npos) << "refused, yet checked: " << run.out;
    }
}

// The wiring to check and the read that closes the session, which depends on that wiring while
// everything before it does not.
struct LeftCase {
    const WiringCase& wiring;
    const char* reopened; // what port 0 reads once the shutter opens again after the check
};

TEST(VelthostCheckWiring, LeavesTheDeviceClosedWithItsPatternAndEveryLineLow)
{
    // Line 3 set apart from "Value" (whose bit 3 is 0), and bits beyond the port's eight.
    const Lines commands{"init",
                         "set Value 421",
                         "set \"Direct Digital Out 3\" 1",
                         "check-wiring",
                         "state",
                         "get Value \"Direct Digital Out 0\" \"Direct Digital Out 1\" \"Direct Digital Out 3\"",
                         "read port0",
                         "open",
                         "read port0"};
    const std::string expected = "closed, not busy, delay 0 ms\n"
                                 "Value = 421\nDirect Digital Out 0 = 1\nDirect Digital Out 1 = 0\n"
                                 "Direct Digital Out 3 = 1\n"
                                 "Dev1/port0 = 0 (0x00)\nline  0 1 2 3 4 5 6 7\nlevel 0 0 0 0 0 0 0 0\n"
                                 "open\n";
    const LeftCase cases[] = {
        {WiringCases[0], "Dev1/port0 = 173 (0xAD)\nline  0 1 2 3 4 5 6 7\nlevel 1 0 1 1 0 1 0 1\n"},
        // Lines 5 and 6 touch: 5 driven high reads low with 6.
        {WiringCases[4], "Dev1/port0 = 141 (0x8D)\nline  0 1 2 3 4 5 6 7\nlevel 1 0 1 1 0 0 0 1\n"},
    };
    for (const LeftCase& c : cases) {
        SCOPED_TRACE(c.wiring.what);
        const Bench bench{c.wiring.wires};
        const VelthostRun run = RunModule(commands);
        // The text before this point includes the check's own verdict, which differs between the
        // two wirings, so the comparison starts at the answer to state. The exit code is not
        // compared either, as the shorted case ends in a failure.
        const std::size_t at = run.out.find("closed, not busy");
        ASSERT_NE(at, std::string::npos) << run.out;
        EXPECT_EQ(run.out.substr(at), expected + c.reopened);
    }
}

TEST(VelthostCheckWiring, AFailedReadEndsTheCheckAtThatPatternAndLeavesTheDeviceClosed)
{
    // The third read fails: after the patterns all low, all high and line 0 alone.
    const Bench bench{Loopback};
    const std::string vcd = TestFilePath("vcd");
    // "@3" makes the third call of that function fail; the patterns before it are driven and read
    // as usual.
    ApplySimulatorSettings({vcd, "DAQmxReadDigitalLines@3=-200279", ""});
    const VelthostRun run = RunModule({"init", "set Value 5", "check-wiring", "state", "get Value"});
    ApplySimulatorSettings({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("velthost: check-wiring: reading Dev1/port0: DAQmxReadDigitalLines: "), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("patterns"), std::string::npos) << "no verdict from a check cut short: " << run.out;
    // State and get still answer after the failure. Asked for a single name, get prints the bare
    // value, so the stored 5 stands alone on its line.
    EXPECT_NE(run.out.find("closed, not busy, delay 0 ms\n5\n"), std::string::npos) << run.out;
    EXPECT_EQ(Port1HighLinesOverTime(vcd), (Lines{kPort1PulledUp, "", "0 1 2 3 4 5 6 7", "0", ""}));
}

TEST(VelthostCheckWiring, PortTwoCanBeTheInput)
{
    // Port0 is not wired at all here, so a check that read it by habit would report no loopback in
    // place of the one broken line.
    const Bench bench{"Dev1/port1=Dev1/port2, Dev1/port2/line0=broken"};
    const VelthostRun run = RunModule({"init", "check-wiring port2"}, {"--json"});
    EXPECT_EQ(run.exitCode, 1);
    const json check = JsonLines(run.out).at(1);
    EXPECT_EQ(check.at("input"), "Dev1/port2");
    EXPECT_EQ(Faults(check), "0:reads-high");
    // The advice has to name the pins of the port that was asked for: P2.0, not P0.0.
    EXPECT_EQ(check.at("wires").at(0).at("advice"), "wire P1.0 to P2.0, or mend that wire: nothing reaches P2.0");
}

} // namespace

namespace {

// Runs the setup check, which takes a module but no device name or commands, so it cannot go
// through RunModule. Extra options such as --json are put in front.
VelthostRun CheckSetup(Lines options = {})
{
    options.push_back("--check-setup");
    options.push_back(REAL_MODULE_PATH);
    return RunVelthost(options);
}

struct SetupCase {
    const WiringCase& wiring;
    const char* verdict; // the verdict's first problem, or the ready line
};

// Follows the setup check from the list of devices to its verdict. A wiring fault makes the result
// not ready but does not stop the later steps; they are left out only when nothing follows at all.
TEST(VelthostCheckSetup, GoodWiringIsReadyAndEachFaultIsNamedWithWhatToDo)
{
    // A pair of lines counts as one problem: the crossed and shorted cases have two faulty rows in
    // the wiring check, yet the verdict says "1 problem" and names the pair from its lower line.
    const SetupCase cases[] = {
        {WiringCases[0], "Verdict: ready: "},
        {WiringCases[1], "Verdict: 1 problem:\n  - line 2 reads high whatever is driven (wire open or missing)\n"
                         "    what to do: wire P1.2 to P0.2, or mend that wire: nothing reaches P0.2\n"},
        {WiringCases[2], "Verdict: 1 problem:\n  - line 7 stuck low (reads low whatever is driven)\n"},
        {WiringCases[3], "Verdict: 1 problem:\n  - line 3 crossed with line 4\n"
                         "    what to do: the wires of P1.3 and P1.4 are swapped: each goes to the other's P0 pin\n"},
        {WiringCases[4], "Verdict: 1 problem:\n  - line 5 shorted with line 6\n"},
        {WiringCases[5], "Verdict: 1 problem:\n  - no loopback from port1 to port0\n    what to do: no line of port0 "
                         "followed port1: is the loopback wired? Wire P1.n to P0.n for every n from 0 to 7"},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.wiring.what);
        const Bench bench{c.wiring.wires};
        const VelthostRun run = CheckSetup();
        const bool good = std::string(c.wiring.faults).empty();
        EXPECT_EQ(run.exitCode, good ? 0 : 1) << run.out << run.err;
        // Finding the text at position 0 means that the output begins with it: the devices are
        // listed before anything else is tried.
        EXPECT_EQ(run.out.rfind("NI-DAQmx devices:\n  Dev1  USB-6501  ", 0), 0u) << run.out;
        // The train runs once port0 was seen to follow one pulse on every line that is wired right.
        const bool anyWire = c.wiring.wires[0] != '\0';
        EXPECT_EQ(run.out.find("One pulse of Value 255, read back on port0:\n  open: port0 read ") != std::string::npos,
                  anyWire)
            << run.out;
        EXPECT_EQ(run.out.find("Pulse train, timed around the device's calls:\n  20 pulses of 5 ms every 10 ms\n") !=
                      std::string::npos,
                  anyWire)
            << run.out;
        EXPECT_NE(run.out.find(c.verdict), std::string::npos) << run.out;
        // With nothing wired the check says how to wire, not that eight wires are broken.
        const bool rows = run.out.find("  line 0  ") != std::string::npos;
        EXPECT_EQ(rows, c.wiring.wires[0] != '\0') << run.out;
    }
}

// A bench on which the check cannot even start, and the problem it must name. A null library keeps
// the simulator, so that only the devices differ.
struct NoGoCase {
    const char* what;
    const char* library; // VELT_DAQMX_LIBRARY; null: the build's simulator
    const char* devices;
    const char* problem;
};

TEST(VelthostCheckSetup, WithoutADriverOrItsDeviceSaysWhatToDoAndStops)
{
    // The value is copied into a string at once, because the pointer from getenv may stop being
    // valid when the environment is changed. An unset variable gives null, from which a string
    // must not be built.
    const char* named = std::getenv("VELT_DAQMX_LIBRARY");
    const std::string simulator = named != nullptr ? named : "";
    const NoGoCase cases[] = {
        // Up to the path, which Windows shows with its slashes turned into backslashes.
        {"no driver", "/nonexistent", "", "  - no NI-DAQmx driver: cannot load the NI-DAQmx driver (tried "},
        {"no device", nullptr, "none",
         "  - NI-DAQmx knows no device\n    what to do: connect the USB-6501, name it Dev1 in NI MAX"},
        {"another name", nullptr, "Dev2",
         "  - NI-DAQmx has no device named Dev1\n    what to do: rename the USB-6501 to Dev1 in NI MAX"},
    };
    for (const NoGoCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bench bench{Loopback, c.devices};
        SetEnvironment("VELT_DAQMX_LIBRARY", c.library != nullptr ? c.library : simulator);
        const VelthostRun run = CheckSetup();
        // Put back directly after the run, before the expectations, so the next case and later
        // tests load the simulator again whatever this one finds.
        SetEnvironment("VELT_DAQMX_LIBRARY", simulator);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.out.find("Verdict: 1 problem:\n" + std::string(c.problem)), std::string::npos) << run.out;
        // The check must stop at the missing driver or device. Going on would bury the one useful
        // problem under errors that follow from it.
        EXPECT_EQ(run.out.find("Initialize"), std::string::npos) << "went on without its device: " << run.out;
    }
}

// Good wiring alone must not earn the ready verdict. The fault is placed just after the wiring
// check, so that check reports every line ok and the pulse is the step that fails.
TEST(VelthostCheckSetup, ReadyOnlyOnceThePulseWasSeenOnPort0)
{
    // The wiring's 18 patterns take 19 writes; the 20th opens the one pulse, and fails.
    const Bench bench{Loopback};
    const std::string vcd = TestFilePath("vcd");
    ApplySimulatorSettings({vcd, "DAQmxWriteDigitalLines@20=-200279", ""});
    const VelthostRun run = CheckSetup();
    ApplySimulatorSettings({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("  every line ok\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Verdict: ready"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Verdict: 1 problem:\n  - Unknown error in the device: NI-DAQmx error -200279"),
              std::string::npos)
        << run.out;
    // The train relies on the pulse having been seen, so it must not run once the pulse has
    // failed.
    EXPECT_EQ(run.out.find("Pulse train"), std::string::npos) << "a train after a pulse not seen: " << run.out;
    // The failed opening left the lines unknown: the end of the check drove them low.
    EXPECT_NE(run.err.find("velthost: the lines were unknown after a failed write (open: error 1): initialized "
                           "again and drove them low\n"),
              std::string::npos)
        << run.err;
    // Only the last stretch of the waveform matters here: whatever happened before, no line of
    // port1 may be high when the program ends.
    EXPECT_EQ(Port1HighLinesOverTime(vcd).back(), "");
}

// Separates two mistakes in the variable. A path with a directory can be looked up, so the advice
// may say that the file is not there; a bare name can only be said not to have loaded.
TEST(VelthostCheckSetup, ADriverNamedThatDoesNotLoadIsTheVariableToMendWithTheScanShownInEveryCase)
{
    const char* named = std::getenv("VELT_DAQMX_LIBRARY");
    const std::string simulator = named != nullptr ? named : "";
    const struct {
        const char* library;
        const char* advice;
    } cases[] = {
        {"/nonexistent/libnidaqmx.so", "VELT_DAQMX_LIBRARY names /nonexistent/libnidaqmx.so, a file that is not "
                                       "there: correct it, or unset it"},
        // A bare name is for the system's search to find: not judged a missing file.
        {"libnot-a-driver.so", "VELT_DAQMX_LIBRARY names libnot-a-driver.so, which did not load as NI-DAQmx: "
                               "correct it, or unset it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        const Bench bench{Loopback};
        SetEnvironment("VELT_DAQMX_LIBRARY", c.library);
        // The text and JSON forms run under the same setting, and both must carry the same advice.
        const VelthostRun text = CheckSetup();
        const VelthostRun asJson = CheckSetup({"--json"});
        SetEnvironment("VELT_DAQMX_LIBRARY", simulator);
        EXPECT_EQ(text.exitCode, 1);
        EXPECT_EQ(text.out.rfind("NI-DAQmx devices:\n  none listed: cannot load the NI-DAQmx driver", 0), 0u)
            << text.out;
        EXPECT_NE(text.out.find("    what to do: " + std::string(c.advice)), std::string::npos) << text.out;
        const std::vector<json> objects = JsonLines(asJson.out);
        // Even without a driver the JSON keeps its shape: the scan is an object with an empty list
        // of devices and the reason as text, and the verdict follows it.
        ASSERT_EQ(objects.size(), 2u) << asJson.out; // the scan, the verdict
        EXPECT_EQ(objects[0].at("ok"), false);
        EXPECT_EQ(objects[0].at("devices"), json::array());
        EXPECT_EQ(objects[0].at("text").get<std::string>().rfind("cannot load the NI-DAQmx driver", 0), 0u);
        EXPECT_NE(objects[1].at("problems").at(0).at("advice").get<std::string>().find(c.advice), std::string::npos);
    }
}

// The failure is put on the call that creates the output channel, so the driver and the device are
// found but init cannot get port1, as when another program holds it.
TEST(VelthostCheckSetup, AnInitRefusedForAPortHeldElsewhereSaysWhatToClose)
{
    const Bench bench{Loopback};
    ApplySimulatorSettings({"", "DAQmxCreateDOChan=-50103", ""});
    const VelthostRun run = CheckSetup();
    ApplySimulatorSettings({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("    what to do: Dev1/port1 is held by another task: another program that drives the "
                           "USB-6501 (another velthost or host, or NI MAX's test panel of Dev1): close it, then try "
                           "again\n"),
              std::string::npos)
        << run.out;
    // Steps that depend on init would fail for a second reason of their own; that message must not
    // appear beside the real cause.
    EXPECT_EQ(run.out.find("has no properties until init succeeds"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Wiring of"), std::string::npos) << "went on without the port: " << run.out;
}

// Once the device has gone, each remaining step would fail with a driver error of its own. The
// verdict must give the one cause, and separately that the lines could not be left low, which the
// user has to know about.
TEST(VelthostCheckSetup, ADeviceUnpluggedDuringTheCheckIsSaidGoneAndItsStepsSkipped)
{
    // Dev1 leaves during the wiring check's patterns.
    const Bench bench{Loopback};
    SetEnvironment("NICAIU_SIM_UNPLUG", "Dev1@10");
    const VelthostRun run = CheckSetup();
    // Bench does not know this variable, so the test has to clear it itself, or the device would
    // leave in later tests as well.
    SetEnvironment("NICAIU_SIM_UNPLUG", "");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Verdict: 2 problems:\n  - Dev1 went away during the check (unplugged, or its USB link "
                           "lost): the steps that need it were skipped\n    what to do: reconnect the USB-6501, then "
                           "run the check again\n  - the lines of port1 could not be driven low at the end, with Dev1 "
                           "gone\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("One pulse of Value"), std::string::npos) << "a step without its device: " << run.out;
    EXPECT_EQ(run.out.find("Pulse train"), std::string::npos) << "a train without its device: " << run.out;
    EXPECT_EQ(run.out.find("  - Unknown error in the device"), std::string::npos) << "raw driver errors: " << run.out;
}

TEST(VelthostCheckSetup, JsonGivesEachStepAndTheVerdictAsObjects)
{
    const Bench bench{WiringCases[1].wires};
    const VelthostRun run = CheckSetup({"--json"});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<json> objects = JsonLines(run.out);
    // devices, init, check-wiring, the one pulse seen on port0 (open, read, close, read), the
    // train, the verdict
    ASSERT_EQ(objects.size(), 9u) << run.out;
    EXPECT_EQ(objects[0].at("devices").at(0).at("name"), "Dev1");
    EXPECT_EQ(Faults(objects[2]), "2:reads-high");
    EXPECT_EQ(objects[4].at("number"), 255);
    // Bit 2 is worth 4, so the closed read is where the broken wire becomes visible.
    EXPECT_EQ(objects[6].at("number"), 4); // line 2's wire is open: it reads high even closed
    // The train completes its 20 pulses in spite of the faulty line; the fault counts in the
    // verdict, not here.
    EXPECT_EQ(objects[7].at("pulse").at("completed"), 20);
    // The field is there only when --real-time was given; the next test checks the other side.
    EXPECT_FALSE(objects[7].at("pulse").contains("realTime"));
    EXPECT_EQ(objects[8].at("verdict"), "not ready");
    EXPECT_EQ(objects[8].at("problems").size(), 1u);
}

// Granted or refused, the check's train runs and says which; the option is the check's alone.
TEST(VelthostCheckSetup, RunsItsTrainAtRealTimePriorityWhenAsked)
{
    const Bench bench{WiringCases[0].wires};
    const VelthostRun run = CheckSetup({"--real-time"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // Accepts "real-time: " as well as "real-time refused: ", since whether the system grants the
    // priority depends on the machine and its rights.
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\n  real-time(: | refused: )"))) << run.out;
    const std::vector<json> objects = JsonLines(CheckSetup({"--real-time", "--json"}).out);
    ASSERT_EQ(objects.size(), 9u);
    EXPECT_EQ(objects[7].at("pulse").at("completed"), 20);
    // Only the type is checked, for the same reason: true and false are both right answers.
    EXPECT_TRUE(objects[7].at("pulse").at("realTime").at("granted").is_boolean());

    const VelthostRun misplaced = RunVelthost({"--real-time", REAL_MODULE_PATH, "HolbrinNI6501", "init"});
    // A misplaced option is a usage error with exit code 2, apart from the 1 that a failed command
    // or check gives, and the message says where the option belongs.
    EXPECT_EQ(misplaced.exitCode, 2);
    EXPECT_NE(misplaced.err.find("--real-time goes with --check-setup; in a session give it to the pulse command"),
              std::string::npos)
        << misplaced.err;
}

} // namespace
