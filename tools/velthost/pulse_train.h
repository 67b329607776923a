// A train of shutter pulses on absolute deadlines, and the widths and periods it achieved,
// timed around the device's calls; for the pulse command and for anyone who checks a setup.
#ifndef VELTHOST_PULSE_TRAIN_H
#define VELTHOST_PULSE_TRAIN_H

#include "results.h"
#include "velt_device.h"

#include <optional>
#include <string>
#include <vector>

constexpr int MaxPulseCount = 1000000;
constexpr double MaxTrainMs = 24.0 * 60 * 60 * 1000;
// The shortest width velthost drives: the device's calls alone take a hundred times longer,
// and a slip such as 0.0001 for 0.1 would otherwise pass for a pulse.
constexpr double MinPulseWidthMs = 0.01;

// Why the plan cannot run (width or period not positive and finite, a width below
// MinPulseWidthMs, the period not longer than the width, a count out of 1 ..
// MaxPulseCount, a train longer than MaxTrainMs); empty when it can.
std::string PulsePlanProblem(const PulsePlan& plan);

// The plan from the pulse command's words MS [COUNT [PERIOD_MS]] (the period 2 x MS by
// default), numbers read the same in every locale; or why the words make no plan.
struct PulsePlanWords {
    PulsePlan plan;
    std::string problem; // empty when the plan is good
};
PulsePlanWords ParsePulsePlan(const std::vector<std::string>& arguments);

// A pulse never opens sooner than the planned off-time (period - width) less this after
// the previous close was called, however late it is: after a stall the train slips.
constexpr double OffTimeToleranceMs = 0.1;

// Runs the plan (which PulsePlanProblem must accept) on an initialized shutter, at real-time
// priority when asked (and at the priority it has where that is refused). Pulse k opens at
// the later of its plan and the previous close call's start + period - width -
// OffTimeToleranceMs; each close is called the width after its open was called. An ending
// signal or a failed call ends the train and closes the shutter if it may be open. The
// pulses are stored in memory reserved before the first one, so the train itself does not
// allocate.
PulseTrainResult RunPulseTrain(Velt::Shutter& shutter, const PulsePlan& plan, bool realTime = false);

// Minimum, median and maximum; none for no values.
std::optional<Spread> SpreadOf(std::vector<double> values);

// Fills the widths, periods, worst start error, late pulses, call length and the pulses off
// the plan from the completed pulses.
void SummarizePulses(PulseTrainResult& result);

// True when the median width or period is more than toleranceMs off the plan, or missing
// (as it is for a train of fewer than two pulses).
bool TimingOffPlan(const PulseTrainResult& train, double toleranceMs);

#endif // VELTHOST_PULSE_TRAIN_H
