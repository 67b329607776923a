#include "text_chart.h"

#include <algorithm>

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
    const std::uint64_t column = (time - timeline.start) * static_cast<std::uint64_t>(columns) / span;
    return static_cast<int>(std::min<std::uint64_t>(column, static_cast<std::uint64_t>(columns - 1)));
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
    add("unknown", change.wentUnknown);
    return text;
}

std::string DrawTextChart(const Timeline& timeline, const TextChartStyle& style)
{
    const int columns = std::max(style.columns, 8);
    std::size_t labelWidth = 0;
    for (const TimelineRow& row : timeline.rows)
        labelWidth = std::max(labelWidth, row.label.size());
    labelWidth += 2;
    const std::string unit = timeline.unit.empty() ? "" : " " + timeline.unit;

    std::string chart = timeline.title + ", " + std::to_string(timeline.start) + unit + " to " +
                        std::to_string(timeline.end) + unit + "\n";

    // Marks above the rows. A change whose column is taken gets the next free column to the
    // right (at the right edge, to the left), so that every change keeps its mark while there
    // are no more changes than columns.
    std::string marks(static_cast<std::size_t>(columns), ' ');
    for (std::size_t i = 0; i < timeline.changes.size(); ++i) {
        const auto column = static_cast<std::size_t>(ColumnOf(timeline, timeline.changes[i].time, columns));
        std::size_t free = marks.find(' ', column);
        if (free == std::string::npos)
            free = marks.find_last_of(' ', column);
        if (free != std::string::npos)
            marks[free] = ChangeMark(i);
    }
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
                line += level; // x or z: unknown or floating
        }
        chart += line + "\n";
    }

    const std::string first = std::to_string(timeline.start) + unit;
    const std::string last = std::to_string(timeline.end) + unit;
    chart += std::string(labelWidth, ' ') + first +
             PaddedLeft(last, static_cast<std::size_t>(columns) > first.size() ? columns - first.size() : 0) + "\n";

    std::size_t timeWidth = 0;
    for (const TimelineChange& change : timeline.changes)
        timeWidth = std::max(timeWidth, std::to_string(change.time).size());
    for (std::size_t i = 0; i < timeline.changes.size(); ++i) {
        const TimelineChange& change = timeline.changes[i];
        chart += std::string(1, ChangeMark(i)) + "  " + PaddedLeft(std::to_string(change.time), timeWidth) + unit +
                 "  " + ChangeSummary(change) + "\n";
    }
    return chart;
}
