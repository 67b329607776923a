// The settings read from the environment at load, seen through helper programs started with
// them: devices, fault rules, a scheduled unplug, wires, the call log on standard error, the
// value change dump (and what happens when it cannot be written), and one message per
// malformed setting.
#include "child_process.h"
#include "sim_vcd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace {

using Levels = std::vector<std::string>;

// In the runs below the probe gets a channel text and then one argument per step: a bit string is
// written, ? lists the devices, < with a text reads those lines as inputs, and + clears the task
// and creates it again with the same channel. With ? alone it makes no task. Options starting with
// -- change how the run goes on or ends.
const std::string kProbe = SIM_ENV_PROBE_PATH;

// The program with exactly these simulator settings: none of this process's own is
// inherited. Its standard input, output and error pass through files named after stem.
ChildRun RunWithSettings(const std::string& program, const std::vector<std::string>& arguments,
                         const Environment& settings, const std::string& stem)
{
    ChildSetup setup;
    setup.filesStem = stem;
    setup.environment = settings;
    setup.droppedPrefix = "NICAIU_SIM_";
    return RunChild(program, arguments, setup);
}
const std::string kWritePort1 = SIM_WRITE_PORT1_PATH;

// One write to port 1, the first bit for line0. The probe turns this into five calls, numbered 1
// to 5 for the unplug setting as long as none fails: create, channel, write, stop and clear.
const std::vector<std::string> kDeviceSequence = {"Dev1/port1/line0:7", "10100101"};
// This text names no device, so it also serves for a run on Dev2. It is the expected output of
// malformed settings too: a setting that is ignored must leave the run as if it had not been
// given.
const std::string kCleanRun = "DAQmxCreateTask -> 0\n"
                              "DAQmxCreateDOChan -> 0\n"
                              "DAQmxWriteDigitalLines 10100101 -> 0\n"
                              "DAQmxStopTask -> 0\n"
                              "DAQmxClearTask -> 0\n";
// The device sequence when Dev1 is not there: the channel is refused, so the write finds none.
const std::string kDev1Missing =
    "DAQmxCreateTask -> 0\n"
    "DAQmxCreateDOChan -> -200220\n"
    "  Device identifier is invalid. | Device Specified: Dev1 |  | Task Name: _unnamedTask<0> |  | Status Code: "
    "-200220\n"
    "DAQmxWriteDigitalLines 10100101 -> -200478\n"
    "  Specified operation cannot be performed when there are no channels in the task. |  | "
    "Task Name: _unnamedTask<0> |  | Status Code: -200478\n"
    "DAQmxStopTask -> 0\n"
    "DAQmxClearTask -> 0\n";
// The probe prints the extended error text on one line, with " | " for each line break, so an
// empty field is a blank line. A task made before the unplug gets this status, -201003, while a
// new channel on a missing device is refused with -200220.
const std::string kLost = "  Device cannot be accessed. | Device Specified: Dev1 |  | Task Name: _unnamedTask<0> |  | "
                          "Status Code: -201003\n";

// Both output and error text are compared whole, so a missing line fails a case just as an extra
// message does. The settings hold only what the case is about; variables with the simulator's
// prefix in the environment of the test itself must not leak in.
struct EnvironmentCase {
    const char* name;
    Environment settings;
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
};

// For Dev1@3 the count runs: create 1, channel 2, the write fails as 3, its error text is 4, the
// stop fails as 5, its error text is 6, clear is 7. Listing devices does not advance the count,
// yet a list after call 2 already misses the device, since it shows what the next call would find.
// Creating and clearing a task succeed without the device. With every setting malformed, the
// messages come in a fixed order of the simulator's own, not in the order given, and only the bad
// device list has a fallback, Dev1.
const EnvironmentCase kCases[] = {
    {"no settings", {}, kDeviceSequence, kCleanRun, ""},
    {"empty settings count as unset",
     {{"NICAIU_SIM_LOG", ""},
      {"NICAIU_SIM_DEVICES", ""},
      {"NICAIU_SIM_FAULTS", ""},
      {"NICAIU_SIM_UNPLUG", ""},
      {"NICAIU_SIM_WIRES", ""},
      {"NICAIU_SIM_VCD", ""},
      {"NICAIU_SIM_CALL_LATENCY_US", ""}},
     kDeviceSequence,
     kCleanRun,
     ""},
    {"a latency of every call and a longer one of the write: the calls do their work",
     {{"NICAIU_SIM_CALL_LATENCY_US", "1000, DAQmxWriteDigitalLines@1=20000"}},
     kDeviceSequence,
     kCleanRun,
     ""},
    {"log on",
     {{"NICAIU_SIM_LOG", "1"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: DAQmxCreateTask(taskName=\"\", taskHandle=1) -> 0\n"
     "nicaiu-sim: DAQmxCreateDOChan(task=1, lines=\"Dev1/port1/line0:7\", nameToAssignToLines=\"\", lineGrouping=1) -> "
     "0\n"
     "nicaiu-sim: DAQmxWriteDigitalLines(task=1, numSampsPerChan=1, autoStart=1, timeout=10, dataLayout=0, "
     "writeArray={1,0,1,0,0,1,0,1}) -> 0\n"
     "nicaiu-sim: DAQmxStopTask(task=1) -> 0\n"
     "nicaiu-sim: DAQmxClearTask(task=1) -> 0\n"},
    {"log off", {{"NICAIU_SIM_LOG", "0"}}, kDeviceSequence, kCleanRun, ""},
    {"log malformed",
     {{"NICAIU_SIM_LOG", "yes"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: NICAIU_SIM_LOG ignored: expected 1 (on) or 0 (off)\n"},
    {"device under another name",
     {{"NICAIU_SIM_DEVICES", "Scope, Dev2"}},
     {"dev2/port1/line0:7", "10100101"},
     kCleanRun,
     ""},
    {"Dev1 absent when the devices are named", {{"NICAIU_SIM_DEVICES", "Dev2"}}, kDeviceSequence, kDev1Missing, ""},
    {"devices with an empty name",
     {{"NICAIU_SIM_DEVICES", "Dev2,,Dev3"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: NICAIU_SIM_DEVICES ignored: device name \"\" is not 1 to 63 letters, digits, '_' or '-'; "
     "using Dev1\n"},
    {"devices named twice",
     {{"NICAIU_SIM_DEVICES", "dev2,DEV2"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: NICAIU_SIM_DEVICES ignored: device name \"DEV2\" is listed twice; using Dev1\n"},
    {"fault rule",
     {{"NICAIU_SIM_FAULTS", "DAQmxWriteDigitalLines@2=-200279"}},
     {"Dev1/port1/line0:7", "11110000", "00001111"},
     "DAQmxCreateTask -> 0\n"
     "DAQmxCreateDOChan -> 0\n"
     "DAQmxWriteDigitalLines 11110000 -> 0\n"
     "DAQmxWriteDigitalLines 00001111 -> -200279\n"
     "  Simulated failure requested by a fault rule. | Function: DAQmxWriteDigitalLines | Call Number: 2 |  | "
     "Status Code: -200279\n"
     "DAQmxStopTask -> 0\n"
     "DAQmxClearTask -> 0\n",
     ""},
    {"fault rule malformed",
     {{"NICAIU_SIM_FAULTS", "DAQmxWriteDigitalLines@0=-1"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: NICAIU_SIM_FAULTS ignored: rule 1 \"DAQmxWriteDigitalLines@0=-1\": the call number after @ must be "
     "a whole number from 1\n"},
    {"dump file that cannot be made",
     {{"NICAIU_SIM_VCD", "no-such-folder/port1.vcd"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: NICAIU_SIM_VCD ignored: cannot open \"no-such-folder/port1.vcd\" for writing\n"},
    // The probe's calls, counted together: create 1, channel 2, writes 3..., and after each
    // failing call its DAQmxGetExtendedErrorInfo.
    {"unplugged from the first write on",
     {{"NICAIU_SIM_UNPLUG", "Dev1@3"}},
     kDeviceSequence,
     "DAQmxCreateTask -> 0\n"
     "DAQmxCreateDOChan -> 0\n"
     "DAQmxWriteDigitalLines 10100101 -> -201003\n" +
         kLost + "DAQmxStopTask -> -201003\n" + kLost + "DAQmxClearTask -> 0\n",
     ""},
    {"unplugged from the second write on",
     {{"NICAIU_SIM_UNPLUG", "Dev1@4"}},
     {"Dev1/port1/line0:7", "11110000", "00001111"},
     "DAQmxCreateTask -> 0\n"
     "DAQmxCreateDOChan -> 0\n"
     "DAQmxWriteDigitalLines 11110000 -> 0\n"
     "DAQmxWriteDigitalLines 00001111 -> -201003\n" +
         kLost + "DAQmxStopTask -> -201003\n" + kLost + "DAQmxClearTask -> 0\n",
     ""},
    {"unplugged from the first call on", {{"NICAIU_SIM_UNPLUG", " dev1 @ 1 "}}, kDeviceSequence, kDev1Missing, ""},
    {"another device unplugged",
     {{"NICAIU_SIM_DEVICES", "Dev2,Dev1"}, {"NICAIU_SIM_UNPLUG", "Dev2@1"}},
     kDeviceSequence,
     kCleanRun,
     ""},
    {"devices listed with their product type and serial number",
     {{"NICAIU_SIM_DEVICES", "Dev2, dev1"}},
     {"Dev1/port1/line0:7", "?"},
     "DAQmxCreateTask -> 0\n"
     "DAQmxCreateDOChan -> 0\n"
     "devices: Dev2 USB-6501 6A09948A, dev1 USB-6501 690992F7\n"
     "DAQmxStopTask -> 0\n"
     "DAQmxClearTask -> 0\n",
     ""},
    {"an unplugged device is not listed",
     {{"NICAIU_SIM_DEVICES", "Dev1,Dev2"}, {"NICAIU_SIM_UNPLUG", "Dev1@1"}},
     {"Dev2/port0", "?"},
     "DAQmxCreateTask -> 0\n"
     "DAQmxCreateDOChan -> 0\n"
     "devices: Dev2 USB-6501 6A09948A\n"
     "DAQmxStopTask -> 0\n"
     "DAQmxClearTask -> 0\n",
     ""},
    // Calls 4 to 8 find Dev1 away; the 9th (the error text of the refused channel) finds it back.
    {"unplugged and plugged back in",
     {{"NICAIU_SIM_UNPLUG", "Dev1@4-9"}},
     {"Dev1/port1/line0:7", "11110000", "00001111", "?", "+", "?", "+", "10100101"},
     "DAQmxCreateTask -> 0\n"
     "DAQmxCreateDOChan -> 0\n"
     "DAQmxWriteDigitalLines 11110000 -> 0\n"
     "DAQmxWriteDigitalLines 00001111 -> -201003\n" +
         kLost +
         "devices:\n"
         "DAQmxClearTask -> 0\n"
         "DAQmxCreateTask -> 0\n"
         "DAQmxCreateDOChan -> -200220\n"
         "  Device identifier is invalid. | Device Specified: Dev1 |  | Task Name: _unnamedTask<1> |  | Status Code: "
         "-200220\n"
         "devices: Dev1 USB-6501 690992F7\n"
         "DAQmxClearTask -> 0\n"
         "DAQmxCreateTask -> 0\n"
         "DAQmxCreateDOChan -> 0\n"
         "DAQmxWriteDigitalLines 10100101 -> 0\n"
         "DAQmxStopTask -> 0\n"
         "DAQmxClearTask -> 0\n",
     ""},
    {"no device at all", {{"NICAIU_SIM_DEVICES", " NONE "}}, {"?"}, "devices:\n", ""},
    {"none among devices",
     {{"NICAIU_SIM_DEVICES", "none,Dev2"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: NICAIU_SIM_DEVICES ignored: \"none\" (no device at all) stands alone; using Dev1\n"},
    {"a device unplugged from the first call on is missing from a scan before any call",
     {{"NICAIU_SIM_DEVICES", "Dev1,Dev2"}, {"NICAIU_SIM_UNPLUG", "Dev1@1"}},
     {"?"},
     "devices: Dev2 USB-6501 6A09948A\n",
     ""},
    {"a scan after call 2 misses a device unplugged from call 3 on",
     {{"NICAIU_SIM_UNPLUG", "Dev1@3"}},
     {"Dev1/port1/line0:7", "?", "10100101"},
     "DAQmxCreateTask -> 0\n"
     "DAQmxCreateDOChan -> 0\n"
     "devices:\n"
     "DAQmxWriteDigitalLines 10100101 -> -201003\n" +
         kLost + "DAQmxStopTask -> -201003\n" + kLost + "DAQmxClearTask -> 0\n",
     ""},
    {"inputs read the pull-ups, then what a wire from an output carries",
     {{"NICAIU_SIM_WIRES", " Dev1/port1 = dev1/PORT0 "}},
     {"Dev1/port1/line0:7", "<Dev1/port0", "10100101", "<Dev1/port0", "<Dev1/port2"},
     "DAQmxCreateTask -> 0\n"
     "DAQmxCreateDOChan -> 0\n"
     "DAQmxReadDigitalLines Dev1/port0 11111111 -> 0\n"
     "DAQmxWriteDigitalLines 10100101 -> 0\n"
     "DAQmxReadDigitalLines Dev1/port0 10100101 -> 0\n"
     "DAQmxReadDigitalLines Dev1/port2 11111111 -> 0\n"
     "DAQmxStopTask -> 0\n"
     "DAQmxClearTask -> 0\n",
     ""},
    {"wires malformed",
     {{"NICAIU_SIM_WIRES", "Dev1/port1=Dev1/port0/line0:3"}},
     {"Dev1/port1/line0:7", "10100101", "<Dev1/port0"},
     "DAQmxCreateTask -> 0\n"
     "DAQmxCreateDOChan -> 0\n"
     "DAQmxWriteDigitalLines 10100101 -> 0\n"
     "DAQmxReadDigitalLines Dev1/port0 11111111 -> 0\n"
     "DAQmxStopTask -> 0\n"
     "DAQmxClearTask -> 0\n",
     "nicaiu-sim: NICAIU_SIM_WIRES ignored: wire 1 \"Dev1/port1=Dev1/port0/line0:3\": the two sides name 8 and 4 "
     "lines; a wire joins one line on each side\n"},
    // The read's own calls count too: create 3, its channel 4 (which finds Dev1 away).
    {"an input channel while the device is unplugged",
     {{"NICAIU_SIM_UNPLUG", "Dev1@4"}},
     {"Dev1/port1/line0:7", "<Dev1/port0"},
     "DAQmxCreateTask -> 0\n"
     "DAQmxCreateDOChan -> 0\n"
     "DAQmxCreateDIChan -> -200220\n"
     "  Device identifier is invalid. | Device Specified: Dev1 |  | Task Name: _unnamedTask<1> |  | Status Code: "
     "-200220\n"
     "DAQmxStopTask -> -201003\n" +
         kLost + "DAQmxClearTask -> 0\n",
     ""},
    {"a read under a fault rule",
     {{"NICAIU_SIM_FAULTS", "DAQmxReadDigitalLines@1=-200279"}},
     {"Dev1/port1/line0:7", "<Dev1/port0", "<Dev1/port0"},
     "DAQmxCreateTask -> 0\n"
     "DAQmxCreateDOChan -> 0\n"
     "DAQmxReadDigitalLines Dev1/port0 -> -200279\n"
     "  Simulated failure requested by a fault rule. | Function: DAQmxReadDigitalLines | Call Number: 1 |  | "
     "Status Code: -200279\n"
     "DAQmxReadDigitalLines Dev1/port0 11111111 -> 0\n"
     "DAQmxStopTask -> 0\n"
     "DAQmxClearTask -> 0\n",
     ""},
    {"unplug without a call number",
     {{"NICAIU_SIM_UNPLUG", "Dev1"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: NICAIU_SIM_UNPLUG ignored: expected DEVICE@N or DEVICE@N-M, for example Dev1@5\n"},
    {"unplug of a device not there",
     {{"NICAIU_SIM_UNPLUG", "Dev2@1"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: NICAIU_SIM_UNPLUG ignored: no device named \"Dev2\"\n"},
    {"unplug at call 0",
     {{"NICAIU_SIM_UNPLUG", "Dev1@0"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: NICAIU_SIM_UNPLUG ignored: the call number after @ must be a whole number from 1\n"},
    {"unplug at two calls",
     {{"NICAIU_SIM_UNPLUG", "Dev1@2@3"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: NICAIU_SIM_UNPLUG ignored: the call number after @ must be a whole number from 1\n"},
    {"plug back in before the unplug",
     {{"NICAIU_SIM_UNPLUG", "Dev1@4-4"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: NICAIU_SIM_UNPLUG ignored: the call number after - must be a whole number greater than the one "
     "after @\n"},
    {"plug back in at no call",
     {{"NICAIU_SIM_UNPLUG", "Dev1@4-"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: NICAIU_SIM_UNPLUG ignored: the call number after - must be a whole number greater than the one "
     "after @\n"},
    {"every setting malformed",
     {{"NICAIU_SIM_LOG", "2"},
      {"NICAIU_SIM_DEVICES", "Dev1/port1"},
      {"NICAIU_SIM_FAULTS", "x"},
      {"NICAIU_SIM_UNPLUG", "@"},
      {"NICAIU_SIM_WIRES", "Dev1/port1"},
      {"NICAIU_SIM_VCD", "no-such-folder/x.vcd"},
      {"NICAIU_SIM_CALL_LATENCY_US", "1000001"}},
     kDeviceSequence,
     kCleanRun,
     "nicaiu-sim: NICAIU_SIM_DEVICES ignored: device name \"Dev1/port1\" is not 1 to 63 letters, digits, '_' or '-'; "
     "using Dev1\n"
     "nicaiu-sim: NICAIU_SIM_LOG ignored: expected 1 (on) or 0 (off)\n"
     "nicaiu-sim: NICAIU_SIM_FAULTS ignored: rule 1 \"x\": expected FUNCTION[@N]=STATUS\n"
     "nicaiu-sim: NICAIU_SIM_UNPLUG ignored: no device named \"\"\n"
     "nicaiu-sim: NICAIU_SIM_WIRES ignored: wire 1 \"Dev1/port1\": expected LINES=LINES, LINES=low or "
     "LINES=broken\n"
     "nicaiu-sim: NICAIU_SIM_CALL_LATENCY_US ignored: rule 1 \"1000001\": expected US or FUNCTION[@N]=US, US "
     "microseconds from 0 to 1000000 (one second)\n"
     "nicaiu-sim: NICAIU_SIM_VCD ignored: cannot open \"no-such-folder/x.vcd\" for writing\n"},
};

// The settings are read when the simulator is loaded, so each case needs a fresh process and
// cannot be set up from within this one.
TEST(SimEnvironment, SettingsTakeEffectAndMalformedOnesAreReportedOnceAndLeftOut)
{
    // Numbers the output files, sim_env_case0 and up, so that no case overwrites the output of
    // another. Inserting a case shifts the numbers of those after it.
    int index = 0;
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.name);
        const ChildRun run =
            RunWithSettings(kProbe, test.arguments, test.settings, "sim_env_case" + std::to_string(index++));
        // A probe that cannot be started ends the whole test here, because the cases after it
        // would run into the same problem. The checks below let the loop go on to the next case.
        ASSERT_TRUE(run.started) << run.failure;
        // The probe ends with 0 even in the cases where calls fail; their statuses show up in its
        // output instead.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, test.out);
        EXPECT_EQ(run.err, test.err);
    }
}

// A latency makes the calls it names take at least that long: the program's run lasts at
// least their sum. Only the lower bound is checked: how much longer a loaded machine takes is
// no fault.
TEST(SimEnvironment, CallLatencyMakesTheCallsItNamesTakeAtLeastThatLong)
{
    const struct {
        const char* latency;
        // The sum over the calls that the setting names, turned from microseconds into
        // milliseconds: 300000 is 300 for a single write, five calls of 100000 are 500, and 200000
        // + 150000 for stop and clear are 350.
        std::chrono::milliseconds least;
    } cases[] = {
        {"DAQmxWriteDigitalLines@1=300000", std::chrono::milliseconds(300)},
        // The five calls of the sequence: task, channel, write, stop, clear.
        {"100000", std::chrono::milliseconds(500)},
        {"DAQmxStopTask=200000,DAQmxClearTask@1=150000", std::chrono::milliseconds(350)},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latency);
        // The steady clock is not moved by adjustments of the system time. The span also covers
        // starting the process and reading its files, which can only lengthen it and so cannot
        // break a lower bound.
        const auto start = std::chrono::steady_clock::now();
        const ChildRun run = RunWithSettings(kProbe, kDeviceSequence, {{"NICAIU_SIM_CALL_LATENCY_US", c.latency}},
                                             "sim_env_latency" + std::to_string(index++));
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(run.started) << run.failure;
        // The latency must change nothing but the time: same results, no message.
        EXPECT_EQ(run.out, kCleanRun);
        EXPECT_EQ(run.err, "");
        EXPECT_GE(took, c.least);
    }
}

// The header of a dump of the named devices: 24 one-bit wires per device, microseconds.
void ExpectHeaderOf(const SimVcd& vcd, const std::vector<std::string>& devices)
{
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's own
    // checks still run after it.
    ASSERT_EQ(vcd.error, "");
    const auto& sections = vcd.file.sections;
    EXPECT_NE(sections.count("date"), 0u);
    EXPECT_NE(sections.count("version"), 0u);
    // Has to stop here when the section is missing, since at() below would throw.
    ASSERT_NE(sections.count("timescale"), 0u);
    EXPECT_EQ(sections.at("timescale"), "1 us");
    std::vector<std::string> names;
    for (const auto& device : devices)
        for (int port = 0; port < 3; ++port)
            for (int line = 0; line < 8; ++line)
                names.push_back(device + ".port" + std::to_string(port) + "_line" + std::to_string(line));
    std::vector<std::string> declared;
    for (const VcdSignal& wire : vcd.file.signals) {
        declared.push_back(wire.scope + "." + wire.name);
        EXPECT_EQ(wire.type, "wire") << wire.name;
        EXPECT_EQ(wire.width, 1) << wire.name;
        // Guards front() in the two checks that follow.
        ASSERT_FALSE(wire.changes.empty()) << wire.name << ": every line has an initial value";
        EXPECT_EQ(wire.changes.front().time, 0u) << wire.name;
        EXPECT_EQ(wire.changes.front().level, 'z') << wire.name << ": from power-up nothing drives a line";
    }
    // Compares two ordered lists, so a missing, doubled or misplaced wire fails just like a wrong
    // name. Two devices must give 48 wires.
    EXPECT_EQ(declared, names);
}

// A run of the program dumping its lines to STEM.vcd (any older file of that name removed
// first), with these further settings, and the dump it left, read back.
struct DumpingRun {
    ChildRun run;
    std::string path;
    // Stays in its default state when the program did not start, which is why the tests check
    // run.started before they look at it.
    SimVcd vcd;
};

DumpingRun RunDumping(const std::string& program, const std::vector<std::string>& arguments, const std::string& stem,
                      Environment settings = {})
{
    DumpingRun dumping;
    dumping.path = stem + ".vcd";
    // Without this, a run that writes no dump at all would be judged by the file an earlier run
    // left behind.
    std::remove(dumping.path.c_str());
    // settings is taken by value, so the dump path can be added here without touching the caller's
    // list.
    settings.emplace_back("NICAIU_SIM_VCD", dumping.path);
    dumping.run = RunWithSettings(program, arguments, settings, stem);
    // RunChild has waited for the program to end, so nothing is being added to the file any more.
    if (dumping.run.started)
        dumping.vcd = ReadSimVcd(dumping.path);
    return dumping;
}

// The third write repeats the second, so four writes must leave only three sets of levels after
// the initial one.
TEST(SimVcd, WritesAreDumpedAsChangesUnderStrictlyLaterTimeStamps)
{
    const DumpingRun dumping =
        RunDumping(kProbe, {"Dev1/port2/line7:4", "1000", "1100", "1100", "0001"}, "sim_vcd_writes");
    const ChildRun& run = dumping.run;
    ASSERT_TRUE(run.started) << run.failure;
    EXPECT_EQ(run.err, "");
    const SimVcd& vcd = dumping.vcd;
    ExpectHeaderOf(vcd, {"Dev1"});
    EXPECT_EQ(PortHistory(vcd, "Dev1", 2), (Levels{"zzzzzzzz", "zzzz0001", "zzzz0011", "zzzz1000"}));
    EXPECT_EQ(PortHistory(vcd, "Dev1", 0), Levels{"zzzzzzzz"});
    EXPECT_EQ(PortHistory(vcd, "Dev1", 1), Levels{"zzzzzzzz"});
}

// A process may end without the simulator getting a chance to close its file, so each change has
// to be in the file by the time the call that made it is over.
TEST(SimVcd, DumpIsCompleteWhenTheProcessEndsWithoutUnloading)
{
    const DumpingRun dumping = RunDumping(kProbe, {"Dev1/port0", "11111111", "--quick-exit"}, "sim_vcd_quick_exit");
    const ChildRun& run = dumping.run;
    ASSERT_TRUE(run.started) << run.failure;
    // No stop and no clear appear here, which shows that the probe really ended straight after the
    // write.
    EXPECT_EQ(run.out, "DAQmxCreateTask -> 0\nDAQmxCreateDOChan -> 0\nDAQmxWriteDigitalLines 11111111 -> 0\n");
    const SimVcd& vcd = dumping.vcd;
    ExpectHeaderOf(vcd, {"Dev1"});
    EXPECT_EQ(PortHistory(vcd, "Dev1", 0), (Levels{"zzzzzzzz", "11111111"}));
}

// Writes to the second of two devices, so that a dump that mixed up the scopes would show the
// change under the first. The names also carry a hyphen and an underscore into the scope names.
TEST(SimVcd, EachDeviceHasAScopeOfItsOwn)
{
    const DumpingRun dumping =
        RunDumping(kProbe, {"Rig_B/port1/line0", "1"}, "sim_vcd_devices", {{"NICAIU_SIM_DEVICES", "Rig-A,Rig_B"}});
    const ChildRun& run = dumping.run;
    ASSERT_TRUE(run.started) << run.failure;
    const SimVcd& vcd = dumping.vcd;
    ExpectHeaderOf(vcd, {"Rig-A", "Rig_B"});
    // The task holds line0 alone; the seven other lines of the port are still driven by nothing.
    EXPECT_EQ(PortHistory(vcd, "Rig_B", 1), (Levels{"zzzzzzzz", "1zzzzzzz"}));
    EXPECT_EQ(PortHistory(vcd, "Rig-A", 1), Levels{"zzzzzzzz"});
}

// Runs the example instead of the probe, so it covers a program that knows nothing of the dump and
// gets it through the environment alone.
TEST(SimVcd, ExampleProgramLeavesADumpOfPort1)
{
    // Values may be given in hexadecimal or decimal; the program prints each as two hexadecimal
    // digits, so 0 becomes 0x00 and 255 becomes 0xFF. In the dump these are eight low and eight
    // high lines.
    const DumpingRun dumping = RunDumping(kWritePort1, {"0xA5", "0", "255"}, "sim_vcd_write_port1");
    const ChildRun& run = dumping.run;
    ASSERT_TRUE(run.started) << run.failure;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Dev1/port1/line0:7 <- 0xA5\nDev1/port1/line0:7 <- 0x00\nDev1/port1/line0:7 <- 0xFF\n");
    const SimVcd& vcd = dumping.vcd;
    ExpectHeaderOf(vcd, {"Dev1"});
    EXPECT_EQ(PortHistory(vcd, "Dev1", 1), (Levels{"zzzzzzzz", "10100101", "00000000", "11111111"}));
    EXPECT_EQ(PortHistory(vcd, "Dev1", 0), Levels{"zzzzzzzz"});
    EXPECT_EQ(PortHistory(vcd, "Dev1", 2), Levels{"zzzzzzzz"});
}

TEST(SimVcd, LinesOfAnUnpluggedDeviceAreUnknownAndOtherDevicesCarryOn)
{
    // Create is call 1, channel 2 and the first write 3, so the device goes away at the second
    // write, call 4.
    const DumpingRun dumping = RunDumping(kProbe, {"Dev1/port1/line0:7", "11110000", "00001111"}, "sim_vcd_unplug",
                                          {{"NICAIU_SIM_DEVICES", "Dev1,Dev2"}, {"NICAIU_SIM_UNPLUG", "Dev1@4"}});
    const ChildRun& run = dumping.run;
    ASSERT_TRUE(run.started) << run.failure;
    // Failing calls by themselves put nothing on standard error, and neither does a scheduled
    // unplug.
    EXPECT_EQ(run.err, "");
    const SimVcd& vcd = dumping.vcd;
    ExpectHeaderOf(vcd, {"Dev1", "Dev2"});
    // The levels of the refused write, 00001111, must not appear: the first write is followed
    // directly by unknown levels.
    EXPECT_EQ(PortHistory(vcd, "Dev1", 1), (Levels{"zzzzzzzz", "11110000", "xxxxxxxx"}));
    // The unplug reaches every line of Dev1, also those of ports 0 and 2 that no task ever drove,
    // while the lines of Dev2 keep the z they had from the start.
    for (const VcdSignal& wire : vcd.file.signals)
        EXPECT_EQ(wire.changes.back().level, wire.scope == "Dev1" ? 'x' : 'z') << wire.scope << "." << wire.name;
}

#if !defined(_WIN32)
// Covers the two moments at which writing can fail: at load, before the header is out, and later,
// when the dump already holds a valid beginning. The calls must succeed in both cases. It relies
// on /dev/full and on limiting the size of a file, so it is left out on Windows.
TEST(SimVcd, ADumpThatCannotBeWrittenIsReportedOnceAndTheCallsGoOn)
{
    // Opening /dev/full succeeds, but writing to it fails as on a full disk, so this is not the
    // same as the case of a file that cannot be opened.
    const ChildRun full =
        RunWithSettings(kProbe, kDeviceSequence, {{"NICAIU_SIM_VCD", "/dev/full"}}, "sim_vcd_dev_full");
    ASSERT_TRUE(full.started) << full.failure;
    EXPECT_EQ(full.out, kCleanRun);
    // The header itself could not be written, so the setting counts as ignored as a whole.
    EXPECT_EQ(full.err,
              "nicaiu-sim: NICAIU_SIM_VCD ignored: cannot write to \"/dev/full\" (No space left on device)\n");

    // The header is written at load; the probe then lets the file grow no further.
    const DumpingRun dumping = RunDumping(
        kProbe, {"Dev1/port1/line0:7", "10100101", "01011010", "11111111", "--freeze-vcd"}, "sim_vcd_frozen");
    const ChildRun& frozen = dumping.run;
    ASSERT_TRUE(frozen.started) << frozen.failure;
    EXPECT_EQ(frozen.exitCode, 0);
    EXPECT_EQ(frozen.out, "DAQmxCreateTask -> 0\n"
                          "DAQmxCreateDOChan -> 0\n"
                          "DAQmxWriteDigitalLines 10100101 -> 0\n"
                          "DAQmxWriteDigitalLines 01011010 -> 0\n"
                          "DAQmxWriteDigitalLines 11111111 -> 0\n"
                          "DAQmxStopTask -> 0\n"
                          "DAQmxClearTask -> 0\n");
    // Three writes change lines after the file stopped growing, yet only one message comes. It
    // says cut short and not ignored, because the header had been written and the file remains
    // readable up to that point.
    EXPECT_EQ(frozen.err, "nicaiu-sim: NICAIU_SIM_VCD cut short: cannot write to \"" + dumping.path +
                              "\" (File too large); the waveform ends here\n");
    const SimVcd& vcd = dumping.vcd;
    // The part written before the limit must still read as a complete header with an initial value
    // for all 24 lines.
    ExpectHeaderOf(vcd, {"Dev1"});
    EXPECT_EQ(PortHistory(vcd, "Dev1", 1), Levels{"zzzzzzzz"}) << "nothing after the header reached the file";
}
#endif

} // namespace
