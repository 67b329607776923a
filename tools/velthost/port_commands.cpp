#include "port_commands.h"

#include "hints.h"
#include "host_text.h"
#include "input.h"
#include "drive_warning.h"
#include "port_input.h"
#include "usb6501.h"
#include "signals.h"
#include "wiring_verdicts.h"

#include <array>
#include <iterator>

namespace {

// The port named in the command, or nothing after telling the user which ports there are.
std::optional<int> PortArgument(const Words& words, std::size_t index, int fallback, CommandResult& result)
{
    if (words.size() <= index)
        return fallback;
    const std::optional<int> port = ParsePortName(words[index]);
    if (!port)
        Fail(result, Echo(words) + ": '" + Printable(words[index]) + "' is no port of " + DaqmxDeviceName +
                         ": port0, port1 or port2");
    return port;
}

// Tells the user why a read failed, with what to do about lines another task holds.
void FailRead(CommandResult& result, const Words& words, int port, const PortRead& read)
{
    Fail(result, Echo(words) + ": reading " + PortName(port) + ": " + read.failure);
    if (read.status != 0)
        result.driverStatus = read.status;
    if (read.status == ResourceReservedStatus)
        Hint(result, ReservedPortHint(port));
}

} // namespace

void ReadPort(DeviceSession& session, const Words& words, CommandResult& result)
{
    const std::optional<int> port = PortArgument(words, 1 + OptionWordCount(words), 0, result);
    if (!port)
        return;
    // An input task makes the lines inputs: the port the device drives would rise to its
    // pull-ups, and a shutter that opens on high would open.
    const bool release = HasOption(words, "--release");
    if (*port == ModuleOutputPort && !release) {
        Fail(result, Echo(words) + ": port1 is the port " + session.Name() +
                         " drives; reading it makes its lines inputs, which lets them rise to high on their "
                         "pull-ups; nothing was read");
        Hint(result, "read port0 through a loopback (P1.n wired to P0.n) to see what port1 drives; read --release "
                     "port1 reads port1 itself and leaves its lines released until the next write");
        return;
    }
    const PortRead read = ReadDaqmxPort(*port);
    if (!read.ok) {
        FailRead(result, words, *port, read);
        return;
    }
    if (*port == ModuleOutputPort)
        session.LinesReleased(Echo(words));
    result.shape = ResultShape::Port;
    result.port = PortLevels{PortName(*port), read.levels};
}

namespace {

// "Value" and each line's property as a host left them, to be written back once the check is
// done. The lines are kept apart from "Value": a line written after "Value" may differ from its bit.
struct SavedPattern {
    std::string value;
    std::array<std::string, PortLineCount> lines;
};

std::string LineProperty(int line) { return "Direct Digital Out " + std::to_string(line); }

bool SavePattern(DeviceSession& session, const Words& words, CommandResult& result, SavedPattern& saved)
{
    Velt::Device& device = session.Device();
    HostText text;
    if (!Check(session, words, result, device.ReadProperty("Value", text.data())))
        return false;
    saved.value = text.str();
    for (int line = 0; line < PortLineCount; ++line) {
        HostText level;
        if (!Check(session, words, result, device.ReadProperty(LineProperty(line).c_str(), level.data())))
            return false;
        saved.lines[static_cast<std::size_t>(line)] = level.str();
    }
    return true;
}

// While the shutter is closed these writes only change the stored pattern: nothing is driven.
void RestorePattern(DeviceSession& session, const Words& words, CommandResult& result, const SavedPattern& saved)
{
    Velt::Device& device = session.Device();
    if (!Check(session, words, result, device.WriteProperty("Value", saved.value.c_str())))
        return;
    for (int line = 0; line < PortLineCount; ++line) {
        const std::string& level = saved.lines[static_cast<std::size_t>(line)];
        if (!Check(session, words, result, device.WriteProperty(LineProperty(line).c_str(), level.c_str())))
            return;
    }
}

// Drives each pattern as a host would, through "Value" on an open shutter, and reads the input
// port after each. False, after saying why, when a write or read failed or a signal came.
bool DrivePatterns(DeviceSession& session, const Words& words, Velt::Shutter& shutter, int input, WiringReport& report,
                   CommandResult& result)
{
    bool opened = false;
    for (const std::uint8_t pattern : WiringPatterns()) {
        if (Interrupted()) {
            Fail(result, Echo(words) + ": interrupted by signal " + std::to_string(EndingSignal()));
            return false;
        }
        if (!Check(session, words, result, session.Device().WriteProperty("Value", std::to_string(pattern).c_str())))
            return false;
        if (!opened) {
            if (!Check(session, words, result, shutter.SetOpen(true)))
                return false;
            opened = true;
        }
        const PortRead read = ReadDaqmxPort(input);
        if (!read.ok) {
            FailRead(result, words, input, read);
            return false;
        }
        report.samples.emplace_back(pattern, read.levels);
    }
    return true;
}

void Judge(const Words& words, int input, WiringReport& report, CommandResult& result)
{
    std::vector<WiringSample> samples;
    for (const auto& [driven, read] : report.samples)
        samples.push_back(WiringSample{driven, read});
    const std::vector<WireFinding> findings = JudgeWiring(samples);
    int bad = 0;
    for (const WireFinding& finding : findings) {
        report.rows.push_back(WiringRow{finding.line, VerdictName(finding.verdict), finding.with, FindingText(finding),
                                        FindingAdvice(finding, input), finding.followedBy});
        bad += finding.verdict == WireVerdict::Ok ? 0 : 1;
    }
    report.outcome = JudgeOutcome(findings);
    result.shape = ResultShape::Wiring;
    result.wiring = report;
    switch (report.outcome) {
    case WiringOutcome::AllOk:
        break;
    case WiringOutcome::Faults:
        Fail(result,
             Echo(words) + ": " + std::to_string(bad) + " of " + std::to_string(PortLineCount) + " lines not ok");
        break;
    case WiringOutcome::NoLoopback:
        Fail(result, Echo(words) + ": no loopback: no line of " + report.input + " follows " + report.output);
        Hint(result, NoLoopbackHint(input));
        break;
    }
}

} // namespace

void RunWiringCheck(DeviceSession& session, const Words& words, int input, CommandResult& result)
{
    if (input == ModuleOutputPort) {
        Fail(result, Echo(words) + ": port1 is the port the check drives; name the port it is wired to");
        return;
    }
    Velt::Shutter* shutter = RequireInitializedShutter(
        session, words, result, session.Name() + " must be initialized, with its shutter closed");
    if (shutter == nullptr)
        return;
    bool open = false;
    if (!Check(session, words, result, shutter->GetOpen(open)))
        return;
    if (open) {
        Fail(result, Echo(words) + ": the shutter of " + session.Name() + " is open");
        Hint(result, CloseBeforeCheckHint());
        return;
    }
    SavedPattern saved;
    if (!SavePattern(session, words, result, saved))
        return;
    if (!session.PatternsAgreed()) {
        if (!AgreeToTogglingLines(words[0])) {
            Fail(result, Echo(words) + ": not confirmed; nothing was driven");
            return;
        }
        session.SetPatternsAgreed();
    }

    WiringReport report{PortName(ModuleOutputPort), PortName(input), {}, {}, WiringOutcome::Faults};
    const bool driven = DrivePatterns(session, words, *shutter, input, report, result);
    // However the patterns went, closing writes every line low, and the pattern goes back.
    const int closed = shutter->SetOpen(false);
    session.SetLastRequestFailed(closed != Velt::DeviceOk);
    session.RecordDrivingWrite(Echo(words), closed, true);
    Check(session, words, result, closed);
    RestorePattern(session, words, result, saved);
    if (driven && result.ok)
        Judge(words, input, report, result);
}

namespace {

void CheckWiring(DeviceSession& session, const Words& words, CommandResult& result)
{
    const std::optional<int> input = PortArgument(words, 1, 0, result);
    if (input)
        RunWiringCheck(session, words, *input, result);
}

// clang-format off
constexpr Command Commands[] = {
    {"read", "[--release] PORT", 1, 1, "read the eight lines of a port of Dev1 (port0, port1 or port2) through a "
     "task of its own; port1, the port the device drives, only with --release: reading releases its lines to their "
     "pull-ups (high)", "read port0", ReadPort},
    {"check-wiring", "[PORT]", 0, 1, "with port1 wired line for line to PORT (port0 by default), drive patterns "
     "and give each line a verdict", "check-wiring port0", CheckWiring},
};
// clang-format on

} // namespace

const CommandGroup PortCommands{Commands, std::size(Commands)};
