#include "timeline.h"

#include <algorithm>
#include <map>

namespace {

// "line 3" for the simulator's "port1_line3" when it belongs to the port.
bool PortLineLabel(const std::string& name, int port, std::string& label)
{
    const std::string prefix = "port" + std::to_string(port) + "_line";
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size())
        return false;
    label = "line " + name.substr(prefix.size());
    return true;
}

std::string TimeUnit(const std::string& timescale)
{
    // "1 us" or "1us": the unit is what follows the digits.
    const std::size_t unit = timescale.find_first_not_of("0123456789 ");
    return unit == std::string::npos ? "" : timescale.substr(unit);
}

} // namespace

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

bool BuildTimeline(const VcdFile& file, const TimelineSelection& selection, Timeline& timeline, std::string& error)
{
    timeline = Timeline{};
    std::string scope = selection.scope;
    if (scope.empty() && !file.signals.empty())
        scope = file.signals.front().scope;
    timeline.unit = TimeUnit(file.timescale);
    timeline.title = scope + (selection.port >= 0 ? " port " + std::to_string(selection.port) : "");

    std::map<std::uint64_t, TimelineChange> changes;
    std::uint64_t lastChange = 0;
    for (const VcdSignal& signal : file.signals) {
        std::string label = signal.name;
        if (signal.scope != scope || (selection.port >= 0 && !PortLineLabel(signal.name, selection.port, label)))
            continue;
        TimelineRow row;
        row.label = label;
        for (const VcdChange& change : signal.changes) {
            // The first level is where the row starts; later writes of the same level are
            // no change.
            if (change.time == 0 && row.changes.empty()) {
                row.initial = change.level;
                continue;
            }
            if (change.level == LevelAt(row, change.time))
                continue;
            row.changes.push_back(change);
            lastChange = std::max(lastChange, change.time);
            TimelineChange& at = changes[change.time];
            at.time = change.time;
            (change.level == '1' ? at.wentHigh : change.level == '0' ? at.wentLow : at.wentUnknown).push_back(label);
        }
        timeline.rows.push_back(std::move(row));
    }
    if (timeline.rows.empty()) {
        error = "no wires of " + (timeline.title.empty() ? std::string("any scope") : timeline.title) + " in the file";
        return false;
    }
    for (auto& entry : changes)
        timeline.changes.push_back(std::move(entry.second));
    // The final levels get at least a tenth of the chart, however soon the dump ends.
    timeline.end = std::max(file.lastTime, lastChange + std::max<std::uint64_t>(1, (lastChange - timeline.start) / 10));
    return true;
}
