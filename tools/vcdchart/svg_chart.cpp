#include "svg_chart.h"

#include "text_chart.h"

#include <charconv>

namespace {

constexpr double LabelWidth = 90;
constexpr double PlotWidth = 840;
constexpr double Top = 50;
constexpr double RowHeight = 30;
constexpr double HighY = 6;
constexpr double LowY = 24;
constexpr double LegendLine = 18;

// Coordinates with one decimal and '.', whatever the locale.
std::string Number(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, result.ptr);
}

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

double LevelY(char level, double rowTop)
{
    return rowTop + (level == '1' ? HighY : level == '0' ? LowY : (HighY + LowY) / 2);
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

// A shaded band between the two levels wherever the row is neither high nor low (x or z), so
// that an unknown level cannot pass for a low one.
std::string UnknownBands(const Timeline& timeline, const TimelineRow& row, double rowTop)
{
    std::string bands;
    const auto band = [&](std::uint64_t from, std::uint64_t to) {
        bands += "<rect class=\"unknown\" x=\"" + Number(X(timeline, from)) + "\" y=\"" + Number(rowTop + HighY) +
                 "\" width=\"" + Number(X(timeline, to) - X(timeline, from)) + "\" height=\"" + Number(LowY - HighY) +
                 "\"/>\n";
    };
    char level = row.initial;
    std::uint64_t since = timeline.start;
    for (const VcdChange& change : row.changes) {
        if (level != '0' && level != '1')
            band(since, change.time);
        level = change.level;
        since = change.time;
    }
    if (level != '0' && level != '1')
        band(since, timeline.end);
    return bands;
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
    for (std::uint64_t tick = (start + step - 1) / step * step; tick <= end; tick += step)
        ticks.push_back(tick);
    return ticks;
}

std::string DrawSvgChart(const Timeline& timeline)
{
    const double rowsBottom = Top + RowHeight * static_cast<double>(timeline.rows.size());
    const double axisY = rowsBottom + 10;
    const double legendTop = axisY + 50;
    const double height = legendTop + LegendLine * static_cast<double>(timeline.changes.size()) + 10;
    const double width = LabelWidth + PlotWidth + 30;
    const std::string unit = timeline.unit.empty() ? "" : " (" + timeline.unit + ")";

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      Number(width) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " +
                      Number(height) +
                      "\" font-family=\"monospace\" font-size=\"12\">\n"
                      "<style>.trace{fill:none;stroke:#1565c0;stroke-width:2}"
                      ".change{stroke:#999;stroke-dasharray:4 3}.axis{stroke:#000}"
                      ".unknown{fill:#c62828;fill-opacity:0.3}</style>\n"
                      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += Text(LabelWidth, 18, "start", timeline.title);

    for (std::size_t i = 0; i < timeline.changes.size(); ++i) {
        const double x = X(timeline, timeline.changes[i].time);
        svg += Line(x, Top - 8, x, rowsBottom, "class=\"change\"");
        svg += Text(x, Top - 12, "middle", std::string(1, ChangeMark(i)));
    }
    for (std::size_t i = 0; i < timeline.rows.size(); ++i) {
        const double rowTop = Top + RowHeight * static_cast<double>(i);
        svg += Text(LabelWidth - 10, rowTop + LowY - 2, "end", timeline.rows[i].label);
        svg += UnknownBands(timeline, timeline.rows[i], rowTop);
        svg += Trace(timeline, timeline.rows[i], rowTop);
    }

    svg += Line(LabelWidth, axisY, LabelWidth + PlotWidth, axisY, "class=\"axis\"");
    for (const std::uint64_t tick : AxisTicks(timeline.start, timeline.end)) {
        const double x = X(timeline, tick);
        svg += Line(x, axisY, x, axisY + 5, "class=\"axis\"");
        svg += Text(x, axisY + 18, "middle", std::to_string(tick));
    }
    svg += Text(LabelWidth + PlotWidth / 2, axisY + 36, "middle", "time" + unit);

    for (std::size_t i = 0; i < timeline.changes.size(); ++i) {
        const TimelineChange& change = timeline.changes[i];
        svg += Text(LabelWidth, legendTop + LegendLine * static_cast<double>(i), "start",
                    std::string(1, ChangeMark(i)) + "  " + std::to_string(change.time) +
                        (timeline.unit.empty() ? "" : " " + timeline.unit) + "  " + ChangeSummary(change));
    }
    svg += "</svg>\n";
    return svg;
}
