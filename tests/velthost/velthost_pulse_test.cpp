// The pulse command run as a user runs it, against the real module and the simulated
// driver: the train's shape on the lines, its figures in words and JSON, the refusals made
// before the device is touched, and a train cut short by a failing write or a signal.
#include "session_fixture.h"

#include "timeline.h"
#include "vcd_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#  include <signal.h>
#endif

namespace {

using nlohmann::json;

const std::string AllHigh = "0 1 2 3 4 5 6 7";

// The lines of port 1 over a train of this many pulses, all eight lines driven.
Lines PulsesOnPort1(int count)
{
    Lines levels{kPort1PulledUp};
    for (int k = 0; k < count; ++k) {
        levels.push_back(AllHigh);
        levels.push_back("");
    }
    return levels;
}

// velthost with the real module, initialized and with every line in the pattern, then
// these commands; the simulator's VCD goes to vcd.
VelthostRun RunTrain(const std::string& vcd, Lines commands, Lines options = {}, const std::string& faults = "")
{
    Lines arguments = std::move(options);
    arguments.insert(arguments.end(), {REAL_MODULE_PATH, "HolbrinNI6501", "init", "set Value 255"});
    arguments.insert(arguments.end(), commands.begin(), commands.end());
    ApplySimulatorSettings({vcd, faults, ""});
    VelthostRun run = RunVelthost(arguments);
    ApplySimulatorSettings({});
    return run;
}

// The three numbers of a "width: min A ms, median B ms, max C ms" line.
struct Figures {
    double min = -1;
    double median = -1;
    double max = -1;
};

Figures FiguresOf(const std::string& out, const std::string& label)
{
    static const std::regex figures("min ([0-9.]+) ms, median ([0-9.]+) ms, max ([0-9.]+) ms");
    std::istringstream lines(out);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (line.rfind(label + ": ", 0) == 0 && std::regex_search(line, match, figures))
            return {std::stod(match[1]), std::stod(match[2]), std::stod(match[3])};
    }
    ADD_FAILURE() << "no " << label << " figures in:\n" << out;
    return {};
}

// The JSON object of the command among the lines of a --json session.
json ObjectOf(const std::string& out, const std::string& command)
{
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        json object = json::parse(line);
        if (object["command"] == command)
            return object;
    }
    ADD_FAILURE() << "no result of " << command << " in:\n" << out;
    return json::object();
}

// Loose bounds only: the machine running the tests may be busy with other work.
void ExpectNear(const Figures& figures, double nominal, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_LE(figures.min, figures.median);
    EXPECT_LE(figures.median, figures.max);
    EXPECT_GT(figures.min, 0);
    EXPECT_GE(figures.median, nominal * 0.5);
    EXPECT_LE(figures.median, nominal + 100);
}

TEST(VelthostPulse, TrainOfPulsesWithItsFigures)
{
    const std::string vcd = TestFilePath("vcd");
    const VelthostRun run = RunTrain(vcd, {"pulse 4 5 10"}, {"-t"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("\n5 pulses of 4 ms every 10 ms\nwidth: "), std::string::npos) << run.out;
    ExpectNear(FiguresOf(run.out, "width"), 4, "width");
    ExpectNear(FiguresOf(run.out, "period"), 10, "period");
    EXPECT_EQ(Port1HighLinesOverTime(vcd), PulsesOnPort1(5));

    // On schedule, never ahead of it: four periods and a width at the least.
    std::smatch took;
    ASSERT_TRUE(std::regex_search(run.out, took, std::regex("pulse 4 5 10: ([0-9.]+) ms"))) << run.out;
    EXPECT_GE(std::stod(took[1]), 44.0);
}

TEST(VelthostPulse, OnePulseOfTwiceTheWidthByDefault)
{
    const std::string vcd = TestFilePath("vcd");
    const VelthostRun run = RunTrain(vcd, {"pulse 0.5", "pulse 1.5 3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\n1 pulse of 0.5 ms\nwidth: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nperiod: none (fewer than two pulses)\nlate: none (no pulse started more than 1 ms after "
                           "its plan)\n"),
              std::string::npos)
        << run.out;
    // A busy machine may add a note of the pulses off the plan between the two trains.
    EXPECT_NE(run.out.find("\n3 pulses of 1.5 ms every 3 ms\n"), std::string::npos) << run.out;
    EXPECT_EQ(Port1HighLinesOverTime(vcd), PulsesOnPort1(4));
}

TEST(VelthostPulse, JsonCarriesThePlanTheFiguresAndTheState)
{
    const VelthostRun run = RunTrain(TestFilePath("vcd"), {"pulse 1 3"}, {"--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json object = ObjectOf(run.out, "pulse 1 3");
    EXPECT_EQ(object["command"], "pulse 1 3");
    EXPECT_EQ(object["ok"], true);
    const json& pulse = object["pulse"];
    EXPECT_EQ(pulse["widthMs"], 1.0);
    EXPECT_EQ(pulse["count"], 3);
    EXPECT_EQ(pulse["periodMs"], 2.0);
    EXPECT_EQ(pulse["completed"], 3);
    for (const char* spread : {"widths", "periods"}) {
        SCOPED_TRACE(spread);
        ASSERT_TRUE(pulse[spread].is_object()) << run.out;
        EXPECT_LE(pulse[spread]["min"].get<double>(), pulse[spread]["median"].get<double>());
        EXPECT_LE(pulse[spread]["median"].get<double>(), pulse[spread]["max"].get<double>());
    }
    EXPECT_GE(pulse["worstStartErrorMs"].get<double>(), 0.0);
    EXPECT_EQ(object["state"], json({{"open", false}, {"lastRequestFailed", false}}));

    const VelthostRun single = RunTrain(TestFilePath("vcd"), {"pulse 1"}, {"--json"});
    const json one = ObjectOf(single.out, "pulse 1");
    EXPECT_TRUE(one["pulse"]["widths"].is_object()) << single.out;
    EXPECT_TRUE(one["pulse"]["periods"].is_null()) << single.out;
}

// The times of port 1's rising and falling edges in a dump, in its time units; the simulator
// stamps each write at its call's start.
struct Edges {
    std::vector<std::uint64_t> opens;
    std::vector<std::uint64_t> closes;
};

Edges Port1Edges(const std::string& vcdPath)
{
    std::ifstream in(vcdPath, std::ios::binary);
    VcdFile file;
    Timeline timeline;
    std::string error;
    Edges edges;
    if (!ReadVcd(in, file, error) || !BuildTimeline(file, TimelineSelection{}, timeline, error)) {
        ADD_FAILURE() << vcdPath << ": " << error;
        return edges;
    }
    EXPECT_EQ(file.sections["timescale"], "1 us");
    for (const TimelineChange& change : timeline.changes) {
        if (!change.wentHigh.empty())
            edges.opens.push_back(change.time);
        if (!change.wentLow.empty())
            edges.closes.push_back(change.time);
    }
    return edges;
}

// A close call that stalls for 30 ms in a train of 2 ms every 10 ms: the pulses after it slip
// and the result says so. The bounds are those the stall itself sets, never how punctually
// this machine ran; the off-times are checked on the train's own call stamps (pulse_stall_test).
TEST(VelthostPulse, AfterAStalledCallTheTrainSlipsAndCountsItsLatePulses)
{
    const std::string vcd = TestFilePath("vcd");
    // The third pulse's close: the train's sixth write, the first two commands write nothing.
    SetEnvironment("NICAIU_SIM_CALL_LATENCY_US", "DAQmxWriteDigitalLines@6=30000");
    const VelthostRun run = RunTrain(vcd, {"pulse 2 8 10"}, {"--json"});
    SetEnvironment("NICAIU_SIM_CALL_LATENCY_US", "");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const Edges edges = Port1Edges(vcd);
    ASSERT_EQ(edges.opens.size(), 8u);
    ASSERT_EQ(edges.closes.size(), 8u);
    // The fourth pulse waited out the stall; it and every pulse after it are then more than
    // 20 ms behind their plan, as the off-time lets the train catch up only 0.1 ms a pulse.
    EXPECT_GE(edges.opens[3] - edges.closes[2], 30000u);
    const json late = ObjectOf(run.out, "pulse 2 8 10")["pulse"]["late"];
    EXPECT_GE(late["count"].get<int>(), 5) << run.out;
    EXPECT_GT(late["latestMs"].get<double>(), 20.0) << run.out;
    EXPECT_GE(late["latestPulse"].get<int>(), 4) << run.out;
}

// Granted or refused depends on the machine; either way the train runs and says which.
TEST(VelthostPulse, RealTimeIsAskedForInsideTheCommandAndTheAnswerIsReported)
{
    const std::string vcd = TestFilePath("vcd");
    const VelthostRun run = RunTrain(vcd, {"pulse --real-time 1 3 3", "pulse 1 2 3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Port1HighLinesOverTime(vcd), PulsesOnPort1(5));
    const std::regex reported("\n3 pulses of 1 ms every 3 ms\n(?:[^\n]*\n){3}real-time(: [^\n]*, memory |"
                              " refused: [^\n]*; ran at normal priority\n)");
    EXPECT_TRUE(std::regex_search(run.out, reported)) << run.out;
    // Asked for one train, it is that train's alone.
    EXPECT_EQ(run.out.find("real-time", run.out.find("2 pulses of 1 ms")), std::string::npos) << run.out;

    const VelthostRun json = RunTrain(vcd, {"pulse --real-time 1 2 3", "pulse 1 2 3"}, {"--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto asked = ObjectOf(json.out, "pulse --real-time 1 2 3")["pulse"];
    ASSERT_TRUE(asked.contains("realTime")) << json.out;
    const auto& grant = asked["realTime"];
    EXPECT_EQ(asked["completed"], 2);
    EXPECT_EQ(
        grant["text"].get<std::string>().rfind(grant["granted"].get<bool>() ? "real-time: " : "real-time refused: ", 0),
        0u)
        << json.out;
    EXPECT_EQ(grant["priority"].is_string(), grant["granted"].get<bool>());
    EXPECT_FALSE(ObjectOf(json.out, "pulse 1 2 3")["pulse"].contains("realTime")) << json.out;
}

TEST(VelthostPulse, RefusesABadTrainBeforeTouchingTheDevice)
{
    struct Refusal {
        const char* command;
        const char* message;
    };
    const Refusal refusals[] = {
        {"pulse 5 3 5", "the period (5 ms) must be longer than the width (5 ms)"},
        {"pulse 5 3 4.5", "the period (4.5 ms) must be longer than the width (5 ms)"},
        {"pulse abc", "'abc' is not a positive number of milliseconds"},
        {"pulse 0", "'0' is not a positive number of milliseconds"},
        {"pulse -2", "'-2' is not a positive number of milliseconds"},
        {"pulse nan", "'nan' is not a positive number of milliseconds"},
        {"pulse inf", "'inf' is not a positive number of milliseconds"},
        {"pulse 1,5", "'1,5' is not a positive number of milliseconds"},
        {"pulse 1 0", "'0' is not a count of pulses from 1 to 1000000"},
        {"pulse 1 2.5", "'2.5' is not a count of pulses from 1 to 1000000"},
        {"pulse 1 1000001", "'1000001' is not a count of pulses from 1 to 1000000"},
        {"pulse 1 99999999999999999999", "'99999999999999999999' is not a count of pulses"},
        {"pulse 1 2 0", "'0' is not a positive number of milliseconds"},
        // Narrower than velthost drives: said with the narrowest it does.
        {"pulse 0.0001", "'0.0001' ms is below the shortest pulse velthost drives, 0.01 ms"},
        {"pulse 1e-309", "'1e-309' ms is below the shortest pulse velthost drives, 0.01 ms"},
        {"pulse 0.00999 2 1", "'0.00999' ms is below the shortest pulse velthost drives, 0.01 ms"},
        {"pulse 100000000", "the train would last 100000000 ms; at most 86400000 ms (a day) is allowed"},
        {"pulse 1 1000000 100", "the train would last 99999901 ms"},
        // Options are no arguments: one option and no MS is the wrong number of them.
        {"pulse --real-time", "wrong number of arguments; usage: pulse [--real-time] MS [COUNT [PERIOD_MS]]"},
        {"pulse 1 --real-time", "'--real-time' is not a count of pulses"},
    };
    Lines commands;
    for (const Refusal& refusal : refusals)
        commands.push_back(refusal.command);
    const std::string vcd = TestFilePath("vcd");
    const VelthostRun run = RunTrain(vcd, commands);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "Value = 255\n");
    std::istringstream errors(run.err);
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.command);
        std::string line;
        ASSERT_TRUE(std::getline(errors, line));
        EXPECT_EQ(line.rfind("velthost: " + std::string(refusal.command) + ": " + refusal.message, 0), 0u) << line;
    }
    // No line ever driven high: pulled up until the shutdown's write drives them low.
    EXPECT_EQ(Port1HighLinesOverTime(vcd), (Lines{kPort1PulledUp, ""}));
}

TEST_F(VelthostSession, PulseNeedsAnInitializedShutter)
{
    const VelthostRun before = Run("FakeShutter", {"pulse 1", "init", "shutdown", "pulse 1"});
    EXPECT_EQ(before.exitCode, 1);
    EXPECT_EQ(before.out, "");
    EXPECT_EQ(before.err, "velthost: pulse 1: a pulse train needs an initialized shutter\n"
                          "velthost: hint: FakeShutter is not initialized; run init first\n"
                          "velthost: pulse 1: a pulse train needs an initialized shutter\n"
                          "velthost: hint: FakeShutter was shut down; run init first\n");

    const VelthostRun meter = Run("FakeMeter", {"init", "pulse 1"});
    EXPECT_EQ(meter.exitCode, 1);
    EXPECT_NE(meter.err.find("velthost: pulse: FakeMeter is not a shutter"), std::string::npos) << meter.err;
}

TEST(VelthostPulse, AFailedWriteEndsTheTrainAndSaysWhereTheLinesAre)
{
    // A failed write costs the device its task: it can drive the lines again only after init.
    struct Failure {
        const char* faults;
        const char* where;
        Lines levels;
    };
    const Failure failures[] = {
        {"DAQmxWriteDigitalLines@3=-200279", "failed to open the shutter in pulse 2 of 5", PulsesOnPort1(1)},
        // High from the failed close until the end of the session drives them low.
        {"DAQmxWriteDigitalLines@4=-200279",
         "failed to close the shutter in pulse 2 of 5",
         {kPort1PulledUp, AllHigh, "", AllHigh, ""}},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.faults);
        const std::string vcd = TestFilePath("vcd");
        const VelthostRun run = RunTrain(vcd, {"pulse 2 5"}, {}, failure.faults);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.out.find("\n1 of 5 pulses of 2 ms every 4 ms\nwidth: min "), std::string::npos) << run.out;
        EXPECT_NE(run.err.find("velthost: pulse 2 5: error 1: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("velthost: pulse 2 5: the device " + std::string(failure.where) +
                               "; closing the shutter failed too: the lines may still be driven\n"
                               "velthost: hint: run init, then close, to drive the lines low\n"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("velthost: the lines were unknown after a failed write (pulse 2 5: error 1): "
                               "initialized again and drove them low\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(Port1HighLinesOverTime(vcd), failure.levels);
    }
}

#if !defined(_WIN32)
TEST(VelthostPulse, SignalDuringATrainClosesTheShutterAndFails)
{
    // The first write opens the first pulse; the second is the close that the signal brings.
    const struct {
        int number;
        const char* faults;
        const char* afterwards;
        Lines levels;
    } cases[] = {
        {SIGINT, "", "the shutter is closed\n", PulsesOnPort1(1)},
        {SIGTERM, "", "the shutter is closed\n", PulsesOnPort1(1)},
        {SIGTERM,
         "DAQmxWriteDigitalLines@2=-200279",
         "closing the shutter failed too: the lines may still be driven\n"
         "velthost: hint: run init, then close, to drive the lines low\n",
         {kPort1PulledUp, AllHigh, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " " + c.faults);
        const bool closes = c.faults[0] == '\0';
        const std::string vcd = TestFilePath("vcd");
        ApplySimulatorSettings({vcd, c.faults, ""});
        ChildSetup setup;
        setup.filesStem = TestFilePath("run");
        RunningChild velthost(VELTHOST_PATH,
                              {"--json", REAL_MODULE_PATH, "HolbrinNI6501", "init", "set Value 255", "pulse 60000 3"},
                              setup);
        ASSERT_TRUE(velthost.Started());
        // Signalled once the first pulse has opened the shutter.
        bool opened = false;
        for (int attempt = 0; attempt < 3000 && !opened; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            opened = Port1HasChanged(vcd);
        }
        velthost.Signal(c.number);
        EXPECT_TRUE(opened) << "the train did not start";
        const VelthostRun run = velthost.Wait();
        ApplySimulatorSettings({});

        EXPECT_EQ(run.exitCode, 128 + c.number) << run.err;
        // The pulse the signal cut opened the lines and closed them again: it is counted, with
        // its width. One whose close failed is not, as the lines may still be open.
        const std::string interrupted = "velthost: pulse 60000 3: interrupted by signal " + std::to_string(c.number) +
                                        " after 0 of 3 pulses" + (closes ? ", and a 1st cut short after " : "; ");
        // A failed close has the driver's own report in front, and the end of the session,
        // signalled as it is, initializes again and drives the lines low.
        if (closes) {
            EXPECT_TRUE(std::regex_match(run.err, std::regex(interrupted + "[0-9]+\\.[0-9]{3} ms; " + c.afterwards)))
                << run.err;
        } else {
            EXPECT_EQ(run.err.substr(run.err.find("velthost: ")),
                      interrupted + c.afterwards +
                          "velthost: the lines were unknown after a failed write (pulse 60000 3: error 1): "
                          "initialized again and drove them low\n");
            const json recover = ObjectOf(run.out, "recover");
            EXPECT_EQ(recover["ok"], true);
        }
        const json pulse = ObjectOf(run.out, "pulse 60000 3");
        EXPECT_EQ(pulse["ok"], false);
        EXPECT_EQ(pulse["pulse"]["completed"], 0);
        EXPECT_TRUE(pulse["pulse"]["widths"].is_null());
        EXPECT_EQ(pulse["pulse"]["cutShort"].is_object(), closes) << run.out;
        if (closes) {
            EXPECT_EQ(pulse["pulse"]["cutShort"]["startMs"], 0.0);
            EXPECT_GT(pulse["pulse"]["cutShort"]["widthMs"].get<double>(), 0.0);
            EXPECT_LT(pulse["pulse"]["cutShort"]["widthMs"].get<double>(), 60000.0);
        }
        EXPECT_EQ(pulse["state"]["lastRequestFailed"], !closes);
        // Closed by the train itself, before the session's shutdown.
        if (closes) {
            EXPECT_EQ(pulse["state"]["open"], false);
        }
        EXPECT_EQ(Port1HighLinesOverTime(vcd), c.levels);
    }
}
#endif

} // namespace
