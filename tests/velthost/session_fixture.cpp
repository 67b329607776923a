/*
 * Prepares what a velthost run inherits through environment variables, starts the run, and turns
 * what it leaves behind into values a test can compare. Settings must be in place before the
 * process starts. The VCD helpers share one path, from reading the file to building a timeline,
 * but differ on failure: one fails the test, the other just answers false so that it can be
 * polled.
 */
#include "session_fixture.h"

#include "timeline.h"
#include "vcd_reader.h"

#include <cstdio>
#include <fstream>

void VelthostSession::SetUp()
{
    logPath = TestFilePath("log");
    WriteTextFile(logPath, "");
    SetEnvironment("FAKE_DEVICE_LOG", logPath);
}

// A test may have set this variable; clearing it keeps the next one from inheriting the failure.
void VelthostSession::TearDown() { SetEnvironment("FAKE_DEVICE_FAIL_SHUTDOWN", ""); }

VelthostRun VelthostSession::Run(const char* device, Lines commands, const std::string& input, Lines options)
{
    options.push_back(FAKE_MODULE_PATH);
    options.push_back(device);
    // Options end up first, then module and device, then commands: {"--json"} and {"init"} give
    // --json, module, device, init.
    commands.insert(commands.begin(), options.begin(), options.end());
    return RunVelthost(commands, input);
}

Lines Port1HighLinesOverTime(const std::string& vcdPath)
{
    std::ifstream in(vcdPath, std::ios::binary);
    VcdFile file;
    Timeline timeline;
    std::string error;
    if (!ReadVcd(in, file, error) || !BuildTimeline(file, TimelineSelection{}, timeline, error)) {
        ADD_FAILURE() << vcdPath << ": " << error;
        return {};
    }
    const auto highAt = [&](std::uint64_t time) {
        std::string lines;
        for (std::size_t line = 0; line < timeline.rows.size(); ++line) {
            const char level = LevelAt(timeline.rows[line], time);
            if (level == '1' || level == 'x' || level == 'z')
                lines += (lines.empty() ? "" : " ") + (level == '1' ? std::string() : std::string(1, level)) +
                         std::to_string(line);
        }
        return lines;
    };
    Lines states{highAt(timeline.start)};
    for (const TimelineChange& change : timeline.changes)
        states.push_back(highAt(change.time));
    return states;
}

void ApplySimulatorSettings(const SimulatorSettings& settings)
{
    // A file left from an earlier run could pass for this run's output, for instance while a test
    // polls for the first change.
    if (!settings.vcdPath.empty())
        std::remove(settings.vcdPath.c_str());
    SetEnvironment("NICAIU_SIM_VCD", settings.vcdPath);
    SetEnvironment("NICAIU_SIM_FAULTS", settings.faults);
    SetEnvironment("NICAIU_SIM_DEVICES", settings.devices);
}

std::vector<nlohmann::json> JsonLines(const std::string& out)
{
    std::vector<nlohmann::json> objects;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        objects.push_back(nlohmann::json::parse(out.substr(start, end - start))); // throws on anything else
        // Without a final newline, end is npos: substr stops at the end of the text and the loop
        // finishes. An empty line in between does not parse, and throws.
        start = end == std::string::npos ? out.size() : end + 1;
    }
    return objects;
}

void ExpectInOrder(const std::string& output, const Lines& texts)
{
    std::size_t from = 0;
    for (const std::string& text : texts) {
        const std::size_t at = output.find(text, from);
        EXPECT_NE(at, std::string::npos) << "missing or out of order: " << text << "\nin:\n" << output;
        // The search resumes behind the match, so texts cannot overlap. After a miss it stays put,
        // and the remaining texts are still checked.
        from = at == std::string::npos ? from : at + text.size();
    }
}

// A half-written file may not read yet, which counts as no change so far.
bool Port1HasChanged(const std::string& vcdPath)
{
    std::ifstream in(vcdPath, std::ios::binary);
    VcdFile file;
    Timeline timeline;
    std::string error;
    return ReadVcd(in, file, error) && BuildTimeline(file, TimelineSelection{}, timeline, error) &&
           !timeline.changes.empty();
}
