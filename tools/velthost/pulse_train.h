// A train of shutter pulses on absolute deadlines, and the widths and periods it achieved,
// timed around the device's calls; for the pulse command and for anyone who checks a setup.
#ifndef VELTHOST_PULSE_TRAIN_H
#define VELTHOST_PULSE_TRAIN_H

#include "real_time.h"
#include "velt_device.h"

#include <optional>
#include <string>
#include <vector>

// Open for widthMs, then closed; count times, each pulse starting periodMs after the
// start of the one before.
struct PulsePlan {
    double widthMs = 0;
    int count = 1;
    double periodMs = 0;
};

constexpr int MaxPulseCount = 1000000;
constexpr double MaxTrainMs = 24.0 * 60 * 60 * 1000;

// Why the plan cannot run (width or period not positive and finite, the period not longer
// than the width, a count out of 1 .. MaxPulseCount, a train longer than MaxTrainMs);
// empty when it can.
std::string PulsePlanProblem(const PulsePlan& plan);

// The plan from the pulse command's words MS [COUNT [PERIOD_MS]] (the period 2 x MS by
// default), numbers read the same in every locale; or why the words make no plan.
struct PulsePlanWords {
    PulsePlan plan;
    std::string problem; // empty when the plan is good
};
PulsePlanWords ParsePulsePlan(const std::vector<std::string>& arguments);

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

// One pulse that opened and closed again: its start, after the first pulse's start, and
// its width, each edge timed at the middle of the device's call that made it; when its open
// and close calls started, after the first open call started; and how long the longer of
// the two calls took.
struct PulseTiming {
    double startMs = 0;
    double widthMs = 0;
    double openCalledMs = 0;
    double closeCalledMs = 0;
    double callMs = 0;
};

// A pulse never opens sooner than the planned off-time (period - width) less this after
// the previous close was called, however late it is: after a stall the train slips.
constexpr double OffTimeToleranceMs = 0.1;

// A pulse is late when it starts more than this after its plan (k x period after the first).
constexpr double LateAfterMs = 1.0;

enum class PulseTrainEnd {
    Completed,    // every pulse of the plan ran
    Interrupted,  // an ending signal arrived; the shutter was closed at once
    DeviceFailed, // the device refused an open or a close
};

struct PulseTrainResult {
    PulsePlan plan;
    PulseTrainEnd end = PulseTrainEnd::Completed;
    int signal = 0;                        // the ending signal, when interrupted
    int failedCode = Velt::DeviceOk;       // the device's code for the first call that failed
    bool failedOpening = false;            // that call was an open (else a close)
    bool closed = true;                    // the last close succeeded: the shutter is closed
    std::vector<PulseTiming> pulses;       // the completed pulses, in order
    std::optional<Spread> widthsMs;        // none without a completed pulse
    std::optional<Spread> periodsMs;       // between consecutive starts; none below two pulses
    double worstStartErrorMs = 0;          // the largest |start of pulse k - k x period|
    int latePulses = 0;                    // pulses that started more than LateAfterMs after their plan
    double latestMs = 0;                   // how late the latest of them started; 0 when none was late
    int latestPulse = 0;                   // which pulse that was, counted from 1; 0 when none was late
    std::optional<double> callMs;          // the median of the pulses' longer call; none without a pulse
    std::optional<RealTimeGrant> realTime; // what the system granted, when real-time was asked for
};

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

// Fills the widths, periods, worst start error, late pulses and call length from the
// completed pulses.
void SummarizePulses(PulseTrainResult& result);

// True when the median width or period is more than toleranceMs off the plan, or missing
// (as it is for a train of fewer than two pulses).
bool TimingOffPlan(const PulseTrainResult& train, double toleranceMs);

#endif // VELTHOST_PULSE_TRAIN_H
