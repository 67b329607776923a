#include "svg_chart.h"

#include "text_chart.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

constexpr double LabelWidth = 90;
constexpr double PlotWidth = 840;
constexpr double Top = 64;
constexpr double RowHeight = 30;
constexpr double HighY = 6;
constexpr double LowY = 24;
constexpr double LegendLine = 18;
// Marks closer than this would overlap: a letter of the 12-pixel monospace font is about 7 wide.
constexpr double MarkGap = 10;
constexpr double MarkY = Top - 24; // below the title, above the leaders

// Coordinates with one decimal and '.', whatever the locale.
std::string Number(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, result.ptr);
}

// The timeline's texts are printable already (control bytes would make the file no XML).
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

double X(const Timeline& timeline, std::uint64_t time)
{
    const double span = static_cast<double>(timeline.end - timeline.start);
    const double offset = static_cast<double>(time - timeline.start);
    return LabelWidth + (span > 0 ? offset / span * PlotWidth : 0);
}

std::string Text(double x, double y, const std::string& anchor, const std::string& text)
{
    return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" text-anchor=\"" + anchor + "\">" + Escaped(text) +
           "</text>\n";
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& style)
{
    return "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) + "\" y2=\"" + Number(y2) +
           "\" " + style + "/>\n";
}

// A pulled-up line reads high, so its trace is high; its band tells it from a driven high.
double LevelY(char level, double rowTop)
{
    return rowTop + (level == '1' || level == 'z' ? HighY : level == '0' ? LowY : (HighY + LowY) / 2);
}

std::string Trace(const Timeline& timeline, const TimelineRow& row, double rowTop)
{
    std::string points = Number(X(timeline, timeline.start)) + "," + Number(LevelY(row.initial, rowTop));
    char level = row.initial;
    for (const VcdChange& change : row.changes) {
        const std::string x = Number(X(timeline, change.time));
        points += " " + x + "," + Number(LevelY(level, rowTop));
        level = change.level;
        points += " " + x + "," + Number(LevelY(level, rowTop));
    }
    points += " " + Number(X(timeline, timeline.end)) + "," + Number(LevelY(level, rowTop));
    return "<polyline class=\"trace\" data-row=\"" + Escaped(row.label) + "\" points=\"" + points + "\"/>\n";
}

std::string Band(const char* kind, double x1, double x2, double rowTop)
{
    return "<rect class=\"" + std::string(kind) + "\" x=\"" + Number(x1) + "\" y=\"" + Number(rowTop + HighY) +
           "\" width=\"" + Number(x2 - x1) + "\" height=\"" + Number(LowY - HighY) + "\"/>\n";
}

// A shaded band between the two levels wherever the row is not driven: red where it is
// unknown (x), so that it cannot pass for a low, green where it is pulled up (z), so that it
// cannot pass for a driven high.
std::string LevelBands(const Timeline& timeline, const TimelineRow& row, double rowTop)
{
    std::string bands;
    const auto band = [&](char level, std::uint64_t from, std::uint64_t to) {
        if (level != '0' && level != '1')
            bands += Band(level == 'z' ? "pulled-up" : "unknown", X(timeline, from), X(timeline, to), rowTop);
    };
    char level = row.initial;
    std::uint64_t since = timeline.start;
    for (const VcdChange& change : row.changes) {
        band(level, since, change.time);
        level = change.level;
        since = change.time;
    }
    band(level, since, timeline.end);
    return bands;
}

// The marks' places along the top: each at its change where they leave one another room,
// pushed apart just enough where they would overlap (closer together only when there are
// more marks than the width holds), in the changes' order.
std::vector<double> SpreadMarks(const std::vector<double>& xs, double left, double right)
{
    std::vector<double> places = xs;
    if (places.empty())
        return places;
    const double gap =
        places.size() > 1 ? std::min(MarkGap, (right - left) / static_cast<double>(places.size() - 1)) : MarkGap;
    places.front() = std::max(places.front(), left);
    for (std::size_t i = 1; i < places.size(); ++i)
        places[i] = std::max(places[i], places[i - 1] + gap);
    places.back() = std::min(places.back(), right);
    for (std::size_t i = places.size() - 1; i-- > 0;)
        places[i] = std::min(places[i], places[i + 1] - gap);
    return places;
}

} // namespace

std::vector<std::uint64_t> AxisTicks(std::uint64_t start, std::uint64_t end)
{
    const std::uint64_t span = end > start ? end - start : 1;
    std::uint64_t step = 1;
    for (std::uint64_t power = 1;; power *= 10) {
        step = power;
        if (span / power <= 6)
            break;
        step = power * 2;
        if (span / step <= 6)
            break;
        step = power * 5;
        if (span / step <= 6)
            break;
    }
    std::vector<std::uint64_t> ticks;
    // The first round time from the start on; near the 64-bit limit there may be none.
    const std::uint64_t past = start % step;
    if (past != 0 && std::numeric_limits<std::uint64_t>::max() - start < step - past)
        return ticks;
    for (std::uint64_t tick = past == 0 ? start : start + (step - past); tick <= end; tick += step) {
        ticks.push_back(tick);
        if (end - tick < step)
            break;
    }
    return ticks;
}

std::string DrawSvgChart(const Timeline& timeline)
{
    const std::string legend = LevelLegend(timeline);
    const double rowsBottom = Top + RowHeight * static_cast<double>(timeline.rows.size());
    const double axisY = rowsBottom + 10;
    const double levelsTop = axisY + 56;
    const double listTop = levelsTop + (legend.empty() ? 0 : LegendLine + 6);
    const double height = listTop + LegendLine * static_cast<double>(timeline.changes.size()) + 10;
    const double width = LabelWidth + PlotWidth + 30;
    const std::string unitName = UnitName(timeline.scale, timeline.unit, false);
    const std::string unit = unitName.empty() ? "" : " " + unitName;
    const auto time = [&](std::uint64_t ticks, bool trimZeros) {
        return FormatTime(ticks, timeline.scale, timeline.unit, trimZeros);
    };

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      Number(width) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " +
                      Number(height) +
                      "\" font-family=\"monospace\" font-size=\"12\" xml:space=\"preserve\">\n"
                      "<style>.trace{fill:none;stroke:#1565c0;stroke-width:2}"
                      ".change{stroke:#999;stroke-dasharray:4 3}.leader{stroke:#999}.axis{stroke:#000}"
                      ".unknown{fill:#c62828;fill-opacity:0.3}.pulled-up{fill:#2e7d32;fill-opacity:0.3}</style>\n"
                      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += Text(LabelWidth, 18, "start", timeline.title);

    // Each change's line runs from just above the rows down; its mark sits above, joined to
    // it by a short leader where the mark had to move aside.
    std::vector<double> xs;
    for (const TimelineChange& change : timeline.changes)
        xs.push_back(X(timeline, change.time));
    const std::vector<double> marks = SpreadMarks(xs, LabelWidth, LabelWidth + PlotWidth + 20);
    for (std::size_t i = 0; i < timeline.changes.size(); ++i) {
        svg += Line(xs[i], Top - 8, xs[i], rowsBottom, "class=\"change\"");
        if (Number(marks[i]) != Number(xs[i]))
            svg += Line(marks[i], MarkY + 3, xs[i], Top - 8, "class=\"leader\"");
        svg += "<text class=\"mark\" x=\"" + Number(marks[i]) + "\" y=\"" + Number(MarkY) +
               "\" text-anchor=\"middle\">" + std::string(1, ChangeMark(i)) + "</text>\n";
    }
    for (std::size_t i = 0; i < timeline.rows.size(); ++i) {
        const double rowTop = Top + RowHeight * static_cast<double>(i);
        svg += Text(LabelWidth - 10, rowTop + LowY - 2, "end", timeline.rows[i].label);
        svg += LevelBands(timeline, timeline.rows[i], rowTop);
        svg += Trace(timeline, timeline.rows[i], rowTop);
    }

    svg += Line(LabelWidth, axisY, LabelWidth + PlotWidth, axisY, "class=\"axis\"");
    for (const std::uint64_t tick : AxisTicks(timeline.start, timeline.end)) {
        const double x = X(timeline, tick);
        svg += Line(x, axisY, x, axisY + 5, "class=\"axis\"");
        svg += Text(x, axisY + 18, "middle", time(tick, true));
    }
    svg += Text(LabelWidth + PlotWidth / 2, axisY + 36, "middle",
                "time" + (unitName.empty() ? std::string() : " (" + unitName + ")"));

    if (!legend.empty()) {
        // The bands' colours, then the same words as under the terminal's chart.
        double x = LabelWidth;
        for (const char level : {'z', 'x'}) {
            if (!HasLevel(timeline, level))
                continue;
            svg += "<rect class=\"" + std::string(level == 'z' ? "pulled-up" : "unknown") + "\" x=\"" + Number(x) +
                   "\" y=\"" + Number(levelsTop - 10) + "\" width=\"14\" height=\"12\"/>\n";
            svg += Text(x + 20, levelsTop, "start", LevelMeaning(level));
            x += 320;
        }
    }

    for (std::size_t i = 0; i < timeline.changes.size(); ++i) {
        const TimelineChange& change = timeline.changes[i];
        svg +=
            Text(LabelWidth, listTop + LegendLine * static_cast<double>(i), "start",
                 std::string(1, ChangeMark(i)) + "  " + time(change.time, false) + unit + "  " + ChangeSummary(change));
    }
    svg += "</svg>\n";
    return svg;
}
