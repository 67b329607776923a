// CLumvex: its properties and handlers, and the shutter operations of the host interface.
#include "lumvex.h"

#include "device_names.h"
#include "property_definitions.h"

#include <iterator>

namespace {

// How a reason names each kind of write, in the order of CLumvex::Drive.
constexpr const char* DriveNames[] = {"opening write", "closing write", "write of the pattern"};

} // namespace

CLumvex::CLumvex() { usesDelay = true; }

// Neither closes the shutter nor releases the task: that is Shutdown's work.
CLumvex::~CLumvex() = default;

int CLumvex::Initialize()
{
    if (channel.HoldsTask())
        return Velt::DeviceOk;
    // Seeking a new channel clears the pattern, even when no channel can be opened; "Value",
    // the last number written, starts over only once a channel is open.
    linePattern.fill(0);
    // Without the driver library (or with one that lacks a function) no driver call is made.
    const DaqmxFunctions* driver = LoadDaqmxDriver(errorReason);
    if (driver == nullptr)
        return Velt::DeviceError;
    if (channel.Open(*driver, errorReason) != 0)
        return Velt::DeviceError;
    lastValue = 0;
    const int result = GuardDeviceCall([this] {
        const int created = CreateProperties();
        return created != Velt::DeviceOk ? created : properties.RefreshAll();
    });
    // Holding a task means initialized: give it back, and keep the properties made so far
    // (as after Shutdown) for the next Initialize to complete.
    if (result != Velt::DeviceOk)
        channel.Release(DaqmxChannel::ReleaseCause::FailedInitialize);
    return result;
}

int CLumvex::CreateProperties()
{
    using Velt::IntegerType;
    using Velt::StringType;
    // What a host finds after Initialize. Rows whose property exists already (a second
    // Initialize) are kept as they are, with their bindings and values.
    // clang-format off
    static constexpr Velt::PropertyDefinition<CLumvex> Definitions[] = {
        // name                   type         read-only  initial                    allowed     handler
        {"Name",                  StringType,  true,      LumvexDeviceName},
        {"Description",           StringType,  true,      LumvexPropertyDescription},
        {"Shutter",               IntegerType, false,     "0",                       {"0", "1"}, &CLumvex::OnShutter},
        {"Direct Digital Out 0",  IntegerType, false,     "0",                       {"0", "1"}, {&CLumvex::OnLine, 0}},
        {"Direct Digital Out 1",  IntegerType, false,     "0",                       {"0", "1"}, {&CLumvex::OnLine, 1}},
        {"Direct Digital Out 2",  IntegerType, false,     "0",                       {"0", "1"}, {&CLumvex::OnLine, 2}},
        {"Direct Digital Out 3",  IntegerType, false,     "0",                       {"0", "1"}, {&CLumvex::OnLine, 3}},
        {"Direct Digital Out 4",  IntegerType, false,     "0",                       {"0", "1"}, {&CLumvex::OnLine, 4}},
        {"Direct Digital Out 5",  IntegerType, false,     "0",                       {"0", "1"}, {&CLumvex::OnLine, 5}},
        {"Direct Digital Out 6",  IntegerType, false,     "0",                       {"0", "1"}, {&CLumvex::OnLine, 6}},
        {"Direct Digital Out 7",  IntegerType, false,     "0",                       {"0", "1"}, {&CLumvex::OnLine, 7}},
        {"Value",                 IntegerType, false,     "0",                       {},         &CLumvex::OnValue},
    };
    // clang-format on
    static_assert(std::size(Definitions) == 2 + 1 + LineCount + 1, "name, description, shutter, lines, value");
    return Velt::CreateMissingProperties(properties, *this, Definitions);
}

int CLumvex::Shutdown()
{
    if (!channel.HoldsTask()) {
        // Without a task the lines cannot be driven low: an open shutter may still drive them.
        const bool wasOpen = !closed;
        closed = true;
        if (wasOpen) {
            errorReason.Record("Shutdown found the shutter open without an NI-DAQmx task to close it with, so the "
                               "lines may still be driven: ");
            channel.AppendWhyNoTask(errorReason);
            return Velt::DeviceError;
        }
        // Closed by request, but the write that should have driven the lines failed.
        static_assert(std::size(DriveNames) == static_cast<std::size_t>(Drive::Pattern) + 1, "one name a drive");
        if (!linesInDoubt.pending)
            return Velt::DeviceOk;
        errorReason.Record("Shutdown has no NI-DAQmx task to close the shutter with, and the lines may still be "
                           "driven: the ");
        errorReason.Append(DriveNames[static_cast<std::size_t>(linesInDoubt.drive)]).Append(" failed with ");
        DaqmxChannel::AppendWriteStatus(errorReason, linesInDoubt.status);
        errorReason.Append("; Initialize, then close");
        return Velt::DeviceError;
    }
    // A failed closing write may leave the lines driven: the host must hear of it.
    const int result = SetOpen(false);
    if (result != Velt::DeviceOk)
        errorReason.Prepend("Shutdown could not close the shutter, the lines may still be driven: ");
    channel.Release(DaqmxChannel::ReleaseCause::Shutdown);
    return result;
}

bool CLumvex::GetName(char* name) { return CopyToHostBuffer(name, LumvexDeviceName); }

bool CLumvex::IsBusy() { return false; }

int CLumvex::SetOpen(bool open)
{
    // The flag follows the request even when the write fails.
    if (open) {
        closed = false;
        return WriteLines(linePattern, Drive::Opening);
    }
    const int result = WriteLines(LinePattern{}, Drive::Closing);
    closed = true;
    return result;
}

int CLumvex::GetOpen(bool& open)
{
    open = !closed;
    return Velt::DeviceOk;
}

int CLumvex::Pulse() { return Velt::UnsupportedCommand; }

int CLumvex::OnShutter(Velt::PropertyBase* property, Velt::ActionKind kind)
{
    if (kind == Velt::ReadRequested) {
        property->SetLong(closed ? 1 : 0);
    } else if (kind == Velt::WriteApplied) {
        std::int32_t value = 0;
        property->GetLong(value);
        // "Shutter" reads 1 while closed: the opposite sense of GetOpen.
        return SetOpen(value == 0);
    }
    return Velt::DeviceOk;
}

int CLumvex::OnLine(Velt::PropertyBase* property, Velt::ActionKind kind, std::int32_t line)
{
    if (line < 0 || line >= LineCount)
        return Velt::DeviceOk;
    if (kind == Velt::ReadRequested) {
        property->SetLong(linePattern[static_cast<std::size_t>(line)] != 0 ? 1 : 0);
    } else if (kind == Velt::WriteApplied) {
        std::int32_t value = 0;
        property->GetLong(value);
        linePattern[static_cast<std::size_t>(line)] = value != 0 ? 1 : 0;
        if (!closed)
            return WriteLines(linePattern, Drive::Pattern);
    }
    return Velt::DeviceOk;
}

int CLumvex::OnValue(Velt::PropertyBase* property, Velt::ActionKind kind)
{
    if (kind == Velt::ReadRequested) {
        property->SetLong(lastValue);
    } else if (kind == Velt::WriteApplied) {
        std::int32_t value = 0;
        property->GetLong(value);
        lastValue = value;
        // Bit n drives line n; bits 8 and above do not reach the lines.
        const auto bits = static_cast<std::uint32_t>(value);
        for (std::size_t line = 0; line < LineCount; ++line)
            linePattern[line] = static_cast<DAQmxUInt8>((bits >> line) & 1u);
        if (!closed)
            return WriteLines(linePattern, Drive::Pattern);
    }
    return Velt::DeviceOk;
}

int CLumvex::WriteLines(const LinePattern& levels, Drive drive)
{
    const bool withTask = channel.HoldsTask();
    const DAQmxInt32 status = channel.Write(levels, errorReason);
    if (withTask)
        linesInDoubt = LinesInDoubt{status < 0, drive, status};
    return status < 0 ? Velt::DeviceError : Velt::DeviceOk;
}
