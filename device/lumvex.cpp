// CLumvex: its properties and handlers, and the shutter operations of the host interface.
#include "lumvex.h"

#include "device_names.h"
#include "velt_action.h"

namespace {

constexpr const char* PropertyDescription = "Holbrin NI port driver";

} // namespace

CLumvex::CLumvex()
{
    usesDelay = true;
}

// Neither closes the shutter nor releases the task: that is Shutdown's work.
CLumvex::~CLumvex() = default;

int CLumvex::Initialize()
{
    if (initialized)
        return Velt::DeviceOk;
    if (OpenChannel() != 0)
        return Velt::DeviceError;
    const int result = GuardHostCall(Velt::DeviceError, [this] {
        const int created = CreateProperties();
        return created != Velt::DeviceOk ? created : properties.RefreshAll();
    });
    if (result != Velt::DeviceOk) {
        // The task goes; the properties made so far stay, as after Shutdown, and the next
        // Initialize completes them.
        ReleaseTask();
        return result;
    }
    initialized = true;
    return Velt::DeviceOk;
}

int CLumvex::CreateProperties()
{
    using Action = Velt::Action<CLumvex>;
    using ActionEx = Velt::ActionEx<CLumvex>;

    int result = CreatePropertyOnce("Name", LumvexDeviceName, Velt::StringType, true, nullptr);
    if (result != Velt::DeviceOk)
        return result;
    result = CreatePropertyOnce("Description", PropertyDescription, Velt::StringType, true, nullptr);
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
    SetOpen(false);
    ReleaseTask();
    initialized = false;
    return Velt::DeviceOk;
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
        return WriteResult(WriteLines(linePattern.data()));
    }
    const LinePattern allLow{};
    const int result = WriteResult(WriteLines(allLow.data()));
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
            return WriteResult(WriteLines(linePattern.data()));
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
            return WriteResult(WriteLines(linePattern.data()));
    }
    return Velt::DeviceOk;
}
