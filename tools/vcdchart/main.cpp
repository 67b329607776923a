// vcdchart: draws the timing chart of a value change dump, such as the one the simulated
// NI-DAQmx driver writes (NICAIU_SIM_VCD), in the terminal and optionally as an SVG file.
#include "escape_text.h"
#include "svg_chart.h"
#include "text_chart.h"
#include "timeline.h"
#include "vcd_reader.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const char* const Usage =
    "usage: vcdchart [--port N | --all] [--scope NAME] [--columns N] [--ascii] [--svg FILE] FILE.vcd\n"
    "       vcdchart --help | --version\n"
    "  The lines of port 1 (or --port N, or every wire with --all) of the first scope (or\n"
    "  --scope NAME), one row per line, time running right, changes marked a, b, c...\n"
    "  --svg FILE also writes the chart as an SVG picture; --ascii draws high as '-'.\n"
    "  Exit code 0: drawn; 1: the file cannot be read or charted, or an output not written;\n"
    "  2: wrong arguments.\n";

// Takes the whole argument or nothing: from_chars skips no blanks and accepts no '+', "12x" leaves
// result.ptr short of end, and a number too big for int sets result.ec. Negative numbers are
// refused too, so "--port -1" cannot stand in for --all, which sets -1 itself.
bool ParseCount(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return *text != '\0' && result.ec == std::errc{} && result.ptr == end && value >= 0;
}

// Returns the exit code so that main can report and leave in one statement; the text goes to
// stderr, keeping stdout for the chart.
int UsageError(const std::string& why)
{
    std::cerr << "vcdchart: " << why << "\n" << Usage;
    return 2;
}

// Why the last write failed, for a message.
std::string Reason(int error) { return error != 0 ? std::strerror(error) : "write failed"; }

} // namespace

int main(int argc, char** argv)
{
    TimelineSelection selection;
    TextChartStyle style;
    std::string svgPath;
    std::string vcdPath;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // An option that needs a value but comes last matches none of its own branches and ends up
        // in the '-' branch as an unexpected argument.
        const bool hasValue = i + 1 < argc;
        if (option == "-h" || option == "--help") {
            std::cout << Usage;
            return 0;
        } else if (option == "--version") {
            std::cout << "vcdchart " VCDCHART_VERSION "\n";
            return 0;
        } else if (option == "--port" && hasValue) {
            if (!ParseCount(argv[++i], selection.port))
                return UsageError("--port takes a port number");
        } else if (option == "--all") {
            selection.port = -1;
        } else if (option == "--scope" && hasValue) {
            selection.scope = argv[++i];
        } else if (option == "--columns" && hasValue) {
            if (!ParseCount(argv[++i], style.columns) || style.columns < 8 || style.columns > 1000)
                return UsageError("--columns takes 8 to 1000");
        } else if (option == "--ascii") {
            style.ascii = true;
        } else if (option == "--svg" && hasValue) {
            svgPath = argv[++i];
        } else if (option[0] == '-' || !vcdPath.empty()) {
            return UsageError("unexpected argument '" + EscapeText(option) + "'");
        } else {
            vcdPath = option;
        }
    }
    if (vcdPath.empty())
        return UsageError("which VCD file?");

    // Paths are shown as safely as the file's own texts.
    const std::string shownPath = EscapeText(vcdPath);
    std::ifstream in(vcdPath, std::ios::binary);
    if (!in) {
        std::cerr << "vcdchart: cannot open '" << shownPath << "'\n";
        return 1;
    }
    VcdFile file;
    Timeline timeline;
    std::string error;
    // BuildTimeline runs only after ReadVcd has succeeded, so one error text serves whichever of
    // them fails.
    if (!ReadVcd(in, file, error) || !BuildTimeline(file, selection, timeline, error)) {
        std::cerr << "vcdchart: " << shownPath << ": " << error << "\n";
        return 1;
    }
    std::cout << DrawTextChart(timeline, style);
    // Cleared so that Reason cannot name an older, unrelated error; a flush that fails without
    // setting errno reads "write failed".
    errno = 0;
    // Output may still sit in the buffer, so only the flush shows whether a full disk or a closed
    // pipe lost it.
    if (!std::cout.flush()) {
        std::cerr << "vcdchart: cannot write the chart (" << Reason(errno) << ")\n";
        return 1;
    }
    if (!svgPath.empty()) {
        // Cleared before the open, since a failed open is not tested on its own: it leaves the
        // stream failed, the << writes nothing and the flush test below reports it.
        errno = 0;
        std::ofstream svg(svgPath, std::ios::binary | std::ios::trunc);
        svg << DrawSvgChart(timeline);
        if (!svg.flush()) {
            std::cerr << "vcdchart: cannot write '" << EscapeText(svgPath) << "' (" << Reason(errno) << ")\n";
            return 1;
        }
    }
    return 0;
}
