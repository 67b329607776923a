// CLumvex: its properties and handlers, and the shutter operations of the host interface.
#include "lumvex.h"

#include "device_names.h"
#include "velt_action.h"

CLumvex::CLumvex()
{
    usesDelay = true;
}

// Neither closes the shutter nor releases the task: that is Shutdown's work.
CLumvex::~CLumvex() = default;

int CLumvex::Initialize()
{
    if (channel.HoldsTask())
        return Velt::DeviceOk;
    // A new channel starts from an empty pattern, even when it cannot be opened.
    linePattern.fill(0);
    if (channel.Open() != 0)
        return Velt::DeviceError;
    lastValue = 0;
    int result = CreateProperties();
    if (result == Velt::DeviceOk)
        result = properties.RefreshAll();
    // Holding a task means initialized: give it back, and keep the properties made so far
    // for the next Initialize to complete.
    if (result != Velt::DeviceOk)
        channel.Release();
    return result;
}

int CLumvex::CreateProperties()
{
    using Action = Velt::Action<CLumvex>;
    using ActionEx = Velt::ActionEx<CLumvex>;

    int result = CreatePropertyOnce("Name", LumvexDeviceName, Velt::StringType, true, nullptr);
    if (result != Velt::DeviceOk)
        return result;
    result = CreatePropertyOnce("Description", LumvexPropertyDescription, Velt::StringType, true, nullptr);
    if (result != Velt::DeviceOk)
        return result;

    result = CreatePropertyOnce("Shutter", "0", Velt::IntegerType, false,
                                std::make_unique<Action>(this, &CLumvex::OnShutter));
    if (result != Velt::DeviceOk)
        return result;
    properties.AddAllowedValue("Shutter", "0");
    properties.AddAllowedValue("Shutter", "1");

    char lineName[] = "Direct Digital Out 0";
    static_assert(sizeof lineName == sizeof "Direct Digital Out " + 1, "one digit after the prefix");
    for (std::int32_t line = 0; line < LineCount; ++line) {
        lineName[sizeof lineName - 2] = static_cast<char>('0' + line);
        result = CreatePropertyOnce(lineName, "0", Velt::IntegerType, false,
                                    std::make_unique<ActionEx>(this, &CLumvex::OnLine, line));
        if (result != Velt::DeviceOk)
            return result;
        properties.AddAllowedValue(lineName, "0");
        properties.AddAllowedValue(lineName, "1");
    }

    return CreatePropertyOnce("Value", "0", Velt::IntegerType, false,
                              std::make_unique<Action>(this, &CLumvex::OnValue));
}

int CLumvex::CreatePropertyOnce(const char* name, const char* initialValue, Velt::PropertyType type, bool readOnly,
                                std::unique_ptr<Velt::ActionFunctor> binding)
{
    // After Shutdown the properties are still there, bound to this object: keep them.
    if (properties.Find(name) != nullptr)
        return Velt::DeviceOk;
    const int result = properties.CreateProperty(name, initialValue, type, readOnly, binding.get(), false);
    // The property owns the binding only when it was created.
    if (result == Velt::DeviceOk)
        binding.release();
    return result;
}

int CLumvex::Shutdown()
{
    if (!channel.HoldsTask()) {
        // Without a task the lines cannot be driven low: an open shutter may still drive them.
        const bool wasOpen = !closed;
        closed = true;
        return wasOpen ? Velt::DeviceError : Velt::DeviceOk;
    }
    // A failed closing write may leave the lines driven: the host must hear of it.
    const int result = SetOpen(false);
    channel.Release();
    return result;
}

bool CLumvex::GetName(char* name)
{
    return CopyToHostBuffer(name, LumvexDeviceName);
}

bool CLumvex::IsBusy()
{
    return false;
}

int CLumvex::SetOpen(bool open)
{
    // The flag follows the request even when the write fails.
    if (open) {
        closed = false;
        return WriteLines(linePattern);
    }
    const int result = WriteLines(LinePattern{});
    closed = true;
    return result;
}

int CLumvex::GetOpen(bool& open)
{
    open = !closed;
    return Velt::DeviceOk;
}

int CLumvex::Pulse()
{
    return Velt::UnsupportedCommand;
}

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
            return WriteLines(linePattern);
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
            return WriteLines(linePattern);
    }
    return Velt::DeviceOk;
}

int CLumvex::WriteLines(const LinePattern& levels)
{
    return channel.Write(levels) < 0 ? Velt::DeviceError : Velt::DeviceOk;
}
