// Writes the line levels as a value change dump (IEEE 1364 VCD) that waveform viewers such
// as GTKWave open: one wire per line, one scope per device, times in microseconds.
#ifndef NICAIU_VCD_WRITER_H
#define NICAIU_VCD_WRITER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace nicaiu {

class VcdWriter {
public:
    VcdWriter() = default;
    ~VcdWriter() { Close(0); }
    VcdWriter(const VcdWriter&) = delete;
    VcdWriter& operator=(const VcdWriter&) = delete;

    // Writes the header and the initial levels (24 per device) at time 0. On failure returns
    // false with the reason in error. Any later failure to write closes the file after one
    // message on standard error: the waveform ends there.
    bool Open(const std::string& path, const std::vector<std::string>& devices, const std::vector<std::uint8_t>& levels,
              std::string& error);
    bool IsOpen() const { return file != nullptr; }

    // Writes the lines whose level differs from the last written one, under a time stamp of
    // timeUs or, when that is not later than the previous stamp, one microsecond after it:
    // every change stays visible and stamps strictly increase. Flushed at once, so the file
    // is complete however the process ends. Levels are line states (device_model.h): low 0,
    // high 1, a line that nothing drives z (high impedance: its pull-up holds it high), a line
    // of an unplugged device x (unknown).
    void Record(std::uint64_t timeUs, const std::vector<std::uint8_t>& levels);

    // A last time stamp, so viewers show how long the final levels lasted, then closes.
    void Close(std::uint64_t timeUs);

private:
    // Writes and flushes text, or stops writing on the first failure.
    void Put(const std::string& text);
    void StopAfterFailure(int error);

    std::string filePath;
    std::FILE* file = nullptr;
    std::vector<std::string> identifiers;
    std::vector<std::uint8_t> written;
    std::uint64_t lastTime = 0;
};

} // namespace nicaiu

#endif // NICAIU_VCD_WRITER_H
