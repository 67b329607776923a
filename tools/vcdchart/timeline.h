// The chart's content, apart from how it is drawn: the rows to show (the lines of one port
// of one device, or every wire), their levels over time, and the times anything changed.
#ifndef VCDCHART_TIMELINE_H
#define VCDCHART_TIMELINE_H

#include "time_scale.h"
#include "vcd_reader.h"

#include <cstdint>
#include <string>
#include <vector>

struct TimelineRow {
    std::string label; // "line 0" for the simulator's port1_line0, the wire's name otherwise
    char initial = 'x';
    std::vector<VcdChange> changes; // real changes only, after the start, in time order
};

struct TimelineChange {
    std::uint64_t time;
    std::vector<std::string> wentHigh; // labels of the rows that changed here
    std::vector<std::string> wentLow;
    std::vector<std::string> wentPulledUp; // to z: no longer driven, held high by the line's pull-up
    std::vector<std::string> wentUnknown;  // to x: neither high nor low, as a removed device's lines
};

struct Timeline {
    std::string title; // "Dev1 port 1"
    TimeScale scale;   // of the dump's time stamps
    int unit = 0;      // the unit the chart counts in, a power of ten of a second (UnitForSpan)
    std::uint64_t start = 0;
    std::uint64_t end = 0; // the file's last time stamp
    std::vector<TimelineRow> rows;
    std::vector<TimelineChange> changes; // in time order
};

struct TimelineSelection {
    std::string scope; // empty: the first scope
    int port = 1;      // the simulator's port; -1: every wire of the scope
};

// The rows picked from the dump and their changes, labels and title printable whatever the
// file holds; false with the reason in error when nothing matches.
bool BuildTimeline(const VcdFile& file, const TimelineSelection& selection, Timeline& timeline, std::string& error);

// The row's level at a time: its initial level or that of its latest change up to then.
char LevelAt(const TimelineRow& row, std::uint64_t time);

// Whether any row is ever at the level, from its start on.
bool HasLevel(const Timeline& timeline, char level);

#endif // VCDCHART_TIMELINE_H
