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
    // Sixteen wires belong to ports the port 1 chart must leave out. The identifier follows from
    // the running number: wire 13 is 'n' and gets 13 / 8 = 1 and 13 % 8 = 5, so "port1_line5".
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
    // EXPECT and not ASSERT, because an ASSERT returns without a value and so does not compile in
    // a function that returns a Timeline. After a failure the function goes on and hands back
    // whatever was built.
    EXPECT_TRUE(ReadVcd(in, file, error)) << error;
    EXPECT_TRUE(BuildTimeline(file, TimelineSelection{}, timeline, error)) << error;
    return timeline;
}

// The default selection is enough to get port 1 out of a dump of three ports. The change at 200 us
// must leave no trace here: four changes are expected from five stamps that carry one.
TEST(VcdChart, PicksTheLinesOfPort1AndTheirChanges)
{
    const Timeline timeline = KnownTimeline();
    EXPECT_EQ(timeline.title, "Dev1 port 1");
    // The unit is a power of ten of a second, so 1 us is 10^-6. Times stay whole counts of that
    // unit.
    EXPECT_EQ(timeline.unit, -6) << "microseconds";
    EXPECT_EQ(timeline.end, 400u);
    // ASSERT, because the lines below index rows 0 to 7; going on with fewer rows would read past
    // the end. The size check on the changes guards the loop over the four times in the same way.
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

// A change at t falls in column t / 10 after the 8 characters of the label: 100 us in column 10,
// 300 us in column 30. The pulse from 150 to 152 us begins and ends inside column 15, where
// neither level would show it, so that cell is drawn as '|'. Marks b and c would both stand there,
// and c takes column 16.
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

    // Without the ASCII style a high level is drawn as U+2594, a bar at the top of the cell, which
    // is three bytes in UTF-8; the low level stays an underscore. Counting bytes would therefore
    // not give columns in this form.
    const std::string utf8 = DrawTextChart(KnownTimeline(), TextChartStyle{40, false});
    EXPECT_NE(utf8.find("line 0  __________\xE2\x96\x94\xE2\x96\x94"), std::string::npos) << utf8;
}

TEST(VcdChart, SvgChartHasATracePerLineAndATimeAxisInMicroseconds)
{
    const std::string svg = DrawSvgChart(KnownTimeline());
    // rfind with position 0 can match at the very start only, so this is a "starts with" test that
    // does not search the rest of the text. The same idiom is used further down.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    // Line 0: low, up at 100 us, down at 300 us; x = 90 + t * 840 / 400, high y 70, low 88.
    EXPECT_NE(svg.find("data-row=\"line 0\" points=\"90.0,88.0 300.0,88.0 300.0,70.0 720.0,70.0 720.0,88.0 "
                       "930.0,88.0\""),
              std::string::npos)
        << svg;
    std::size_t traces = 0;
    // Searching on from at + 1 keeps the loop from finding the same element again. The wires of
    // ports 0 and 2 would push the count above eight if they were drawn.
    for (std::size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1))
        ++traces;
    EXPECT_EQ(traces, 8u);
    EXPECT_NE(svg.find(">time (\xC2\xB5s)</text>"), std::string::npos);
    for (const char* tick : {">0</text>", ">100</text>", ">200</text>", ">300</text>", ">400</text>"})
        EXPECT_NE(svg.find(tick), std::string::npos) << tick;
    EXPECT_NE(svg.find(">d  300 \xC2\xB5s  low: line 0, line 2, line 5, line 7</text>"), std::string::npos);
    // The ticks are round steps from the start and stop at or before the end: with a step of 20000
    // the last one is 100000, since 120000 would lie beyond 102674.
    EXPECT_EQ(AxisTicks(0, 102674), (std::vector<std::uint64_t>{0, 20000, 40000, 60000, 80000, 100000}));
}

// Both stages can refuse, and both report through the same error string. The two selection cases
// use the known session, which reads without error, so their refusal has to come from
// BuildTimeline; the chart must not come out empty when nothing matches.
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
        {"changes before the definitions", "#0\n", {}, "unexpected '#0' in the header"},
        {"no definitions", "$date today $end\n", {}, "no $enddefinitions"},
        {"time running backwards", "$enddefinitions $end\n#5\n#4\n", {}, "time stamp '#4' not after #5"},
        {"no such port", KnownSessionVcd(), {"", 5}, "no wires of Dev1 port 5"},
        {"no such scope", KnownSessionVcd(), {"Dev2", 1}, "no wires of Dev2 port 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.text);
        VcdFile file;
        Timeline timeline;
        std::string error;
        // The && keeps BuildTimeline from running on a file that ReadVcd has refused, so the error
        // checked next is still the reader's.
        EXPECT_FALSE(ReadVcd(in, file, error) && BuildTimeline(file, c.selection, timeline, error));
        // A case gives a part of the message, enough to tell which rule refused the input, and
        // leaves the rest of the wording free.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Each text is read twice, first leniently and then strictly. The lenient reader has to take them
// all, so a rule added to it for the chart's sake shows up here. Time stamps show the difference:
// a repeated #5 is refused by the strict check only, while going back from #5 to #4 is refused by
// the lenient one too.
TEST(VcdReader, StrictCheckRefusesWhatAWriterMustNotWriteWhereTheChartTakesIt)
{
    // The header stops short of $enddefinitions, which opens the body, so that a case can put
    // further declarations between the two.
    const std::string header = "$timescale 1 us $end\n$scope module Dev1 $end\n$var wire 1 a port1_line0 $end\n"
                               "$upscope $end\n";
    // The body changes wire a, which the cases without the header never declare. Their expected
    // error is still the one about the declaration, because the faulty header line comes first in
    // the text.
    const std::string body = "$enddefinitions $end\n#0\n$dumpvars\n0a\n$end\n#5\n1a\n";
    const struct {
        const char* what;
        std::string text;
        const char* strictError; // empty: both take it
    } cases[] = {
        {"well formed", header + body, ""},
        {"scope without a name", "$scope module $end\n" + body, "bad $scope: module"},
        {"upscope without a scope", "$upscope $end\n" + body, "bad $upscope"},
        {"enddefinitions inside a scope", "$scope module Dev1 $end\n" + body, "$enddefinitions inside a scope"},
        {"var outside any scope", "$var wire 1 a port1_line0 $end\n" + body, "bad $var: wire 1 a port1_line0"},
        {"var with a range", "$scope module D $end\n$var wire 1 a x [0] $end\n$upscope $end\n" + body,
         "bad $var: wire 1 a x [0]"},
        {"var without a width", "$scope module D $end\n$var wire one a x $end\n$upscope $end\n" + body, "bad $var"},
        {"identifier declared twice", header + "$scope module B $end\n$var wire 1 a y $end\n$upscope $end\n" + body,
         "identifier declared twice: a"},
        {"repeated time stamp", header + body + "#5\n0a\n", "time stamp '#5' not after #5"},
        {"dumpvars before a time stamp", header + "$enddefinitions $end\n$dumpvars\n0a\n$end\n",
         "$dumpvars before any time stamp"},
        {"dumpvars left open", header + "$enddefinitions $end\n#0\n$dumpvars\n0a\n", "$dumpvars without $end"},
        {"change before a time stamp", header + "$enddefinitions $end\n0a\n#1\n", "change before any time stamp: 0a"},
        {"change of an undeclared wire", header + body + "1q\n", "change of an undeclared identifier: 1q"},
        {"upper-case level", header + body + "Xa\n", "unexpected 'Xa' among the changes"},
        {"vector change", header + body + "b1 a\n", "unexpected 'b1' among the changes"},
        {"comment among the changes", header + body + "$comment hi $end\n", "unexpected '$comment'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VcdFile file;
        std::string error;
        std::istringstream lenient(c.text);
        EXPECT_TRUE(ReadVcd(lenient, file, error)) << error;
        // The lenient pass has read its stream to the end, so the strict pass needs a fresh one on
        // the same text.
        std::istringstream strict(c.text);
        // The strict reader must succeed exactly when the case names no error, which ties the
        // return value to the table in both directions.
        EXPECT_EQ(ReadVcd(strict, file, error, VcdCheck::Strict), c.strictError[0] == '\0');
        // The message has to begin with the expected text. For the well formed case the empty text
        // matches whatever error holds, so there the return value alone decides.
        EXPECT_EQ(error.rfind(c.strictError, 0), 0u) << error;
    }
}

// The known session, then the device pulled out at 400 us (its lines unknown) and back at
// 450 us with its lines low.
std::string UnpluggedSessionVcd()
{
    // Builds one change for each of the 24 wires a to x, all to the same level and without a time
    // stamp. The caller has to place a stamp before it.
    const auto allWires = [](char level) {
        std::string changes;
        for (char wire = 'a'; wire <= 'x'; ++wire)
            changes += std::string(1, level) + wire + "\n";
        return changes;
    };
    // The known session ends with the bare stamp #400, so the unknown levels land at 400 us
    // without a stamp of their own. The closing #500 gives the final low level a width on the
    // chart.
    return KnownSessionVcd() + allWires('x') + "#450\n" + allWires('0') + "#500\n";
}

// The lines go unknown at 400 / 12.5 = column 32 and come back at 450 / 12.5 = column 36, hence
// four x in each row. Change f lists all eight lines as low although all were low before the gap:
// going from unknown to low is a change of its own.
TEST(VcdChart, UnknownLevelsAreDrawnAndListedAsUnknownNeverAsLow)
{
    const std::string vcd = TestFilePath("vcd");
    const std::string svg = TestFilePath("svg");
    WriteTextFile(vcd, UnpluggedSessionVcd());
    // With --ascii the unit is written "us" and the levels as plain characters. Without it the
    // output has the micro sign, as the title in the exit code test shows.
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
                         "        x: unknown (the device is gone)\n"
                         "a  100 us  high: line 0, line 2, line 5, line 7\n"
                         "b  150 us  high: line 3\n"
                         "c  152 us  low: line 3\n"
                         "d  300 us  low: line 0, line 2, line 5, line 7\n"
                         "e  400 us  unknown: line 0, line 1, line 2, line 3, line 4, line 5, line 6, line 7\n"
                         "f  450 us  low: line 0, line 1, line 2, line 3, line 4, line 5, line 6, line 7\n");
    // x = 90 + t * 840 / 500: a band from 762 to 846 over each of the eight rows.
    const std::string picture = ReadTextFile(svg);
    // The start x is part of the search text, so only bands that begin at 400 us are counted: 90 +
    // 400 * 840 / 500 = 762.
    std::size_t bands = 0;
    for (std::size_t at = picture.find("<rect class=\"unknown\" x=\"762.0\""); at != std::string::npos;
         at = picture.find("<rect class=\"unknown\" x=\"762.0\"", at + 1))
        ++bands;
    EXPECT_EQ(bands, 8u) << picture;
    EXPECT_NE(picture.find(">e  400 \xC2\xB5s  unknown: line 0, line 1"), std::string::npos);
    EXPECT_NE(picture.find(">x: unknown (the device is gone)</text>"), std::string::npos);
}

// 0 means the chart or the requested text came out, 1 that a file could not be read, understood or
// written, and 2 that the command line was wrong. When only the SVG fails, the text chart still
// appears on standard output, yet the exit code is 1. That SVG path fails because it names a
// directory that does not exist.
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
        {{vcd}, 0, "Dev1 port 1, 0 \xC2\xB5s to 400 \xC2\xB5s\n", ""},
        {{"--version"}, 0, "vcdchart ", ""},
        {{"--help"}, 0, "usage: vcdchart ", ""},
        {{}, 2, "", "vcdchart: which VCD file?\nusage: vcdchart "},
        {{"--columns", "7", vcd}, 2, "", "vcdchart: --columns takes 8 to 1000\n"},
        {{"--frobnicate", vcd}, 2, "", "vcdchart: unexpected argument '--frobnicate'\n"},
        {{vcd + ".missing"}, 1, "", "vcdchart: cannot open '" + vcd + ".missing'\n"},
        {{text}, 1, "", "vcdchart: " + text + ": unexpected 'hello' in the header\n"},
        {{"--port", "5", vcd}, 1, "", "vcdchart: " + vcd + ": no wires of Dev1 port 5 in the file\n"},
        {{"--svg", vcd + ".missing/chart.svg", vcd}, 1, "Dev1 port 1", "vcdchart: cannot write '" + vcd},
    };
    for (const auto& test : cases) {
        // front() on an empty list is undefined, and one case passes no arguments, so it gets a
        // name of its own.
        SCOPED_TRACE(test.arguments.empty() ? "no arguments" : test.arguments.front());
        const VelthostRun run = RunProgram(VCDCHART_PATH, test.arguments);
        EXPECT_EQ(run.exitCode, test.exitCode);
        EXPECT_EQ(run.out.substr(0, test.out.size()), test.out) << run.out;
        EXPECT_EQ(run.err.substr(0, test.err.size()), test.err) << run.err;
        // An empty expected text matches the start of any output, so the comparison above would
        // prove nothing. Silence on the stream has to be checked separately, here and for standard
        // error.
        if (test.out.empty()) {
            EXPECT_EQ(run.out, "");
        }
        if (test.err.empty()) {
            EXPECT_EQ(run.err, "");
        }
    }
}

// Device Dev1 with the eight lines of port 1 (identifiers a to h), at #0 at the given
// levels (one letter per line, or one letter for all), then the given changes.
std::string Port1Vcd(const std::string& initial, const std::string& changes, const std::string& timescale = "1 us")
{
    // An empty timescale leaves the whole $timescale line out, which gives a dump whose unit is
    // unknown.
    std::string vcd = (timescale.empty() ? "" : "$timescale " + timescale + " $end\n") + "$scope module Dev1 $end\n";
    for (int line = 0; line < 8; ++line)
        vcd += "$var wire 1 " + std::string(1, static_cast<char>('a' + line)) + " port1_line" + std::to_string(line) +
               " $end\n";
    vcd += "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n";
    for (std::size_t line = 0; line < 8; ++line)
        vcd += std::string(1, initial[initial.size() == 1 ? 0 : line]) + static_cast<char>('a' + line) + "\n";
    // The $end closes $dumpvars, so the changes passed in should begin with a time stamp of their
    // own; changes before one would still count for #0.
    return vcd + "$end\n" + changes;
}

// Runs vcdchart on the text as a file.
VelthostRun Chart(const std::string& vcdText, Lines arguments)
{
    const std::string vcd = TestFilePath("vcd");
    WriteTextFile(vcd, vcdText);
    // The file goes last, after the options. The list is taken by value, so the caller's own is
    // not extended.
    arguments.push_back(vcd);
    return RunProgram(VCDCHART_PATH, arguments);
}

// No byte of the text but line ends is a control character.
bool FreeOfControlBytes(const std::string& text)
{
    for (const char c : text) {
        // char may be signed, and then the bytes of a micro sign or a bar would be negative and
        // count as below 32. As unsigned values they are above 127 and pass. Tab and carriage
        // return do not pass.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 32 && c != '\n') || byte == 127)
            return false;
    }
    return true;
}

// Each text from a file must arrive as visible characters: the escape byte becomes the four
// characters \x1b. The cases cover both ways out, the chart on standard output and the error
// message on standard error.
TEST(VcdChart, TextsFromTheFileReachTheTerminalEscaped)
{
    // A scope and a wire's name that would clear the screen and retitle the terminal, and
    // words of a broken file that would colour it.
    const std::string hostile = "$timescale 1 us $end\n$scope module \x1b[2JDev1 $end\n"
                                "$var wire 1 a port1_line0 $end\n$var wire 1 b ok\x1b]0;owned\x07 $end\n"
                                "$upscope $end\n$enddefinitions $end\n#0\n0a\n0b\n#10\n1a\n1b\n#20\n";
    // In the case with bytes above 127 the literal is split after \x9b, because a hex escape runs
    // on over all hex digits and would swallow the "31" that follows. The two bytes are U+009B in
    // UTF-8, a control character that some terminals take for escape and bracket.
    // FreeOfControlBytes lets such bytes pass, so the expected text is what checks them.
    const struct {
        const char* what;
        std::string file;
        Lines arguments;
        int exitCode;
        std::string shown; // escaped, on standard output or error
    } cases[] = {
        {"scope in the title", hostile, {"--ascii"}, 0, "\\x1b[2JDev1 port 1, 0 us to 20 us\n"},
        {"name in a row and the list", hostile, {"--all"}, 0, "high: port1_line0, ok\\x1b]0;owned\\x07\n"},
        {"word of a broken header", "$date x $end\n\x1b[31mred\n", {}, 1, "unexpected '\\x1b[31mred' in the header"},
        {"bytes above 127",
         "\xc2\x9b"
         "31m\n",
         {},
         1,
         "unexpected '\\xc2\\x9b31m'"},
        {"time stamp", hostile + "#1\x1b[K\n", {}, 1, "bad time stamp '#1\\x1b[K'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const VelthostRun run = Chart(c.file, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // The two streams are joined because a case that succeeds shows its text on standard
        // output and one that fails on standard error; the exit code has already told which.
        EXPECT_NE((run.out + run.err).find(c.shown), std::string::npos) << run.out << run.err;
        EXPECT_TRUE(FreeOfControlBytes(run.out)) << run.out;
        EXPECT_TRUE(FreeOfControlBytes(run.err)) << run.err;
    }
    // The SVG stays XML: the same texts, escaped there too.
    const std::string svg = TestFilePath("svg");
    EXPECT_EQ(Chart(hostile, {"--all", "--svg", svg}).exitCode, 0);
    const std::string picture = ReadTextFile(svg);
    // XML 1.0 does not allow the escape byte even as a character reference, so one raw byte from a
    // wire's name would make the whole picture unreadable to a parser.
    EXPECT_TRUE(FreeOfControlBytes(picture)) << picture;
    EXPECT_NE(picture.find(">ok\\x1b]0;owned\\x07</text>"), std::string::npos) << picture;
}

#if !defined(_WIN32)
// /dev/full opens normally, but every write to it fails for lack of space. With buffered output
// the failure may not show before the flush, so the program has to look at the stream's state
// after flushing to report it. Windows has no such device.
TEST(VcdChart, AChartThatCannotBeWrittenIsReported)
{
    const std::string vcd = TestFilePath("vcd");
    WriteTextFile(vcd, KnownSessionVcd());
    const VelthostRun run = RunProgramWithOutput(VCDCHART_PATH, {vcd}, "/dev/full");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "vcdchart: cannot write the chart (No space left on device)\n");
}
#endif

// The unit follows from the span and not from the timescale: 250017 stamps of 1 us are shown in
// ms, 2750000 in s. Listed times keep the resolution of the file, so 1 us in seconds needs six
// decimals (0.250000 s) and 3 * 100 ps is 0.0003 us. The axis ends drop trailing zeros: 2.75 s.
// With a timescale that is absent or not understood, the bare counts are shown without a unit.
TEST(VcdChart, TimeAxisEndsAtTheLastStampAndCountsInTheUnitThatSuitsTheSpan)
{
    const struct {
        const char* timescale;
        const char* changes; // line 0 goes high at the first stamp; the second ends the file
        const char* axis;    // the first line of the chart
        const char* first;   // the first line of the list
    } cases[] = {
        {"1 us", "#100\n1a\n#400\n", "Dev1 port 1, 0 us to 400 us", "a  100 us  high: line 0"},
        {"1 us", "#300\n1a\n", "Dev1 port 1, 0 us to 300 us", "a  300 us  high: line 0"},
        {"1 us", "#100017\n1a\n#250017\n", "Dev1 port 1, 0 ms to 250.017 ms", "a  100.017 ms  high: line 0"},
        {"1us", "#250000\n1a\n#2750000\n", "Dev1 port 1, 0 s to 2.75 s", "a  0.250000 s  high: line 0"},
        {"1 ms", "#5\n1a\n#90000\n", "Dev1 port 1, 0 s to 90 s", "a  0.005 s  high: line 0"},
        {"10 ns", "#5\n1a\n#90\n", "Dev1 port 1, 0 ns to 900 ns", "a  50 ns  high: line 0"},
        {"100 ps", "#3\n1a\n#20000\n", "Dev1 port 1, 0 us to 2 us", "a  0.0003 us  high: line 0"},
        {"", "#100\n1a\n#400\n", "Dev1 port 1, 0 to 400", "a  100  high: line 0"},
        {"1 fortnight", "#100\n1a\n#400\n", "Dev1 port 1, 0 to 400", "a  100  high: line 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.timescale) + " " + c.changes);
        const VelthostRun run = Chart(Port1Vcd("0", c.changes, c.timescale), {"--ascii", "--columns", "40"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.axis);
        EXPECT_NE(run.out.find(std::string("\n") + c.first + "\n"), std::string::npos) << run.out;
    }

    // The SVG's axis counts in the same unit, in round steps, up to the last stamp.
    const std::string svg = TestFilePath("svg");
    EXPECT_EQ(Chart(Port1Vcd("0", "#250000\n1a\n#2750000\n"), {"--svg", svg}).exitCode, 0);
    const std::string picture = ReadTextFile(svg);
    EXPECT_NE(picture.find(">time (s)</text>"), std::string::npos);
    // The step is 0.5 s over 2.75 s. The last tick is 2.5, as 3 would lie past the end, and whole
    // numbers are written without decimals.
    for (const char* tick : {">0</text>", ">0.5</text>", ">1</text>", ">2.5</text>"})
        EXPECT_NE(picture.find(tick), std::string::npos) << tick;
    EXPECT_EQ(picture.find(">3</text>"), std::string::npos) << "no tick past the end";
    EXPECT_NE(picture.find(">a  0.250000 s  high: line 0</text>"), std::string::npos);
}

// The numbers of an attribute in every element of the SVG that starts with the prefix.
std::vector<double> Attributes(const std::string& svg, const std::string& elementStart, const std::string& attribute)
{
    std::vector<double> values;
    for (std::size_t at = svg.find(elementStart); at != std::string::npos; at = svg.find(elementStart, at + 1)) {
        // The leading space keeps the name from matching the tail of a longer one, such as x in
        // data-x. The 3 counts that space, the equals sign and the opening quote. The search does
        // not stop at the end of the tag, so every matching element must have the attribute, or
        // the value of a later element is read.
        const std::size_t value = svg.find(" " + attribute + "=\"", at) + attribute.size() + 3;
        values.push_back(std::stod(svg.substr(value, svg.find('"', value) - value)));
    }
    return values;
}

// Changes of line 0, one a microsecond from the stamp given, then the end at 1000 us.
std::string Burst(int first, int count)
{
    std::string changes;
    // Even steps drive the line high and odd ones low, so each stamp is a real change. first +
    // count must not go above 1000, or the closing stamp would not come after the last change.
    for (int i = 0; i < count; ++i)
        changes += "#" + std::to_string(first + i) + "\n" + (i % 2 == 0 ? "1a\n" : "0a\n");
    return changes + "#1000\n";
}

// Burst(100, 5) falls wholly in column 100 / 25 = 4, so its marks start at 8 + 4 = 12 and run on
// to the right. Nineteen marks from column 36 would pass the edge, so they end in column 39 and
// start in column 39 - 18 = 21. Of 45 changes the first 40 get a mark, a to z and then A to N, one
// for each column.
TEST(VcdChart, TextMarksThatCrowdStayInTheirOrder)
{
    // 40 columns of 25 us; the label column is 8 wide.
    const struct {
        const char* what;
        std::string changes;
        const char* marks;
    } cases[] = {
        {"a crowd with room on its right", Burst(100, 5), "            abcde"},
        // From column 36 on: the crowd ends at the right edge and reaches back, still in order.
        {"a crowd at the right edge", Burst(900, 19), "                             abcdefghijklmnopqrs"},
        {"more changes than columns", Burst(1, 45), "        abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const VelthostRun run = Chart(Port1Vcd("0", c.changes), {"--ascii", "--columns", "40"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The marks are on the second line, just below the title, so the text between the first
        // two line ends is cut out.
        const std::size_t second = run.out.find('\n') + 1;
        EXPECT_EQ(run.out.substr(second, run.out.find('\n', second) - second), c.marks) << run.out;
    }
}

// 1000 us in a span of 1 s is 0.84 of a pixel, so all ten changes of the burst lie near x = 90.84,
// while the lone one at 500000 us stands at 510. Spreading must pull the burst's marks apart
// without moving that one.
TEST(VcdChart, SvgMarksThatFallOnOneSpotAreSpreadApart)
{
    // A burst of ten changes 1 us apart at 1 ms, and one alone later, in a span of 1 s: the
    // burst's lines all fall within one pixel.
    std::string changes;
    for (int i = 0; i < 10; ++i)
        changes += "#" + std::to_string(1000 + i) + "\n" + (i % 2 == 0 ? "1a\n" : "0a\n");
    changes += "#500000\n1b\n#1000000\n";
    const std::string svg = TestFilePath("svg");
    ASSERT_EQ(Chart(Port1Vcd("0", changes), {"--svg", svg}).exitCode, 0);
    const std::string picture = ReadTextFile(svg);

    const std::vector<double> marks = Attributes(picture, "<text class=\"mark\"", "x");
    ASSERT_EQ(marks.size(), 11u) << picture;
    // The marks are read in document order, so this also demands that they run from left to right
    // in the order of the changes.
    for (std::size_t i = 1; i < marks.size(); ++i)
        EXPECT_GE(marks[i] - marks[i - 1], 9.9) << "marks " << i - 1 << " and " << i << " overlap";
    EXPECT_NEAR(marks.back(), 510.0, 0.05) << "a mark with room stays over its change (90 + 840 / 2)";
    // Each mark moved aside is joined to its change's line by a leader.
    std::size_t leaders = 0;
    for (std::size_t at = picture.find("class=\"leader\""); at != std::string::npos;
         at = picture.find("class=\"leader\"", at + 1))
        ++leaders;
    // Of the ten marks that want the same spot at most one can stay there, so at least nine are
    // moved and need a leader.
    EXPECT_GE(leaders, 9u) << picture;
    for (std::size_t at = picture.find("class=\"leader\""); at != std::string::npos;
         at = picture.find("class=\"leader\"", at + 1)) {
        // The class may follow the coordinates inside the tag, so the search first goes back to
        // the start of the element and then takes its x2.
        const std::size_t start = picture.rfind("<line", at);
        const std::size_t x2 = picture.find("x2=\"", start) + 4;
        const double to = std::stod(picture.substr(x2, picture.find('"', x2) - x2));
        // The tolerance covers the spread of the burst, less than 0.01 from first to last, and
        // leaves room for an x written with one decimal: 90.84 as 90.8.
        EXPECT_NEAR(to, 90.84, 0.06) << "a leader ends on the burst's lines";
    }
}

TEST(VcdChart, PulledUpLinesAreDrawnAndListedApartFromADrivenHigh)
{
    // Pulled up from the start, 0x05 written at 100 us, at 200 us every line but line 2 made
    // an input: no longer driven, pulled up again; line 2 stays driven high.
    const std::string vcd =
        Port1Vcd("z", "#100\n1a\n0b\n1c\n0d\n0e\n0f\n0g\n0h\n#200\nza\nzb\nzd\nze\nzf\nzg\nzh\n#300\n");
    const std::string svg = TestFilePath("svg");
    const VelthostRun ascii = Chart(vcd, {"--ascii", "--columns", "30", "--svg", svg});
    EXPECT_EQ(ascii.exitCode, 0) << ascii.err;
    EXPECT_EQ(ascii.out, "Dev1 port 1, 0 us to 300 us\n"
                         "                  a         b\n"
                         "line 0  zzzzzzzzzz----------zzzzzzzzzz\n"
                         "line 1  zzzzzzzzzz__________zzzzzzzzzz\n"
                         "line 2  zzzzzzzzzz--------------------\n"
                         "line 3  zzzzzzzzzz__________zzzzzzzzzz\n"
                         "line 4  zzzzzzzzzz__________zzzzzzzzzz\n"
                         "line 5  zzzzzzzzzz__________zzzzzzzzzz\n"
                         "line 6  zzzzzzzzzz__________zzzzzzzzzz\n"
                         "line 7  zzzzzzzzzz__________zzzzzzzzzz\n"
                         "        0 us                    300 us\n"
                         "        z: not driven, pulled up (reads high)\n"
                         "a  100 us  high: line 0, line 2  low: line 1, line 3, line 4, line 5, line 6, line 7\n"
                         "b  200 us  pulled up: line 0, line 1, line 3, line 4, line 5, line 6, line 7\n");
    const VelthostRun utf8 = Chart(vcd, {"--columns", "30"});
    EXPECT_NE(utf8.out.find("line 2  zzzzzzzzzz\xE2\x96\x94\xE2\x96\x94"), std::string::npos) << utf8.out;

    // In the SVG a pulled-up line's trace is high, with a band no driven high has: x = 90 +
    // t * 840 / 300, so line 2's band runs from 90 to 370, line 0's also from 650 to 930.
    const std::string picture = ReadTextFile(svg);
    // Pulled up and driven high share the height 70, so the steps at 370 and 650 appear as doubled
    // points without a vertical move. The trace alone cannot tell the two levels apart, and the
    // bands checked below have to.
    EXPECT_NE(picture.find("data-row=\"line 0\" points=\"90.0,70.0 370.0,70.0 370.0,70.0 650.0,70.0 650.0,70.0 "
                           "930.0,70.0\""),
              std::string::npos)
        << picture;
    EXPECT_NE(picture.find("<rect class=\"pulled-up\" x=\"90.0\" y=\"130.0\" width=\"280.0\""), std::string::npos);
    EXPECT_NE(picture.find("<rect class=\"pulled-up\" x=\"650.0\" y=\"70.0\" width=\"280.0\""), std::string::npos);
    EXPECT_EQ(picture.find("<rect class=\"pulled-up\" x=\"370.0\" y=\"130.0\""), std::string::npos)
        << "line 2 driven high has no band";
    EXPECT_NE(picture.find(">z: not driven, pulled up (reads high)</text>"), std::string::npos);
    EXPECT_NE(picture.find(">b  200 \xC2\xB5s  pulled up: line 0, line 1"), std::string::npos);
}

TEST(VcdChart, ChartsTheDumpOfARealSession)
{
    const std::string vcd = TestFilePath("vcd");
    const std::string svg = TestFilePath("svg");
    ApplySimulatorSettings({vcd, "", ""});
    const VelthostRun session =
        RunVelthost({REAL_MODULE_PATH, "HolbrinNI6501", "init", "set Value 421", "open", "sleep 5", "close"});
    // The settings are put back before the ASSERT below, which leaves the test when it fails and
    // would skip anything after it.
    ApplySimulatorSettings({});
    ASSERT_EQ(session.exitCode, 0) << session.err;

    const VelthostRun chart = RunProgram(VCDCHART_PATH, {"--ascii", "--columns", "20", "--svg", svg, vcd});
    EXPECT_EQ(chart.exitCode, 0) << chart.err;
    std::istringstream lines(chart.out);
    std::string line;
    Lines rows;
    while (std::getline(lines, line)) {
        // Only the rows of the chart begin with "line "; entries of the list begin with their mark
        // and the axis with spaces.
        if (line.rfind("line ", 0) == 0)
            rows.push_back(line);
    }
    ASSERT_EQ(rows.size(), 8u) << chart.out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool driven = i == 0 || i == 2 || i == 5 || i == 7; // 421 = 0x1A5
        EXPECT_EQ(rows[i].find('-') != std::string::npos, driven) << rows[i];
    }
    EXPECT_NE(chart.out.find("  high: line 0, line 2, line 5, line 7"), std::string::npos) << chart.out;
    // The line end makes this exact: the four lines that went high go low in one change, and no
    // other line is listed with them. The check for high leaves the end open, so more may follow
    // on that line.
    EXPECT_NE(chart.out.find("  low: line 0, line 2, line 5, line 7\n"), std::string::npos) << chart.out;
    EXPECT_NE(ReadTextFile(svg).find("</svg>"), std::string::npos);

    const VelthostRun usage = RunProgram(VCDCHART_PATH, {});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("usage: vcdchart"), std::string::npos);
}

} // namespace
