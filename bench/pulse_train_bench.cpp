// velthost's pulse trains against the simulated driver, through the loaded module: for each
// train of 1,000 pulses, whether every pulse starts within 1 ms of k x period after the
// first (no drift) and whether the median width lies within 0.1 ms of the plan.
#include "host_device.h"
#include "output.h"
#include "pulse_train.h"

#include <cmath>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double MaxStartErrorMs = 1.0;
constexpr double MaxMedianWidthErrorMs = 0.1;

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

// The plans from MS COUNT PERIOD_MS triples on the command line, or the usual three.
bool PlansFrom(int argc, char** argv, std::vector<PulsePlan>& plans)
{
    if (argc == 1) {
        plans = {{0.5, 1000, 2}, {1, 1000, 5}, {5, 1000, 10}};
        return true;
    }
    if ((argc - 1) % 3 != 0)
        return false;
    for (int i = 1; i < argc; i += 3) {
        const PulsePlanWords parsed = ParsePulsePlan({argv[i], argv[i + 1], argv[i + 2]});
        if (!parsed.problem.empty()) {
            std::cerr << "velt_pulse_bench: " << argv[i] << " " << argv[i + 1] << " " << argv[i + 2] << ": "
                      << parsed.problem << '\n';
            return false;
        }
        plans.push_back(parsed.plan);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<PulsePlan> plans;
    if (!PlansFrom(argc, argv, plans)) {
        std::cerr << "usage: velt_pulse_bench [MS COUNT PERIOD_MS]...\n";
        return 2;
    }
    std::cout << "load average before (1 and 5 min): " << LoadAverage() << "\n\n";
    std::cout << "| train | width min / median / max (ms) | period min / median / max (ms) | worst start error (ms) "
                 "| starts within 1 ms | median width error (ms) | targets |\n|---|---|---|---:|---:|---:|---|\n";
    bool allHold = true;
    try {
        VeltBench::PrepareSimulator();
        VeltBench::HostDevice device;
        // Every line in the pattern, so that each pulse drives all eight.
        if (device.Device().WriteProperty("Value", "255") != Velt::DeviceOk)
            throw std::runtime_error("the device refused Value 255");
        for (const PulsePlan& plan : plans) {
            const PulseTrainResult train = RunPulseTrain(device.Shutter(), plan);
            if (train.end != PulseTrainEnd::Completed || !train.widthsMs)
                throw std::runtime_error("the train did not complete");
            const double widthError = std::abs(train.widthsMs->median - plan.widthMs);
            std::size_t onTime = 0;
            for (std::size_t k = 0; k < train.pulses.size(); ++k) {
                if (std::abs(train.pulses[k].startMs - static_cast<double>(k) * plan.periodMs) <= MaxStartErrorMs)
                    ++onTime;
            }
            const bool holds = train.worstStartErrorMs <= MaxStartErrorMs && widthError <= MaxMedianWidthErrorMs;
            allHold = allHold && holds;
            std::cout << "| " << plan.count << " x " << FormatNumber(plan.widthMs) << " ms every "
                      << FormatNumber(plan.periodMs) << " ms | " << SpreadText(train.widthsMs) << " | "
                      << SpreadText(train.periodsMs) << " | " << FormatMilliseconds(train.worstStartErrorMs) << " | "
                      << FormatNumber(100.0 * static_cast<double>(onTime) / static_cast<double>(train.pulses.size()))
                      << " % | " << FormatMilliseconds(widthError) << " | " << (holds ? "hold" : "missed") << " |\n";
        }
    } catch (const std::exception& error) {
        std::cerr << "velt_pulse_bench: " << error.what() << '\n';
        return 2;
    }
    std::cout << "\nload average after (1 and 5 min): " << LoadAverage() << '\n';
    // A missed target is reported, not an error of the program: timings depend on the machine.
    std::cout << (allHold ? "All targets hold.\n" : "Some targets do not hold.\n");
    return 0;
}
