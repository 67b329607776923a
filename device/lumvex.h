// CLumvex is the class of the HolbrinNI6501 device: port 1's eight digital output lines of an
// NI USB-6501 as a shutter. Opening drives the stored pattern, closing drives every line low.
#ifndef VELT_LUMVEX_H
#define VELT_LUMVEX_H

#include "daqmx_channel.h"
#include "shutter_base.h"

#include <cstdint>

class CLumvex : public CShutterBase<CLumvex> {
public:
    static constexpr int LineCount = DaqmxChannel::LineCount;
    using LinePattern = DaqmxChannel::Levels;

    CLumvex();
    ~CLumvex();

    int Initialize() override;
    int Shutdown() override;
    bool GetName(char* name) override;
    bool IsBusy() override;
    int SetOpen(bool open) override;
    int GetOpen(bool& open) override;
    int Pulse() override;

private:
    // Property handlers.
    int OnShutter(Velt::PropertyBase* property, Velt::ActionKind kind);
    int OnLine(Velt::PropertyBase* property, Velt::ActionKind kind, std::int32_t line);
    int OnValue(Velt::PropertyBase* property, Velt::ActionKind kind);

    // Creates the properties that do not exist yet; a second Initialize after Shutdown
    // finds them all and keeps them with their bindings.
    int CreateProperties();

    // Which write drove the lines, to name it when its failure leaves them in doubt.
    enum class Drive : std::uint8_t { Opening, Closing, Pattern };

    // Writes the levels and tells the host what became of it: a driver error fails the
    // request, so that a shutter that did not open never looks as if it had; a warning
    // does not.
    int WriteLines(const LinePattern& levels, Drive drive);

    LinePattern linePattern{};
    std::int32_t lastValue = 0;
    bool closed = true;
    // A write made with a task that failed with a driver error may have left the lines as
    // they were, high among them, until a write made with a task is taken by the driver (a
    // warning too: the write was made). Writes without a task and Initialize change nothing.
    // Numbers, not words, so that keeping it costs nothing on the write path.
    struct LinesInDoubt {
        bool pending = false;
        Drive drive = Drive::Closing;
        DAQmxInt32 status = 0;
    };
    LinesInDoubt linesInDoubt;
    // The device is initialized while it holds a task: a driver status that ends the task
    // leaves it uninitialized, and the next Initialize opens a new one.
    DaqmxChannel channel;
};

#endif // VELT_LUMVEX_H
