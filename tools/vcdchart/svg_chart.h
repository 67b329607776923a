// The timeline as an SVG picture that a browser opens: a level trace per line, a time
// axis in the dump's unit (microseconds for the simulator's), the changes marked.
#ifndef VCDCHART_SVG_CHART_H
#define VCDCHART_SVG_CHART_H

#include "timeline.h"

#include <cstdint>
#include <string>
#include <vector>

// The whole SVG document.
std::string DrawSvgChart(const Timeline& timeline);

// Axis tick times: round steps of 1, 2 or 5 times a power of ten, about six of them.
std::vector<std::uint64_t> AxisTicks(std::uint64_t start, std::uint64_t end);

#endif // VCDCHART_SVG_CHART_H
