// The timing chart tool on a dump of a known session written the way the simulated driver
// writes it: the rows it picks, the levels and change times it draws in the terminal and
// in SVG; and the program on a dump of a real velthost session.
#include "session_fixture.h"

#include "svg_chart.h"
#include "text_chart.h"
#include "timeline.h"
#include "vcd_reader.h"

#include <sstream>
#include <string>

namespace {

// Device Dev1, ports 0 to 2 of eight lines (identifiers a to x), all low at 0. At 100 us
// the pattern 0xA5 goes out on port 1, a 2 us pulse on line 3 at 150 us, a change on port
// 0 at 200 us that the port 1 chart leaves out, all low again at 300 us, the end at 400 us.
std::string KnownSessionVcd()
{
    std::string vcd = "$date\n\t2026-01-01 00:00:00 UTC\n$end\n$version\n\tnicaiu simulated NI-DAQmx driver\n$end\n"
                      "$timescale 1 us $end\n$scope module Dev1 $end\n";
    for (int wire = 0; wire < 24; ++wire) {
        vcd += "$var wire 1 " + std::string(1, static_cast<char>('a' + wire)) + " port" + std::to_string(wire / 8) +
               "_line" + std::to_string(wire % 8) + " $end\n";
    }
    vcd += "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n";
    for (int wire = 0; wire < 24; ++wire)
        vcd += "0" + std::string(1, static_cast<char>('a' + wire)) + "\n";
    vcd += "$end\n#100\n1i\n1k\n1n\n1p\n#150\n1l\n#152\n0l\n#200\n1a\n#300\n0i\n0k\n0n\n0p\n#400\n";
    return vcd;
}

Timeline KnownTimeline()
{
    std::istringstream in(KnownSessionVcd());
    VcdFile file;
    Timeline timeline;
    std::string error;
    EXPECT_TRUE(ReadVcd(in, file, error)) << error;
    EXPECT_TRUE(BuildTimeline(file, TimelineSelection{}, timeline, error)) << error;
    return timeline;
}

TEST(VcdChart, PicksTheLinesOfPort1AndTheirChanges)
{
    const Timeline timeline = KnownTimeline();
    EXPECT_EQ(timeline.title, "Dev1 port 1");
    EXPECT_EQ(timeline.unit, "us");
    EXPECT_EQ(timeline.end, 400u);
    ASSERT_EQ(timeline.rows.size(), 8u);
    EXPECT_EQ(timeline.rows[0].label, "line 0");
    EXPECT_EQ(timeline.rows[7].label, "line 7");
    ASSERT_EQ(timeline.changes.size(), 4u);
    const std::uint64_t times[] = {100, 150, 152, 300};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(timeline.changes[i].time, times[i]);
    EXPECT_EQ(timeline.changes[0].wentHigh, (Lines{"line 0", "line 2", "line 5", "line 7"}));
    EXPECT_EQ(timeline.changes[3].wentLow, (Lines{"line 0", "line 2", "line 5", "line 7"}));
    EXPECT_EQ(LevelAt(timeline.rows[5], 299), '1');
    EXPECT_EQ(LevelAt(timeline.rows[5], 300), '0');
}

TEST(VcdChart, TextChartDrawsLevelsAndMarksTheChanges)
{
    // 40 columns over 400 us: 10 us each. Changes b and c share a column; c's mark moves right.
    const std::string expected = "Dev1 port 1, 0 us to 400 us\n"
                                 "                  a    bc             d\n"
                                 "line 0  __________--------------------__________\n"
                                 "line 1  ________________________________________\n"
                                 "line 2  __________--------------------__________\n"
                                 "line 3  _______________|________________________\n"
                                 "line 4  ________________________________________\n"
                                 "line 5  __________--------------------__________\n"
                                 "line 6  ________________________________________\n"
                                 "line 7  __________--------------------__________\n"
                                 "        0 us                              400 us\n"
                                 "a  100 us  high: line 0, line 2, line 5, line 7\n"
                                 "b  150 us  high: line 3\n"
                                 "c  152 us  low: line 3\n"
                                 "d  300 us  low: line 0, line 2, line 5, line 7\n";
    EXPECT_EQ(DrawTextChart(KnownTimeline(), TextChartStyle{40, true}), expected);

    const std::string utf8 = DrawTextChart(KnownTimeline(), TextChartStyle{40, false});
    EXPECT_NE(utf8.find("line 0  __________\xE2\x96\x94\xE2\x96\x94"), std::string::npos) << utf8;
}

TEST(VcdChart, SvgChartHasATracePerLineAndATimeAxisInMicroseconds)
{
    const std::string svg = DrawSvgChart(KnownTimeline());
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    // Line 0: low, up at 100 us, down at 300 us; x = 90 + t * 840 / 400, high y 56, low 74.
    EXPECT_NE(svg.find("data-row=\"line 0\" points=\"90.0,74.0 300.0,74.0 300.0,56.0 720.0,56.0 720.0,74.0 "
                       "930.0,74.0\""),
              std::string::npos)
        << svg;
    std::size_t traces = 0;
    for (std::size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1))
        ++traces;
    EXPECT_EQ(traces, 8u);
    EXPECT_NE(svg.find(">time (us)</text>"), std::string::npos);
    for (const char* tick : {">0</text>", ">100</text>", ">200</text>", ">300</text>", ">400</text>"})
        EXPECT_NE(svg.find(tick), std::string::npos) << tick;
    EXPECT_NE(svg.find(">d  300 us  low: line 0, line 2, line 5, line 7</text>"), std::string::npos);
    EXPECT_EQ(AxisTicks(0, 102674), (std::vector<std::uint64_t>{0, 20000, 40000, 60000, 80000, 100000}));
}

TEST(VcdChart, RefusesWhatIsNoDumpOrHasNoSuchWires)
{
    const struct {
        const char* what;
        std::string text;
        TimelineSelection selection;
        const char* error;
    } cases[] = {
        {"plain text", "hello world\n", {}, "unexpected 'hello'"},
        {"bad time stamp", "$enddefinitions $end\n#1x\n", {}, "bad time stamp '#1x'"},
        {"no definitions", "#0\n", {}, "no $enddefinitions"},
        {"no such port", KnownSessionVcd(), {"", 5}, "no wires of Dev1 port 5"},
        {"no such scope", KnownSessionVcd(), {"Dev2", 1}, "no wires of Dev2 port 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.text);
        VcdFile file;
        Timeline timeline;
        std::string error;
        EXPECT_FALSE(ReadVcd(in, file, error) && BuildTimeline(file, c.selection, timeline, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The known session, then the device pulled out at 400 us (its lines unknown) and back at
// 450 us with its lines low.
std::string UnpluggedSessionVcd()
{
    const auto allWires = [](char level) {
        std::string changes;
        for (char wire = 'a'; wire <= 'x'; ++wire)
            changes += std::string(1, level) + wire + "\n";
        return changes;
    };
    return KnownSessionVcd() + allWires('x') + "#450\n" + allWires('0') + "#500\n";
}

TEST(VcdChart, UnknownLevelsAreDrawnAndListedAsUnknownNeverAsLow)
{
    const std::string vcd = TestFilePath("vcd");
    const std::string svg = TestFilePath("svg");
    WriteTextFile(vcd, UnpluggedSessionVcd());
    const VelthostRun chart = RunProgram(VCDCHART_PATH, {"--ascii", "--columns", "40", "--svg", svg, vcd});
    EXPECT_EQ(chart.exitCode, 0) << chart.err;
    // 40 columns over 500 us: 12.5 us each.
    EXPECT_EQ(chart.out, "Dev1 port 1, 0 us to 500 us\n"
                         "                a   bc          d       e   f\n"
                         "line 0  ________----------------________xxxx____\n"
                         "line 1  ________________________________xxxx____\n"
                         "line 2  ________----------------________xxxx____\n"
                         "line 3  ____________|___________________xxxx____\n"
                         "line 4  ________________________________xxxx____\n"
                         "line 5  ________----------------________xxxx____\n"
                         "line 6  ________________________________xxxx____\n"
                         "line 7  ________----------------________xxxx____\n"
                         "        0 us                              500 us\n"
                         "a  100 us  high: line 0, line 2, line 5, line 7\n"
                         "b  150 us  high: line 3\n"
                         "c  152 us  low: line 3\n"
                         "d  300 us  low: line 0, line 2, line 5, line 7\n"
                         "e  400 us  unknown: line 0, line 1, line 2, line 3, line 4, line 5, line 6, line 7\n"
                         "f  450 us  low: line 0, line 1, line 2, line 3, line 4, line 5, line 6, line 7\n");
    // x = 90 + t * 840 / 500: a band from 762 to 846 over each of the eight rows.
    const std::string picture = ReadTextFile(svg);
    std::size_t bands = 0;
    for (std::size_t at = picture.find("<rect class=\"unknown\" x=\"762.0\""); at != std::string::npos;
         at = picture.find("<rect class=\"unknown\" x=\"762.0\"", at + 1))
        ++bands;
    EXPECT_EQ(bands, 8u) << picture;
    EXPECT_NE(picture.find(">e  400 us  unknown: line 0, line 1"), std::string::npos);
}

TEST(VcdChart, ExitCodesSayWhetherTheChartWasDrawn)
{
    const std::string vcd = TestFilePath("vcd");
    const std::string text = TestFilePath("txt");
    WriteTextFile(vcd, KnownSessionVcd());
    WriteTextFile(text, "hello world\n");
    const struct {
        Lines arguments;
        int exitCode;
        std::string out; // the start of standard output
        std::string err; // the start of standard error
    } cases[] = {
        {{vcd}, 0, "Dev1 port 1, 0 us to 400 us\n", ""},
        {{"--version"}, 0, "vcdchart ", ""},
        {{"--help"}, 0, "usage: vcdchart ", ""},
        {{}, 2, "", "vcdchart: which VCD file?\nusage: vcdchart "},
        {{"--columns", "7", vcd}, 2, "", "vcdchart: --columns takes 8 to 1000\n"},
        {{"--frobnicate", vcd}, 2, "", "vcdchart: unexpected argument '--frobnicate'\n"},
        {{vcd + ".missing"}, 1, "", "vcdchart: cannot open '" + vcd + ".missing'\n"},
        {{text}, 1, "", "vcdchart: " + text + ": unexpected 'hello'\n"},
        {{"--port", "5", vcd}, 1, "", "vcdchart: " + vcd + ": no wires of Dev1 port 5 in the file\n"},
        {{"--svg", vcd + ".missing/chart.svg", vcd}, 1, "Dev1 port 1", "vcdchart: cannot write '" + vcd},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.arguments.empty() ? "no arguments" : test.arguments.front());
        const VelthostRun run = RunProgram(VCDCHART_PATH, test.arguments);
        EXPECT_EQ(run.exitCode, test.exitCode);
        EXPECT_EQ(run.out.substr(0, test.out.size()), test.out) << run.out;
        EXPECT_EQ(run.err.substr(0, test.err.size()), test.err) << run.err;
        if (test.out.empty()) {
            EXPECT_EQ(run.out, "");
        }
        if (test.err.empty()) {
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST(VcdChart, ChartsTheDumpOfARealSession)
{
    const std::string vcd = TestFilePath("vcd");
    const std::string svg = TestFilePath("svg");
    ApplySimulatorSettings({vcd, "", ""});
    const VelthostRun session =
        RunVelthost({REAL_MODULE_PATH, "HolbrinNI6501", "init", "set Value 421", "open", "sleep 5", "close"});
    ApplySimulatorSettings({});
    ASSERT_EQ(session.exitCode, 0) << session.err;

    const VelthostRun chart = RunProgram(VCDCHART_PATH, {"--ascii", "--columns", "20", "--svg", svg, vcd});
    EXPECT_EQ(chart.exitCode, 0) << chart.err;
    std::istringstream lines(chart.out);
    std::string line;
    Lines rows;
    while (std::getline(lines, line)) {
        if (line.rfind("line ", 0) == 0)
            rows.push_back(line);
    }
    ASSERT_EQ(rows.size(), 8u) << chart.out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool driven = i == 0 || i == 2 || i == 5 || i == 7; // 421 = 0x1A5
        EXPECT_EQ(rows[i].find('-') != std::string::npos, driven) << rows[i];
    }
    EXPECT_NE(chart.out.find("  high: line 0, line 2, line 5, line 7\n"), std::string::npos) << chart.out;
    EXPECT_NE(chart.out.find("  low: line 0, line 2, line 5, line 7\n"), std::string::npos) << chart.out;
    EXPECT_NE(ReadTextFile(svg).find("</svg>"), std::string::npos);

    const VelthostRun usage = RunProgram(VCDCHART_PATH, {});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("usage: vcdchart"), std::string::npos);
}

} // namespace
