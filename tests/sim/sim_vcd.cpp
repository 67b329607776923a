/*
 * Reads a dump back under the strict check and reduces one port's wires to a list of level texts.
 * ReadSimVcd reports failure through the error field alone, so callers look there first.
 * PortHistory then samples the port at the dump's time stamps.
 */
#include "sim_vcd.h"

#include <fstream>
#include <set>

SimVcd ReadSimVcd(const std::string& path)
{
    SimVcd vcd;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        vcd.error = "cannot open " + path;
    else if (!ReadVcd(in, vcd.file, vcd.error, VcdCheck::Strict) && vcd.error.empty())
        vcd.error = "refused without a reason";
    return vcd;
}

std::vector<std::string> PortHistory(const SimVcd& vcd, const std::string& device, int port)
{
    // The port's eight wires, and every time one of them changed.
    std::vector<const VcdSignal*> lines(8, nullptr);
    std::set<std::uint64_t> times;
    for (const VcdSignal& signal : vcd.file.signals) {
        for (int line = 0; line < 8; ++line) {
            if (signal.scope == device && signal.name == "port" + std::to_string(port) + "_line" + std::to_string(line))
                lines[static_cast<std::size_t>(line)] = &signal;
        }
        // Times come from every signal, not just the port's; those that change nothing here are
        // dropped below as repeats.
        for (const VcdChange& change : signal.changes)
            times.insert(change.time);
    }
    std::vector<std::string> history;
    for (const std::uint64_t time : times) {
        std::string levels;
        for (const VcdSignal* signal : lines) {
            char level = '?';
            // The last change at or before this time wins, which relies on changes being in time
            // order.
            for (std::size_t i = 0; signal != nullptr && i < signal->changes.size() && signal->changes[i].time <= time;
                 ++i)
                level = signal->changes[i].level;
            levels += level;
        }
        if (history.empty() || history.back() != levels)
            history.push_back(levels);
    }
    return history;
}
