// Fuzz target: vcdchart's reading of a value change dump and its charts of it, the input
// being the file's bytes as they are.
//
// A file from disk is input like any other: whatever it holds, reading and drawing end
// without a crash in work bounded by the file's size, and no byte of it reaches the
// terminal as a control character or an escape sequence. The reader's strict check (which
// the simulator's tests use) only ever refuses more: a file it takes reads the same without it.
#include "fuzz_check.h"
#include "svg_chart.h"
#include "text_chart.h"
#include "timeline.h"
#include "vcd_reader.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// The few multi-byte characters the charts draw themselves.
const char* const OwnGlyphs[] = {
    "\xE2\x96\x94", // U+2594, a high level
    "\xC2\xB5",     // U+00B5, micro
};

// Printable ASCII and line ends, and of other bytes only the charts' own glyphs: a byte
// from the file that escaped the escaping breaks the rule.
void RequirePrintable(const std::string& text, const char* what)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n' || (byte >= 0x20 && byte < 0x7F)) {
            ++i;
            continue;
        }
        std::size_t glyph = 0;
        for (const char* own : OwnGlyphs) {
            const std::string g(own);
            if (text.compare(i, g.size(), g) == 0)
                glyph = g.size();
        }
        if (glyph == 0)
            FuzzFailure("no control byte or stray byte from the file reaches the output",
                        std::string(what) + ": byte " + std::to_string(byte) + " at " + std::to_string(i) + " in\n" +
                            text.substr(i > 200 ? i - 200 : 0, 400));
        i += glyph;
    }
}

bool SameSignals(const VcdSignal& a, const VcdSignal& b)
{
    if (a.scope != b.scope || a.name != b.name || a.id != b.id || a.type != b.type || a.width != b.width ||
        a.changes.size() != b.changes.size())
        return false;
    for (std::size_t i = 0; i < a.changes.size(); ++i) {
        if (a.changes[i].time != b.changes[i].time || a.changes[i].level != b.changes[i].level)
            return false;
    }
    return true;
}

void RequireSameReading(const VcdFile& strict, const VcdFile& lenient)
{
    bool same = strict.sections == lenient.sections && strict.lastTime == lenient.lastTime &&
                strict.signals.size() == lenient.signals.size();
    for (std::size_t i = 0; same && i < strict.signals.size(); ++i)
        same = SameSignals(strict.signals[i], lenient.signals[i]);
    Require(same, "a file the strict check takes reads the same without it");
}

void Draw(const VcdFile& file, const TimelineSelection& selection, const TextChartStyle& style)
{
    Timeline timeline;
    std::string error;
    if (!BuildTimeline(file, selection, timeline, error)) {
        RequirePrintable(error, "the reason a chart cannot be drawn");
        return;
    }
    RequirePrintable(DrawTextChart(timeline, style), "the text chart");
    RequirePrintable(DrawSvgChart(timeline), "the SVG chart");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream strictIn(bytes);
    VcdFile strict;
    std::string strictError;
    const bool strictTakes = ReadVcd(strictIn, strict, strictError, VcdCheck::Strict);
    RequirePrintable(strictError, "the reason the strict check refuses a file");

    std::istringstream in(bytes);
    VcdFile file;
    std::string error;
    if (!ReadVcd(in, file, error)) {
        Require(!strictTakes, "a file the strict check takes is read without it", error);
        RequirePrintable(error, "the reason a file is refused");
        return 0;
    }
    if (strictTakes)
        RequireSameReading(strict, file);
    // The default chart (port 1 of the first scope) in UTF-8, and every wire in ASCII at a
    // width that follows the input's size, so that narrow and wide charts both get tried.
    Draw(file, TimelineSelection{}, TextChartStyle{64, false});
    Draw(file, TimelineSelection{"", -1}, TextChartStyle{8 + static_cast<int>(size % 193), true});
    return 0;
}
