/*
 * Turns line states into VCD text and appends it to a file. Open writes the declarations and first
 * values, Record compares new states with the copy of those last written and emits the differences
 * under a time stamp, and Close adds a final stamp. The file pointer is also the on switch: before
 * Open and after a failure it is null, and Record and Close return at once. Identifiers and
 * written states are parallel lists in device, port, line order, which the caller's levels must
 * follow.
 */
#include "vcd_writer.h"

#include "ascii_text.h"
#include "device_model.h"
#include "notice.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace nicaiu {
namespace {

// Identifiers of letters only: any printable character is allowed, but '$' and '#' confuse
// some readers.
std::string IdentifierFor(std::size_t index)
{
    // Digits in base 52, lowest first: 0 gives a, 51 gives Z, 52 gives ab. The last letter of a
    // longer name is never a, so no two indexes share a name.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr std::size_t kAlphabet = sizeof letters - 1;
    std::string id;
    do {
        id += letters[index % kAlphabet];
        index /= kAlphabet;
    } while (index != 0);
    return id;
}

std::string UtcNow()
{
    const std::time_t now = std::time(nullptr);
    const std::tm* utc = std::gmtime(&now); // only while loading, before any other thread calls in
    char text[32];
    if (utc == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", utc) == 0)
        return "unknown";
    return text;
}

// Why the last write failed, for a message.
std::string Reason(int error) { return error != 0 ? std::strerror(error) : "write failed"; }

void AppendChange(std::string& out, std::uint8_t level, const std::string& identifier)
{
    out += level == kLevelLow ? '0' : level == kLevelHigh ? '1' : level == kLevelPulledUp ? 'z' : 'x';
    out += identifier;
    out += '\n';
}

} // namespace

bool VcdWriter::Open(const std::string& path, const std::vector<std::string>& devices,
                     const std::vector<std::uint8_t>& levels, std::string& error)
{
    filePath = path;
    // Binary mode keeps each newline a single byte on Windows too; an existing file is emptied.
    file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot open ";
        AppendQuoted(error, path);
        error += " for writing";
        return false;
    }

    std::string header = "$date\n\t" + UtcNow() + "\n$end\n";
    header += "$version\n\tnicaiu simulated NI-DAQmx driver\n$end\n";
    header += "$timescale 1 us $end\n";
    identifiers.clear();
    for (const auto& device : devices) {
        header += "$scope module " + device + " $end\n";
        for (int port = 0; port < kPortsPerDevice; ++port) {
            for (int line = 0; line < kLinesPerPort; ++line) {
                identifiers.push_back(IdentifierFor(identifiers.size()));
                header += "$var wire 1 " + identifiers.back() + " port";
                AppendNumber(header, port);
                header += "_line";
                AppendNumber(header, line);
                header += " $end\n";
            }
        }
        header += "$upscope $end\n";
    }
    header += "$enddefinitions $end\n#0\n$dumpvars\n";
    // The baseline Record compares with. The loop below indexes it by identifier, so levels needs
    // an entry for every declared line.
    written = levels;
    for (std::size_t i = 0; i < identifiers.size(); ++i)
        AppendChange(header, written[i], identifiers[i]);
    header += "$end\n";
    lastTime = 0;

    // fwrite may fail without setting errno; the zero then makes Reason say only that the write
    // failed.
    errno = 0;
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size() || std::fflush(file) != 0) {
        // Saved first, because fclose may overwrite errno.
        const int writeError = errno;
        // The write has failed already: that is the error to report.
        static_cast<void>(std::fclose(file));
        file = nullptr;
        error = "cannot write to ";
        AppendQuoted(error, path);
        error += " (" + Reason(writeError) + ")";
        return false;
    }
    return true;
}

void VcdWriter::Put(const std::string& text)
{
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0)
        return;
    StopAfterFailure(errno);
}

// Close comes here with file already null, since a stream must not be closed twice even when
// fclose failed.
void VcdWriter::StopAfterFailure(int error)
{
    // The write has failed already: that is the error to report.
    if (file)
        static_cast<void>(std::fclose(file));
    file = nullptr;
    // One line, then silence: the driver calls go on, the waveform simply ends here.
    std::string message = "NICAIU_SIM_VCD cut short: cannot write to ";
    AppendQuoted(message, filePath);
    message += " (" + Reason(error) + "); the waveform ends here";
    PrintNotice(message);
}

void VcdWriter::Record(std::uint64_t timeUs, const std::vector<std::uint8_t>& levels)
{
    if (!file)
        return;
    std::string changes;
    for (std::size_t i = 0; i < written.size() && i < levels.size(); ++i) {
        if (written[i] != levels[i]) {
            written[i] = levels[i];
            AppendChange(changes, written[i], identifiers[i]);
        }
    }
    if (changes.empty())
        return;
    // With the last stamp at 100, a change at 100 or earlier gets 101, and one at 150 gets 150.
    lastTime = timeUs > lastTime ? timeUs : lastTime + 1;
    std::string step = "#";
    AppendUnsigned(step, lastTime);
    step += '\n';
    step += changes;
    Put(step);
}

void VcdWriter::Close(std::uint64_t timeUs)
{
    if (!file)
        return;
    // The destructor passes 0, which is never later than the last stamp, so it closes without
    // adding one.
    if (timeUs > lastTime) {
        std::string stamp = "#";
        AppendUnsigned(stamp, timeUs);
        stamp += '\n';
        Put(stamp);
        if (!file)
            return;
    }
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!closed)
        StopAfterFailure(errno);
}

} // namespace nicaiu
