/*
 * Carries out the sleep and pulse commands and lists them in the table behind TimingCommands.
 * Pulse checks its words and passes the plan to RunPulseTrainCommand, which runs the train, tells
 * the session how the lines were left, and then fills the result with figures, a failure and a
 * hint. An ending signal cuts either command short and is reported as a failure with the signal's
 * number.
 */
#include "timing_commands.h"

#include "failure_report.h"
#include "input.h"
#include "precise_waits.h"
#include "pattern_hint.h"
#include "pulse_train.h"
#include "signals.h"
#include "text_output.h"

#include <iterator>

namespace {

// Reads words[1] without a check, so the caller must have made sure that the argument is there.
void Sleep(DeviceSession&, const Words& words, CommandResult& result)
{
    // Zero is accepted; a negative number and a word that is no integer get the same refusal.
    const std::optional<int> milliseconds = ParseInteger(words[1]);
    if (!milliseconds || *milliseconds < 0) {
        Fail(result, "sleep: '" + Printable(words[1]) + "' is not a whole number of milliseconds");
        return;
    }
    if (!SleepUnlessInterrupted(*milliseconds))
        Fail(result, Echo(words) + ": interrupted by signal " + std::to_string(EndingSignal()));
}

std::string ShutterAfterwards(const PulseTrainResult& train)
{
    return train.closed ? "the shutter is closed" : "closing the shutter failed too: the lines may still be driven";
}

} // namespace

// The order matters: the session learns the outcome of the train first, because the result's state
// is then read back from it.
void RunPulseTrainCommand(DeviceSession& session, const Words& words, const PulsePlan& plan, bool realTime,
                          CommandResult& result)
{
    Velt::Shutter* shutter =
        RequireInitializedShutter(session, words, result, "a pulse train needs an initialized shutter");
    // The helper was given the result and the reason, so nothing is added here and no pulse is
    // run.
    if (shutter == nullptr)
        return;

    result.train = RunPulseTrain(*shutter, plan, realTime);
    const PulseTrainResult& train = result.train;
    // Only the final closing counts here. If an opening failed but the shutter was closed
    // afterwards, the last request stands as successful, while the write is still recorded below
    // with failedCode.
    session.SetLastRequestFailed(!train.closed);
    // A train drives the lines with each opening and closing; one that failed leaves them
    // unknown until a write succeeds.
    const bool failed = train.end == PulseTrainEnd::DeviceFailed || !train.closed;
    session.RecordDrivingWrite(Echo(words), failed ? train.failedCode : Velt::DeviceOk, true);
    result.shape = ResultShape::PulseTrain;
    // If the device does not answer, the state's open flag stays as it was and the failure is not
    // reported.
    bool open = !train.closed;
    if (shutter->GetOpen(open) == Velt::DeviceOk)
        result.state.open = open;
    result.state.lastRequestFailed = session.LastRequestFailed();

    const std::string count = std::to_string(train.plan.count);
    switch (train.end) {
    case PulseTrainEnd::Completed:
        break;
    case PulseTrainEnd::Interrupted:
        // Counts completed pulses and adds the cut one in words: "after 12 of 20 pulses, and a
        // 13th cut short after 40.412 ms".
        Fail(result, Echo(words) + ": interrupted by signal " + std::to_string(train.signal) + " after " +
                         std::to_string(train.pulses.size()) + " of " + count + " pulses" + CutShortWords(train) +
                         "; " + ShutterAfterwards(train));
        break;
    case PulseTrainEnd::DeviceFailed:
        // The device's code is handled first, then the message that places it in the train. The
        // failing pulse is not among the completed ones: with 4 completed it is pulse 5.
        Check(session, words, result, train.failedCode);
        ReportFailure(Echo(words) + ": the device failed to " + (train.failedOpening ? "open" : "close") +
                      " the shutter in pulse " + std::to_string(train.pulses.size() + 1) + " of " + count + "; " +
                      ShutterAfterwards(train));
        break;
    }
    // A device whose write failed may have lost the means to write at all until it starts anew.
    if (!train.closed)
        Hint(result, "run init, then close, to drive the lines low");
    else if (train.end == PulseTrainEnd::Completed)
        Hint(result, EmptyPatternHint(session));
}

namespace {

void Pulse(DeviceSession& session, const Words& words, CommandResult& result)
{
    // Every refusal comes before the device is touched.
    const bool realTime = HasOption(words, RealTimeOption);
    // Skips the command word and its options: of "pulse --real-time 0.5 100 2" the plan parser
    // sees "0.5 100 2".
    const auto arguments = words.begin() + static_cast<std::ptrdiff_t>(1 + OptionWordCount(words));
    const PulsePlanWords parsed = ParsePulsePlan(Words(arguments, words.end()));
    if (!parsed.problem.empty()) {
        Fail(result, Echo(words) + ": " + parsed.problem);
        return;
    }
    RunPulseTrainCommand(session, words, parsed.plan, realTime, result);
}

// clang-format off
constexpr Command Commands[] = {
    {"sleep", "MS", 1, 1, "wait MS milliseconds (Ctrl-C cuts it short)", "sleep 500", Sleep},
    {"pulse", "[--real-time] MS [COUNT [PERIOD_MS]]", 1, 3,
     "open for MS ms, then close; COUNT times (1), every PERIOD_MS (2 x MS); print the widths and periods achieved",
     "pulse 0.5 100 2", Pulse,
     "Pulse k opens k x PERIOD_MS after the first opened, yet never sooner than PERIOD_MS - MS - 0.1 ms\n"
     "after the previous close was called: after a stall the train slips instead of bursting, and\n"
     "catches up only as fast as the off-time allows. Each close comes MS after its open. A pulse\n"
     "that starts more than 1 ms after its plan is late; the result counts the late pulses and\n"
     "names the latest.\n"
     "--real-time runs the train at real-time priority (Linux: SCHED_FIFO with its memory locked;\n"
     "Windows: a raised priority class and a time-critical thread) and says what the system\n"
     "granted; where it is refused the train runs at normal priority."},
};
// clang-format on

} // namespace

// The extern declaration in the header gives this constant external linkage, which a const at
// namespace scope would otherwise lack. The count comes from the array, so a new command needs
// only its entry there.
const CommandGroup TimingCommands{Commands, std::size(Commands)};
