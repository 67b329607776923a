// velthost's pulse trains against the simulated driver, through the loaded module, each run
// five ways in one run: idle and beside a busy load the program starts itself, each at normal
// and at real-time priority, and once more with every driver call taking 1 ms. For each: the
// widths, periods and start errors achieved, the late pulses, the shortest off-time, and
// whether the targets hold.
#include "busy_load.h"
#include "host_device.h"
#include "number_format.h"
#include "pulse_train.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double MaxStartErrorMs = 1.0;
constexpr double MaxMedianWidthErrorMs = 0.05;
// The simulator's setting that makes every driver call take this long, as a USB round trip does.
constexpr const char* CallLatencySetting = "NICAIU_SIM_CALL_LATENCY_US";
constexpr const char* CallLatencyMicroseconds = "1000";
// Given to the program it starts for the way with slow calls, which prints only that way's rows.
constexpr const char* SlowCallsFlag = "--slow-calls-only";

struct Way {
    const char* name;
    bool loaded;
    bool realTime;
};

constexpr Way Ways[] = {
    {"idle, normal", false, false},
    {"idle, real-time", false, true},
    {"loaded, normal", true, false},
    {"loaded, real-time", true, true},
};
constexpr Way SlowCalls{"idle, normal, 1 ms calls", false, false};

std::string SpreadText(const std::optional<Spread>& spread)
{
    if (!spread)
        return "-";
    return FormatMilliseconds(spread->min) + " / " + FormatMilliseconds(spread->median) + " / " +
           FormatMilliseconds(spread->max);
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one;
    std::string five;
    if (!(in >> one >> five))
        return "unknown";
    return one + " " + five;
}

// The value at this share of the sorted values, by nearest rank.
double Percentile(const std::vector<double>& sorted, double share)
{
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}

struct Outcome {
    bool startsHold = true;   // every start within 1 ms and the median width within 0.05 ms
    bool offTimesHold = true; // no off-time shorter than planned less the tolerance
};

// One table row for the train run one way; whether its targets hold.
Outcome PrintRow(const PulsePlan& plan, const Way& way, const PulseTrainResult& train)
{
    std::vector<double> errors;
    double shortestOff = INFINITY;
    for (std::size_t k = 0; k < train.pulses.size(); ++k) {
        const PulseTiming& pulse = train.pulses[k];
        errors.push_back(std::abs(pulse.startMs - static_cast<double>(k) * plan.periodMs));
        // The off-time the train governs: from one close call's start to the next open call's.
        if (k > 0)
            shortestOff = std::min(shortestOff, pulse.openCalledMs - train.pulses[k - 1].closeCalledMs);
    }
    std::sort(errors.begin(), errors.end());
    const auto onTime =
        static_cast<std::size_t>(std::upper_bound(errors.begin(), errors.end(), MaxStartErrorMs) - errors.begin());
    const double widthError = std::abs(train.widthsMs->median - plan.widthMs);

    Outcome outcome;
    outcome.startsHold = onTime == errors.size() && widthError <= MaxMedianWidthErrorMs;
    outcome.offTimesHold = shortestOff >= plan.periodMs - plan.widthMs - OffTimeToleranceMs;
    // The start target is set for real-time priority beside the load; the off-time for every way.
    std::string targets = outcome.offTimesHold ? "off-times hold" : "off-times missed";
    if (way.loaded && way.realTime)
        targets = std::string(outcome.startsHold ? "starts hold" : "starts missed") + ", " + targets;
    const std::string late = train.latePulses == 0 ? "0"
                                                   : std::to_string(train.latePulses) + " (latest " +
                                                         FormatMilliseconds(train.latestMs) + ")";
    std::cout << "| " << plan.count << " x " << FormatNumber(plan.widthMs) << " ms every "
              << FormatNumber(plan.periodMs) << " ms | " << way.name << " | " << SpreadText(train.widthsMs) << " | "
              << SpreadText(train.periodsMs) << " | " << FormatMilliseconds(Percentile(errors, 0.5)) << " / "
              << FormatMilliseconds(Percentile(errors, 0.99)) << " / " << FormatMilliseconds(errors.back()) << " | "
              << FormatNumber(std::round(1000.0 * static_cast<double>(onTime) / static_cast<double>(errors.size())) /
                              10)
              << " % | " << late << " | "
              << (train.pulses.size() > 1 ? FormatMilliseconds(shortestOff) : std::string("-")) << " | "
              << (train.callMs ? FormatMilliseconds(*train.callMs) : std::string("-")) << " | " << targets << " |"
              << std::endl;
    return outcome;
}

// The plans from MS COUNT PERIOD_MS triples, or the usual three.
bool PlansFrom(const std::vector<std::string>& words, std::vector<PulsePlan>& plans)
{
    if (words.empty()) {
        plans = {{0.5, 1000, 2}, {1, 1000, 5}, {5, 1000, 10}};
        return true;
    }
    if (words.size() % 3 != 0)
        return false;
    for (std::size_t i = 0; i < words.size(); i += 3) {
        const PulsePlanWords parsed = ParsePulsePlan({words[i], words[i + 1], words[i + 2]});
        if (!parsed.problem.empty()) {
            std::cerr << "velt_pulse_bench: " << words[i] << " " << words[i + 1] << " " << words[i + 2] << ": "
                      << parsed.problem << '\n';
            return false;
        }
        plans.push_back(parsed.plan);
    }
    return true;
}

// Runs the train; a train that does not complete ends the benchmark.
PulseTrainResult Train(Velt::Shutter& shutter, const PulsePlan& plan, bool realTime)
{
    PulseTrainResult train = RunPulseTrain(shutter, plan, realTime);
    if (train.end != PulseTrainEnd::Completed || !train.widthsMs)
        throw std::runtime_error("the train did not complete");
    return train;
}

// The simulator reads its settings when it loads: the way with slow calls runs in a program of
// its own, this one started again with the setting, writing its rows into the same table.
// Answers its exit code: 0 when its targets hold, 1 when not, else it failed.
int RunSlowCallsWay(const char* self, const std::vector<std::string>& words)
{
    std::cout.flush();
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        setenv(CallLatencySetting, CallLatencyMicroseconds, 1);
        std::vector<char*> arguments{const_cast<char*>(self), const_cast<char*>(SlowCallsFlag)};
        for (const std::string& word : words)
            arguments.push_back(const_cast<char*>(word.c_str()));
        arguments.push_back(nullptr);
        execv("/proc/self/exe", arguments.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    const bool slowCallsOnly = !words.empty() && words[0] == SlowCallsFlag;
    if (slowCallsOnly)
        words.erase(words.begin());
    std::vector<PulsePlan> plans;
    if (!PlansFrom(words, plans)) {
        std::cerr << "usage: velt_pulse_bench [MS COUNT PERIOD_MS]...\n";
        return 2;
    }
    if (!slowCallsOnly) {
        std::cout << "load average before (1 and 5 min): " << LoadAverage() << "\n\n"
                  << "| train | way | width min / median / max (ms) | period min / median / max (ms) "
                     "| start error median / 99 % / max (ms) | starts within 1 ms | late pulses (latest, ms) "
                     "| shortest off-time, call starts (ms) | call median (ms) | targets |\n"
                     "|---|---|---|---|---|---:|---|---:|---:|---|\n";
    }
    bool allHold = true;
    std::string realTime;
    try {
        VeltBench::PrepareSimulator();
        VeltBench::HostDevice device;
        // Every line in the pattern, so that each pulse drives all eight.
        if (device.Device().WriteProperty("Value", "255") != Velt::DeviceOk)
            throw std::runtime_error("the device refused Value 255");
        for (const PulsePlan& plan : plans) {
            if (slowCallsOnly) {
                const Outcome outcome = PrintRow(plan, SlowCalls, Train(device.Shutter(), plan, false));
                allHold = allHold && outcome.offTimesHold;
                continue;
            }
            // The load is bounded however the program ends: twice the train's planned length,
            // for its two runs, and a margin.
            const double trainMs = (plan.count - 1) * plan.periodMs + plan.widthMs;
            std::optional<VeltBench::BusyLoad> load;
            for (const Way& way : Ways) {
                if (way.loaded && !load)
                    load.emplace(std::chrono::milliseconds(static_cast<long long>(3 * trainMs) + 10000));
                const PulseTrainResult train = Train(device.Shutter(), plan, way.realTime);
                if (train.realTime)
                    realTime = RealTimeText(*train.realTime);
                const Outcome outcome = PrintRow(plan, way, train);
                allHold = allHold && outcome.offTimesHold && (!way.loaded || !way.realTime || outcome.startsHold);
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "velt_pulse_bench: " << error.what() << '\n';
        return 2;
    }
    if (slowCallsOnly)
        return allHold ? 0 : 1;

    const int slowCalls = RunSlowCallsWay(argv[0], words);
    if (slowCalls != 0 && slowCalls != 1)
        std::cout << "| the way with 1 ms calls failed (see its message above) |\n";
    std::cout << "\nload beside the loaded ways: " << std::max(1U, std::thread::hardware_concurrency())
              << " busy threads, one per processor\n"
              << "real-time ways: " << realTime << '\n'
              << "1 ms calls: " << CallLatencySetting << "=" << CallLatencyMicroseconds
              << " (the call median shows whether the simulator took it)\n"
              << "load average after (1 and 5 min): " << LoadAverage() << '\n';
    // A missed target is reported, not an error of the program: timings depend on the machine.
    std::cout << (allHold && slowCalls == 0 ? "All targets hold.\n" : "Some targets do not hold.\n");
    return 0;
}
