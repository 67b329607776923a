/*
 * Turns the signals of a parsed dump into chart rows and one list of changes across the rows.
 * BuildTimeline picks the one-bit signals of a single scope, drops writes that do not alter the
 * level, and files what remains twice: in the signal's row and, by time, in a map that becomes the
 * timeline's change list. LevelAt and HasLevel answer questions about the finished rows.
 */
#include "timeline.h"

#include "escape_text.h"

#include <map>

namespace {

// "line 3" for the simulator's "port1_line3" when it belongs to the port.
bool PortLineLabel(const std::string& name, int port, std::string& label)
{
    // For port 1 the prefix is "port1_line", so "port10_line2" does not match; a bare "port1_line"
    // has no number to show and is refused.
    const std::string prefix = "port" + std::to_string(port) + "_line";
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size())
        return false;
    label = "line " + name.substr(prefix.size());
    return true;
}

std::vector<std::string>& ListFor(TimelineChange& change, char level)
{
    switch (level) {
    case '1':
        return change.wentHigh;
    case '0':
        return change.wentLow;
    case 'z':
        return change.wentPulledUp;
    default:
        return change.wentUnknown;
    }
}

} // namespace

// A change at exactly the asked time counts: with changes at 5 and 9, time 8 gives the level set
// at 5. Stopping at the first later change relies on ascending times.
char LevelAt(const TimelineRow& row, std::uint64_t time)
{
    char level = row.initial;
    for (const VcdChange& change : row.changes) {
        if (change.time > time)
            break;
        level = change.level;
    }
    return level;
}

bool HasLevel(const Timeline& timeline, char level)
{
    for (const TimelineRow& row : timeline.rows) {
        if (row.initial == level)
            return true;
        for (const VcdChange& change : row.changes) {
            if (change.level == level)
                return true;
        }
    }
    return false;
}

bool BuildTimeline(const VcdFile& file, const TimelineSelection& selection, Timeline& timeline, std::string& error)
{
    timeline = Timeline{};
    std::string scope = selection.scope;
    // Without a chosen scope the first signal's is charted, even if none of its signals pass the
    // tests below.
    if (scope.empty() && !file.signals.empty())
        scope = file.signals.front().scope;
    const auto timescale = file.sections.find("timescale");
    timeline.scale = ParseTimeScale(timescale == file.sections.end() ? "" : timescale->second);
    timeline.title = EscapeText(scope) + (selection.port >= 0 ? " port " + std::to_string(selection.port) : "");

    // Keyed by time, so rows that change together share one entry and the list comes out in time
    // order.
    std::map<std::uint64_t, TimelineChange> changes;
    for (const VcdSignal& signal : file.signals) {
        std::string label = signal.name;
        if (signal.width != 1 || signal.scope != scope ||
            (selection.port >= 0 && !PortLineLabel(signal.name, selection.port, label)))
            continue;
        TimelineRow row;
        row.label = EscapeText(label);
        char level = row.initial;
        for (const VcdChange& change : signal.changes) {
            // The first level is where the row starts; later writes of the same level are
            // no change. The reader keeps time from running backwards.
            if (change.time == timeline.start && row.changes.empty()) {
                // Of several writes at the start time, the last one gives the initial level.
                row.initial = level = change.level;
                continue;
            }
            if (change.level == level)
                continue;
            level = change.level;
            row.changes.push_back(change);
            TimelineChange& at = changes[change.time];
            at.time = change.time;
            ListFor(at, change.level).push_back(row.label);
        }
        timeline.rows.push_back(std::move(row));
    }
    if (timeline.rows.empty()) {
        error = "no wires of " + (timeline.title.empty() ? std::string("any scope") : timeline.title) + " in the file";
        return false;
    }
    for (auto& entry : changes)
        timeline.changes.push_back(std::move(entry.second));
    timeline.end = file.lastTime;
    timeline.unit = UnitForSpan(timeline.scale, timeline.end - timeline.start);
    return true;
}
