#include "text_chart.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr const char* HighUtf8 = "\xE2\x96\x94"; // U+2594 UPPER ONE EIGHTH BLOCK

std::string Joined(const std::vector<std::string>& labels)
{
    std::string text;
    for (const std::string& label : labels)
        text += (text.empty() ? "" : ", ") + label;
    return text;
}

std::string PaddedRight(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string PaddedLeft(const std::string& text, std::size_t width)
{
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

} // namespace

int ColumnOf(const Timeline& timeline, std::uint64_t time, int columns)
{
    const std::uint64_t span = timeline.end - timeline.start;
    if (span == 0 || time <= timeline.start)
        return 0;
    const std::uint64_t offset = time - timeline.start;
    const auto count = static_cast<std::uint64_t>(columns);
    // Exact while the product fits; a span near the 64-bit limit is scaled in floating point.
    const std::uint64_t column =
        offset <= std::numeric_limits<std::uint64_t>::max() / count
            ? offset * count / span
            : static_cast<std::uint64_t>(static_cast<long double>(offset) / static_cast<long double>(span) * columns);
    return static_cast<int>(std::min<std::uint64_t>(column, count - 1));
}

char ChangeMark(std::size_t index)
{
    if (index < 26)
        return static_cast<char>('a' + index);
    if (index < 52)
        return static_cast<char>('A' + (index - 26));
    return '*';
}

std::string ChangeSummary(const TimelineChange& change)
{
    std::string text;
    const auto add = [&text](const char* level, const std::vector<std::string>& labels) {
        if (!labels.empty())
            text += (text.empty() ? "" : "  ") + std::string(level) + ": " + Joined(labels);
    };
    add("high", change.wentHigh);
    add("low", change.wentLow);
    add("pulled up", change.wentPulledUp);
    add("unknown", change.wentUnknown);
    return text;
}

const char* LevelMeaning(char level)
{
    return level == 'z' ? "z: not driven, pulled up (reads high)" : "x: unknown (the device is gone)";
}

std::string LevelLegend(const Timeline& timeline)
{
    std::string legend;
    for (const char level : {'z', 'x'}) {
        if (HasLevel(timeline, level))
            legend += (legend.empty() ? "" : "  ") + std::string(LevelMeaning(level));
    }
    return legend;
}

std::string DrawTextChart(const Timeline& timeline, const TextChartStyle& style)
{
    const int columns = std::max(style.columns, 8);
    std::size_t labelWidth = 0;
    for (const TimelineRow& row : timeline.rows)
        labelWidth = std::max(labelWidth, row.label.size());
    labelWidth += 2;
    const std::string unitName = UnitName(timeline.scale, timeline.unit, style.ascii);
    const std::string unit = unitName.empty() ? "" : " " + unitName;
    const auto time = [&](std::uint64_t ticks, bool trimZeros) {
        return FormatTime(ticks, timeline.scale, timeline.unit, trimZeros);
    };
    const std::string first = time(timeline.start, true) + unit;
    const std::string last = time(timeline.end, true) + unit;

    std::string chart = timeline.title + ", " + first + " to " + last + "\n";

    // Marks above the rows, in the order of their changes. A change whose column is taken
    // gets the next column to the right; where that runs past the right edge, the crowd
    // moves left as one, so every change keeps its mark, in order, while there are no more
    // changes than columns.
    std::string marks(static_cast<std::size_t>(columns), ' ');
    const std::size_t marked = std::min(timeline.changes.size(), marks.size());
    std::vector<std::size_t> at(marked);
    for (std::size_t i = 0; i < marked; ++i) {
        at[i] = static_cast<std::size_t>(ColumnOf(timeline, timeline.changes[i].time, columns));
        if (i > 0)
            at[i] = std::max(at[i], at[i - 1] + 1);
    }
    for (std::size_t i = marked; i-- > 0;)
        at[i] = std::min(at[i], i + 1 < marked ? at[i + 1] - 1 : marks.size() - 1);
    for (std::size_t i = 0; i < marked; ++i)
        marks[at[i]] = ChangeMark(i);
    const std::size_t used = marks.find_last_not_of(' ');
    chart += std::string(labelWidth, ' ') + marks.substr(0, used == std::string::npos ? 0 : used + 1) + "\n";

    for (const TimelineRow& row : timeline.rows) {
        // Each column shows the level at its end; a column in which the row changed more
        // than once shows '|', since its pulse is narrower than a column.
        std::vector<int> changesIn(static_cast<std::size_t>(columns), 0);
        for (const VcdChange& change : row.changes)
            ++changesIn[static_cast<std::size_t>(ColumnOf(timeline, change.time, columns))];
        std::string line = PaddedRight(row.label, labelWidth);
        char level = row.initial;
        std::size_t next = 0;
        for (int column = 0; column < columns; ++column) {
            while (next < row.changes.size() && ColumnOf(timeline, row.changes[next].time, columns) == column)
                level = row.changes[next++].level;
            if (changesIn[static_cast<std::size_t>(column)] > 1)
                line += '|';
            else if (level == '1')
                line += style.ascii ? "-" : HighUtf8;
            else if (level == '0')
                line += '_';
            else
                line += level; // z pulled up, x unknown: neither is a driven level
        }
        chart += line + "\n";
    }

    // The axis: its ends, the second right-aligned under the last column. The micro sign is
    // two bytes but one column.
    const auto width = [](const std::string& text) {
        std::size_t columns = 0;
        for (const char c : text)
            columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return columns;
    };
    const std::size_t lastAt = std::max<std::size_t>(static_cast<std::size_t>(columns), width(first) + 1 + width(last));
    chart += std::string(labelWidth, ' ') + first + std::string(lastAt - width(first) - width(last), ' ') + last + "\n";
    const std::string legend = LevelLegend(timeline);
    if (!legend.empty())
        chart += std::string(labelWidth, ' ') + legend + "\n";

    std::vector<std::string> times;
    std::size_t timeWidth = 0;
    for (const TimelineChange& change : timeline.changes) {
        times.push_back(time(change.time, false));
        timeWidth = std::max(timeWidth, times.back().size());
    }
    for (std::size_t i = 0; i < timeline.changes.size(); ++i) {
        chart += std::string(1, ChangeMark(i)) + "  " + PaddedLeft(times[i], timeWidth) + unit + "  " +
                 ChangeSummary(timeline.changes[i]) + "\n";
    }
    return chart;
}
