#include "pulse_train.h"

#include "input.h"
#include "precise_waits.h"
#include "signals.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

// A word as typed, shown between single quotes. Appended in place: GCC 12 at -O3 takes
// "'" + std::string for an overlapping copy and fails the build with -Wrestrict.
std::string Quoted(const std::string& word)
{
    std::string text(1, '\'');
    text += Printable(word);
    text += '\'';
    return text;
}

Clock::duration FromMilliseconds(double milliseconds)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(milliseconds));
}

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

Clock::time_point Middle(Clock::time_point before, Clock::time_point after) { return before + (after - before) / 2; }

bool PositiveFinite(double value) { return std::isfinite(value) && value > 0; }

// The shortest text that reads back as the same number, in no locale's form; without an
// exponent for the milliseconds a person types (100000000, not 1e+08).
std::string Number(double value)
{
    char text[64];
    const bool plain = std::abs(value) >= 1e-3 && std::abs(value) < 1e15;
    const std::to_chars_result result = plain ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                                              : std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The train's loop: the pulses into the reserved store, then the shutter closed should it
// have been left open.
void RunPulses(Velt::Shutter& shutter, const PulsePlan& plan, PulseTrainResult& result)
{
    const Clock::duration width = FromMilliseconds(plan.widthMs);
    const Clock::duration offTime = FromMilliseconds(plan.periodMs - plan.widthMs - OffTimeToleranceMs);

    PreciseWaits waits;
    bool mayBeOpen = false;
    bool cut = false; // a signal came while the pulse was open
    Clock::time_point firstCalled{};
    Clock::time_point firstStart{};
    Clock::time_point openCalled{};
    Clock::time_point openReturned{};
    Clock::time_point closeCalled{};
    for (int k = 0; k < plan.count; ++k) {
        // Each start is reckoned from the first, never from the one before, so late
        // wake-ups do not add up; yet never sooner than the off-time after the last close
        // was called, so that a train late after a stall slips instead of bursting.
        const Clock::time_point due =
            k == 0 ? Clock::time_point{}
                   : std::max(firstCalled + FromMilliseconds(k * plan.periodMs), closeCalled + offTime);
        if (!waits.WaitUntil(due)) {
            result.end = PulseTrainEnd::Interrupted;
            break;
        }
        openCalled = Clock::now();
        const int opened = shutter.SetOpen(true);
        openReturned = Clock::now();
        // A failed write may have driven some lines before failing.
        mayBeOpen = true;
        if (opened != Velt::DeviceOk) {
            result.end = PulseTrainEnd::DeviceFailed;
            result.failedCode = opened;
            result.failedOpening = true;
            break;
        }
        if (k == 0)
            firstCalled = openCalled;
        // Each close starts the width after the open call started, so that with calls of
        // equal length the lines stay open for the width.
        if (!waits.WaitUntil(openCalled + width)) {
            result.end = PulseTrainEnd::Interrupted;
            cut = true;
            break;
        }
        closeCalled = Clock::now();
        const int closedCode = shutter.SetOpen(false);
        const Clock::time_point closeReturned = Clock::now();
        if (closedCode != Velt::DeviceOk) {
            result.end = PulseTrainEnd::DeviceFailed;
            result.failedCode = closedCode;
            break;
        }
        mayBeOpen = false;
        const Clock::time_point start = Middle(openCalled, openReturned);
        if (k == 0)
            firstStart = start;
        result.pulses.push_back({Milliseconds(start - firstStart),
                                 Milliseconds(Middle(closeCalled, closeReturned) - start),
                                 Milliseconds(openCalled - firstCalled), Milliseconds(closeCalled - firstCalled),
                                 Milliseconds(std::max(openReturned - openCalled, closeReturned - closeCalled))});
    }
    if (result.end == PulseTrainEnd::Interrupted)
        result.signal = EndingSignal();
    if (mayBeOpen) {
        closeCalled = Clock::now();
        const int closedCode = shutter.SetOpen(false);
        const Clock::time_point closeReturned = Clock::now();
        result.closed = closedCode == Velt::DeviceOk;
        if (!result.closed && result.failedCode == Velt::DeviceOk)
            result.failedCode = closedCode;
        // The lines did open for the pulse the signal cut, and closed: a record of what they
        // did counts it, with the width it had.
        if (cut && result.closed) {
            const Clock::time_point start = Middle(openCalled, openReturned);
            if (result.pulses.empty())
                firstStart = start;
            result.cutShort =
                PulseTiming{Milliseconds(start - firstStart), Milliseconds(Middle(closeCalled, closeReturned) - start),
                            Milliseconds(openCalled - firstCalled), Milliseconds(closeCalled - firstCalled),
                            Milliseconds(std::max(openReturned - openCalled, closeReturned - closeCalled))};
        }
    }
}

} // namespace

std::string PulsePlanProblem(const PulsePlan& plan)
{
    const auto tooLong = [](double total) {
        return "the train would last " + Number(total) + " ms; at most " + Number(MaxTrainMs) +
               " ms (a day) is allowed";
    };
    if (!PositiveFinite(plan.widthMs))
        return "the width must be a positive number of milliseconds, not " + Number(plan.widthMs);
    if (plan.widthMs < MinPulseWidthMs)
        return "the width (" + Number(plan.widthMs) + " ms) is below the shortest pulse velthost drives, " +
               Number(MinPulseWidthMs) + " ms";
    // Before the period, which defaults to twice a width that may be too long already.
    if (plan.widthMs > MaxTrainMs)
        return tooLong(plan.widthMs);
    if (!PositiveFinite(plan.periodMs))
        return "the period must be a positive number of milliseconds, not " + Number(plan.periodMs);
    if (plan.count < 1 || plan.count > MaxPulseCount)
        return "the count must be a whole number from 1 to " + std::to_string(MaxPulseCount) + ", not " +
               std::to_string(plan.count);
    if (plan.periodMs <= plan.widthMs)
        return "the period (" + Number(plan.periodMs) + " ms) must be longer than the width (" + Number(plan.widthMs) +
               " ms), or the shutter never closes between pulses";
    const double total = (plan.count - 1) * plan.periodMs + plan.widthMs;
    if (total > MaxTrainMs)
        return tooLong(total);
    return "";
}

PulsePlanWords ParsePulsePlan(const std::vector<std::string>& arguments)
{
    PulsePlanWords parsed;
    if (arguments.empty() || arguments.size() > 3) {
        parsed.problem = "give MS [COUNT [PERIOD_MS]]";
        return parsed;
    }
    const std::optional<double> width = ParseDecimalNumber(arguments[0]);
    if (!width || !PositiveFinite(*width)) {
        parsed.problem = Quoted(arguments[0]) + " is not a positive number of milliseconds";
        return parsed;
    }
    if (*width < MinPulseWidthMs) {
        parsed.problem = Quoted(arguments[0]) + " ms is below the shortest pulse velthost drives, " +
                         Number(MinPulseWidthMs) + " ms";
        return parsed;
    }
    parsed.plan.widthMs = *width;
    parsed.plan.periodMs = 2 * *width;
    if (arguments.size() >= 2) {
        const std::optional<long long> count = ParseDecimalInteger(arguments[1]);
        if (!count || *count < 1 || *count > MaxPulseCount) {
            parsed.problem =
                Quoted(arguments[1]) + " is not a count of pulses from 1 to " + std::to_string(MaxPulseCount);
            return parsed;
        }
        parsed.plan.count = static_cast<int>(*count);
    }
    if (arguments.size() == 3) {
        const std::optional<double> period = ParseDecimalNumber(arguments[2]);
        if (!period || !PositiveFinite(*period)) {
            parsed.problem = Quoted(arguments[2]) + " is not a positive number of milliseconds";
            return parsed;
        }
        parsed.plan.periodMs = *period;
    }
    parsed.problem = PulsePlanProblem(parsed.plan);
    return parsed;
}

std::optional<Spread> SpreadOf(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    const double median = values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
    return Spread{values.front(), median, values.back()};
}

double OffPlanToleranceMs(double plannedMs) { return std::max(OffPlanMinMs, OffPlanShare * plannedMs); }

void SummarizePulses(PulseTrainResult& result)
{
    const PulsePlan& plan = result.plan;
    // True when the figure is off the plan; the furthest off is kept.
    const auto offPlan = [&result](int pulse, bool period, double ms, double plannedMs) {
        const double off = std::abs(ms - plannedMs);
        if (off <= OffPlanToleranceMs(plannedMs))
            return false;
        const std::optional<OffPlanFigure>& worst = result.worstOffPlan;
        if (!worst || off > std::abs(worst->ms - worst->plannedMs))
            result.worstOffPlan = OffPlanFigure{pulse, period, ms, plannedMs};
        return true;
    };
    std::vector<double> widths;
    std::vector<double> periods;
    std::vector<double> calls;
    widths.reserve(result.pulses.size());
    periods.reserve(result.pulses.size());
    calls.reserve(result.pulses.size());
    for (std::size_t k = 0; k < result.pulses.size(); ++k) {
        const PulseTiming& pulse = result.pulses[k];
        widths.push_back(pulse.widthMs);
        calls.push_back(pulse.callMs);
        const int number = static_cast<int>(k) + 1;
        bool off = offPlan(number, false, pulse.widthMs, plan.widthMs);
        if (k > 0) {
            periods.push_back(pulse.startMs - result.pulses[k - 1].startMs);
            off = offPlan(number, true, periods.back(), plan.periodMs) || off;
        }
        result.offPlanPulses += off ? 1 : 0;
        const double lateness = pulse.startMs - static_cast<double>(k) * result.plan.periodMs;
        result.worstStartErrorMs = std::max(result.worstStartErrorMs, std::abs(lateness));
        if (lateness > LateAfterMs) {
            ++result.latePulses;
            if (lateness > result.latestMs) {
                result.latestMs = lateness;
                result.latestPulse = static_cast<int>(k) + 1;
            }
        }
    }
    result.widthsMs = SpreadOf(std::move(widths));
    result.periodsMs = SpreadOf(std::move(periods));
    if (const std::optional<Spread> spread = SpreadOf(std::move(calls)))
        result.callMs = spread->median;
}

bool TimingOffPlan(const PulseTrainResult& train, double toleranceMs)
{
    const auto off = [toleranceMs](const std::optional<Spread>& spread, double planned) {
        return !spread || std::fabs(spread->median - planned) > toleranceMs;
    };
    return off(train.widthsMs, train.plan.widthMs) || off(train.periodsMs, train.plan.periodMs);
}

PulseTrainResult RunPulseTrain(Velt::Shutter& shutter, const PulsePlan& plan, bool realTime)
{
    PulseTrainResult result;
    result.plan = plan;
    const auto capacity = static_cast<std::size_t>(std::max(plan.count, 0));
    result.pulses.reserve(capacity);
    {
        // Raised after the memory is reserved, so that the lock takes the pulses' store, and
        // put back when the train is over however it ends.
        std::optional<RealTimeScope> raised;
        if (realTime) {
            raised.emplace(std::vector<MemorySpan>{{result.pulses.data(), capacity * sizeof(PulseTiming)}});
            result.realTime = raised->Grant();
        }
        RunPulses(shutter, plan, result);
    }
    SummarizePulses(result);
    return result;
}
