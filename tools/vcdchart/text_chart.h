// The timeline drawn in a terminal: one row per line, low, high, pulled up and unknown as
// four levels, time running right, each change marked by a letter above the rows and listed
// with its time.
#ifndef VCDCHART_TEXT_CHART_H
#define VCDCHART_TEXT_CHART_H

#include "timeline.h"

#include <string>

struct TextChartStyle {
    int columns = 64;   // of the time axis
    bool ascii = false; // '-' for high instead of U+2594, for terminals without UTF-8
};

// The chart as lines of text, each ending in '\n'.
std::string DrawTextChart(const Timeline& timeline, const TextChartStyle& style);

// The column of the time axis a time falls into.
int ColumnOf(const Timeline& timeline, std::uint64_t time, int columns);

// "a".."z", "A".."Z", then "*": the mark of the n-th change.
char ChangeMark(std::size_t index);

// "high: line 0, line 2  low: line 1  pulled up: line 4  unknown: line 3"
std::string ChangeSummary(const TimelineChange& change);

// What a level that is neither high nor low means: "z: not driven, pulled up (reads high)"
// for z, the unknown level's words for x.
const char* LevelMeaning(char level);

// The meanings of those of z and x that the timeline has; empty when it has neither.
std::string LevelLegend(const Timeline& timeline);

#endif // VCDCHART_TEXT_CHART_H
