// CLumvex: the eight digital output lines of port 1 of an NI USB-6501, presented to the
// host as a shutter. Opening drives the stored pattern, closing drives every line low.
#ifndef VELT_LUMVEX_H
#define VELT_LUMVEX_H

#include "daqmx_api.h"
#include "shutter_base.h"

#include <array>
#include <cstdint>
#include <memory>

class CLumvex : public CShutterBase<CLumvex> {
public:
    static constexpr int LineCount = 8;
    using LinePattern = std::array<DAQmxUInt8, LineCount>;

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
    int CreatePropertyOnce(const char* name, const char* initialValue, Velt::PropertyType type, bool readOnly,
                           std::unique_ptr<Velt::ActionFunctor> binding);

    // The DAQmx channel (daqmx_channel.cpp): one task, one channel over the eight lines.
    DAQmxInt32 OpenChannel();
    DAQmxInt32 WriteLines(const DAQmxUInt8* levels);
    DAQmxInt32 ReportDaqError(DAQmxInt32 status);
    void ReleaseTask();
    // What a host learns of a line write: a driver error fails the request, so that a
    // shutter that did not open never looks as if it had; a warning does not.
    static int WriteResult(DAQmxInt32 status);

    LinePattern linePattern{};
    std::int32_t lastValue = 0;
    bool initialized = false;
    bool closed = true;
    DAQmxTaskHandle task = nullptr;
};

#endif // VELT_LUMVEX_H
