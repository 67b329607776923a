// The dump's time unit and the unit a chart counts in: the one that suits the chart's span
// (250,000 ticks of 1 us read as 250 ms), with times written exactly in it, whatever the locale.
#ifndef VCDCHART_TIME_SCALE_H
#define VCDCHART_TIME_SCALE_H

#include <cstdint>
#include <string>

struct TimeScale {
    bool known = false; // false: times are bare tick counts without a unit
    int exponent = 0;   // the tick's unit as a power of ten of a second: -6 for us
    int zeros = 0;      // the tick's count of that unit as a power of ten: 1, 10 or 100
};

// "1 us", "10ns", "100 ps" ...; an unknown text gives a scale that is not known.
TimeScale ParseTimeScale(const std::string& text);

// The power of ten (a multiple of three, never finer than a tick, at most seconds) in which
// a span of ticks reads as a number of 1 to 999, where the scale allows.
int UnitForSpan(const TimeScale& scale, std::uint64_t span);

// "s", "ms", "us" or its UTF-8 form with the micro sign, "ns" ...; empty for an unknown scale.
std::string UnitName(const TimeScale& scale, int unit, bool ascii);

// A count of ticks in the unit, exactly: with as many decimals as a tick needs ("250.017"),
// or with trailing zeros dropped ("250", "0.5") for axis labels.
std::string FormatTime(std::uint64_t ticks, const TimeScale& scale, int unit, bool trimZeros);

#endif // VCDCHART_TIME_SCALE_H
