// A host as Windows hosts are built: compiled for the Microsoft C++ ABI (clang for
// x86_64-pc-windows-msvc, linked by lld-link), with no C runtime and no Windows headers. It
// loads the module given on its command line, calls every operation of the device interface
// through the table a Microsoft compiler lays out, and prints one line per operation. With
// --without-driver it checks what a host sees where no nicaiu.dll can be found.
// Exit code 0 when every check holds, 1 otherwise, 2 when the module cannot be used.
#include "velt_device.h"

// ---- The little of Windows this host needs, declared here instead of taken from a header.

extern "C" {
using Handle = void*;
// K32GetProcessMemoryInfo writes into this layout, so the order and widths of the fields are
// fixed. Two 4-byte counts and eight 8-byte sizes make 72 bytes with no padding.
struct ProcessMemoryCounters {
    unsigned long cb;
    unsigned long pageFaultCount;
    unsigned long long peakWorkingSetSize;
    unsigned long long workingSetSize;
    unsigned long long quotaPeakPagedPoolUsage;
    unsigned long long quotaPagedPoolUsage;
    unsigned long long quotaPeakNonPagedPoolUsage;
    unsigned long long quotaNonPagedPoolUsage;
    unsigned long long pagefileUsage;
    unsigned long long peakPagefileUsage;
};
__declspec(dllimport) Handle __stdcall LoadLibraryA(const char* path);
__declspec(dllimport) void* __stdcall GetProcAddress(Handle module, const char* name);
__declspec(dllimport) Handle __stdcall GetModuleHandleA(const char* name);
__declspec(dllimport) int __stdcall FreeLibrary(Handle module);
__declspec(dllimport) unsigned long __stdcall GetLastError();
__declspec(dllimport) char* __stdcall GetCommandLineA();
__declspec(dllimport) Handle __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(Handle file, const void* data, unsigned long size, unsigned long* written,
                                              void* overlapped);
__declspec(dllimport) Handle __stdcall GetCurrentProcess();
__declspec(dllimport) int __stdcall K32GetProcessMemoryInfo(Handle process, ProcessMemoryCounters* counters,
                                                            unsigned long size);
__declspec(noreturn) __declspec(dllimport) void __stdcall ExitProcess(unsigned code);

// The compiler refers to this symbol whenever floating point is used; the C runtime that
// would define it is not linked.
int _fltused = 0;
}

namespace {

// ---- Text output and comparison without a C runtime.

Handle standardOutput = nullptr;
// Counted up by Report over the whole run; Run and RunWithoutDriver turn it into the exit code at
// the end.
int failures = 0;

// WriteFile takes a size and knows nothing of terminators, so the length is counted first. It also
// requires somewhere to put the count written when no overlapped structure is given.
void Print(const char* text)
{
    unsigned long length = 0;
    while (text[length] != '\0')
        ++length;
    unsigned long written = 0;
    WriteFile(standardOutput, text, length, &written, nullptr);
}

// Stops at the first difference or at the end of a; the two characters reached there are equal
// only if both texts ended together. "421" against "42" stops at '1' and the terminator, so they
// differ.
bool Same(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// "result 0, text 'abc'" and the like, built into one line buffer (cut when longer).
class Line {
public:
    Line() { buffer[0] = '\0'; }

    Line& Text(const char* text)
    {
        // One byte stays reserved for the terminator, so at most 255 characters are kept and the
        // rest is dropped.
        while (*text != '\0' && used + 1 < sizeof buffer)
            buffer[used++] = *text++;
        buffer[used] = '\0';
        return *this;
    }
    Line& Number(long long value)
    {
        // The longest value has 19 digits and a sign, which with the terminator makes 21 of the 24
        // bytes. Digits come out lowest first, so they are written backwards from the end.
        char digits[24];
        int at = 23;
        digits[at] = '\0';
        const bool negative = value < 0;
        unsigned long long magnitude =
            negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        // The body runs at least once, so that 0 prints as "0" and not as an empty text.
        do {
            digits[--at] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative)
            digits[--at] = '-';
        return Text(digits + at);
    }
    // Doubles as the host sees them here are small multiples of 1/8: two decimals are exact.
    Line& Decimal(double value)
    {
        // The cast cuts towards zero, so half a hundredth is first added away from zero: 12.5
        // becomes 1250.5 and then 1250, -7.5 becomes -750.5 and then -750.
        const long long hundredths = static_cast<long long>(value * 100.0 + (value < 0 ? -0.5 : 0.5));
        // The sign is written apart from the number: -0.5 gives -50 hundredths, whose whole part
        // is 0 and would lose the minus.
        if (hundredths < 0)
            Text("-");
        const long long magnitude = hundredths < 0 ? -hundredths : hundredths;
        Number(magnitude / 100).Text(".");
        // Keeps two decimals: 5 hundredths must read ".05", not ".5".
        if (magnitude % 100 < 10)
            Text("0");
        return Number(magnitude % 100);
    }
    Line& Flag(bool value) { return Text(value ? "true" : "false"); }
    Line& Quoted(const char* text) { return Text("'").Text(text).Text("'"); }
    // Points into this object. With a temporary Line it holds until the end of the full
    // expression, long enough for the Report or Print call it is passed to, but it must not be
    // kept beyond that.
    const char* Get() const { return buffer; }

private:
    char buffer[256];
    unsigned used = 0;
};

// One line per operation: its slot in the Microsoft table, its name, and what was seen.
// Exports have no slot and show "--".
void Report(int slot, const char* operation, bool passed, const char* seen)
{
    Print(passed ? "ok   " : "FAIL ");
    // Keeps the slot column two characters wide: "--" for -1, " 7" for 7, "45" for 45.
    Print(slot < 0 ? "--" : slot < 10 ? " " : "");
    if (slot >= 0)
        Print(Line().Number(slot).Get());
    Print("  ");
    Print(operation);
    Print(": ");
    Print(seen);
    Print("\n");
    if (!passed)
        ++failures;
}

// ---- The module's exports and the simulator's control functions, found by name.

using InitializeModuleDataFn = void (*)();
using GetNumberOfDevicesFn = unsigned (*)();
using GetDeviceNameFn = bool (*)(unsigned, char*, unsigned);
using GetDeviceDescriptionFn = bool (*)(const char*, char*, unsigned);
using GetVersionFn = int (*)();
using CreateDeviceFn = Velt::Device* (*)(const char*);
using DeleteDeviceFn = void (*)(Velt::Device*);

using SimResetFn = void (*)();
using SimGetPortLevelsFn = int (*)(const char*, int, unsigned char*);
using SimLiveTaskCountFn = unsigned (*)();

// The first eight pointers come from the device module, the three Sim ones from nicaiu.dll. With
// --without-driver the Sim pointers stay null, so that path may call CheckExports but none of the
// checks that count driver tasks or read port levels.
struct Module {
    InitializeModuleDataFn InitializeModuleData;
    GetNumberOfDevicesFn GetNumberOfDevices;
    GetDeviceNameFn GetDeviceName;
    GetDeviceDescriptionFn GetDeviceDescription;
    GetVersionFn GetModuleVersion;
    GetVersionFn GetDeviceInterfaceVersion;
    CreateDeviceFn CreateDevice;
    DeleteDeviceFn DeleteDevice;
    SimResetFn SimReset;
    SimGetPortLevelsFn SimGetPortLevels;
    SimLiveTaskCountFn SimLiveTaskCount;
};

// The pointer type is deduced from the field passed in, so a field of the wrong type compiles and
// goes wrong at the call. A missing name is printed here, and the false result ends the caller's
// && chain at that name.
template <typename Function>
bool Find(Handle library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(GetProcAddress(library, name));
    if (function == nullptr) {
        Print("cannot find ");
        Print(name);
        Print("\n");
    }
    return function != nullptr;
}

// Port 1 of Dev1, line 0 first, as "10100101".
const char* Port1(const Module& module)
{
    // Static because a pointer to it is returned. The next call overwrites it, so callers compare
    // the text or copy it into a Line at once.
    static char text[9];
    unsigned char levels[8];
    // The text returned on failure matches no pattern of levels, so a failed read also fails the
    // check that compares it.
    if (module.SimGetPortLevels("Dev1", 1, levels) != 0)
        return "unreadable";
    for (int line = 0; line < 8; ++line)
        text[line] = static_cast<char>('0' + levels[line]);
    text[8] = '\0';
    return text;
}

// Measures the memory committed by the whole process, not the heap alone. Small changes from
// elsewhere show up in it, so callers should compare against a margin and not expect exact
// equality.
unsigned long long HeapInUse()
{
    ProcessMemoryCounters counters;
    counters.cb = sizeof counters;
    // The result of the call below is not looked at; this gives the field a defined value
    // beforehand.
    counters.pagefileUsage = 0;
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.pagefileUsage;
}

// Used both to ask for the device and to check what the catalogue and GetName answer.
const char* const DeviceName = "HolbrinNI6501";
// Shared by all checks as the output of the text calls. Each call may overwrite the last text, so
// compare it or copy it into a Line before the next call.
char buffer[Velt::HostStringCapacity];

// ---- The device's operations, in the order of the table.

void CheckExports(const Module& module)
{
    // Comes before the other exports are used. Both ways of running the host pass through here
    // before they create a device.
    module.InitializeModuleData();
    const unsigned count = module.GetNumberOfDevices();
    const bool named = module.GetDeviceName(0, buffer, sizeof buffer);
    Report(-1, "exports: catalogue", count == 1 && named && Same(buffer, DeviceName),
           Line().Number(count).Text(" device, ").Quoted(buffer).Get());
    const bool described = module.GetDeviceDescription(DeviceName, buffer, sizeof buffer);
    Report(-1, "exports: GetDeviceDescription", described && Same(buffer, "Holbrin NI output port"),
           Line().Quoted(buffer).Get());
    const int moduleVersion = module.GetModuleVersion();
    const int interfaceVersion = module.GetDeviceInterfaceVersion();
    Report(-1, "exports: versions", moduleVersion == 7 && interfaceVersion == 53,
           Line().Text("module ").Number(moduleVersion).Text(", interface ").Number(interfaceVersion).Get());
}

// Expects a device that was just created and leaves it initialized, which the checks up to
// CheckShutter build on.
void CheckLifecycle(Velt::Shutter& device, const Module& module)
{
    // Has to be read before Initialize: the device is expected to have no properties until then
    // and twelve afterwards.
    const unsigned before = device.GetPropertyCount();
    const int initialized = device.Initialize();
    const unsigned after = device.GetPropertyCount();
    // A result of 0 is not enough; the simulator must also count one live task, which shows that
    // the driver was really reached.
    Report(34, "Initialize", initialized == 0 && module.SimLiveTaskCount() == 1,
           Line().Text("result ").Number(initialized).Text(", driver tasks ").Number(module.SimLiveTaskCount()).Get());
    Report(1, "GetPropertyCount", before == 0 && after == 12,
           Line().Number(before).Text(" before Initialize, ").Number(after).Text(" after").Get());
}

void CheckProperties(Velt::Shutter& device)
{
    // This value stays in the device. CheckShutter later expects its low byte on the port lines,
    // so another number here needs another pattern there.
    const int written = device.WriteProperty("Value", "421");
    // Must be refused: the checks further down find two allowed values for Shutter, the second of
    // them "1".
    const int refused = device.WriteProperty("Shutter", "2");
    Report(3, "WriteProperty", written == 0 && refused == Velt::InvalidPropertyValue,
           Line().Text("Value=421 result ").Number(written).Text(", Shutter=2 result ").Number(refused).Get());
    const int read = device.ReadProperty("Value", buffer);
    Report(2, "ReadProperty", read == 0 && Same(buffer, "421"),
           Line().Text("result ").Number(read).Text(", Value ").Quoted(buffer).Get());
    const bool has = device.HasProperty("Value");
    // The same name in lower case must not be found, as property names are case-sensitive.
    const bool hasNot = device.HasProperty("value");
    Report(4, "HasProperty", has && !hasNot, Line().Text("Value ").Flag(has).Text(", value ").Flag(hasNot).Get());
    // Of the twelve properties the first (0) and last (11) are read, then index 12, one past the
    // end, which must be refused.
    const bool first = device.GetPropertyNameAt(0, buffer);
    Line seen;
    // Copied into the line now, because the next name goes into the same buffer.
    seen.Text("0 ").Quoted(buffer);
    const bool firstRight = first && Same(buffer, "Description");
    const bool last = device.GetPropertyNameAt(11, buffer);
    const bool lastRight = last && Same(buffer, "Value");
    const bool beyond = device.GetPropertyNameAt(12, buffer);
    seen.Text(", 11 ").Quoted(buffer).Text(", 12 ").Flag(beyond);
    Report(5, "GetPropertyNameAt", firstRight && lastRight && !beyond, seen.Get());

    // Here and in the queries below, the variable starts with a value other than the expected one,
    // so a call that answers 0 without writing its output fails the check.
    bool readOnly = false;
    int result = device.QueryReadOnly("Name", readOnly);
    Report(6, "QueryReadOnly", result == 0 && readOnly, Line().Text("Name ").Flag(readOnly).Get());
    bool preInit = true;
    result = device.QueryPreInit("Value", preInit);
    Report(7, "QueryPreInit", result == 0 && !preInit, Line().Text("Value ").Flag(preInit).Get());
    bool hasLimits = true;
    result = device.QueryHasLimits("Value", hasLimits);
    Report(8, "QueryHasLimits", result == 0 && !hasLimits, Line().Text("Value ").Flag(hasLimits).Get());
    double lower = 123.25;
    result = device.QueryLowerLimit("Value", lower);
    Report(9, "QueryLowerLimit", result == 0 && lower == 0.0,
           Line().Text("Value ").Decimal(lower).Text(" (was 123.25)").Get());
    // The reverse case: for an unknown property the call must report the name as invalid and leave
    // the caller's value untouched.
    double upper = -7.5;
    const int unknown = device.QueryUpperLimit("Nope", upper);
    Report(10, "QueryUpperLimit", unknown == Velt::InvalidPropertyName && upper == -7.5,
           Line().Text("Nope result ").Number(unknown).Text(", output left at ").Decimal(upper).Get());
    // Starts as a type other than the expected one, for the same reason as the flags above.
    Velt::PropertyType type = Velt::StringType;
    result = device.QueryPropertyType("Value", type);
    Report(11, "QueryPropertyType", result == 0 && type == Velt::IntegerType,
           Line().Text("Value type ").Number(type).Get());
    // Counts the values first, then reads index 1, the last of the two.
    const unsigned allowed = device.CountAllowedValues("Shutter");
    Report(12, "CountAllowedValues", allowed == 2, Line().Text("Shutter ").Number(allowed).Get());
    const bool second = device.GetAllowedValueAt("Shutter", 1, buffer);
    Report(13, "GetAllowedValueAt", second && Same(buffer, "1"), Line().Text("Shutter 1 ").Quoted(buffer).Get());
}

void CheckSequences(Velt::Shutter& device)
{
    bool sequenceable = true;
    int result = device.QuerySequenceable("Value", sequenceable);
    Report(14, "QuerySequenceable", result == 0 && !sequenceable, Line().Text("Value ").Flag(sequenceable).Get());
    // Must still be 99 afterwards: a refused query leaves the output alone.
    int maxLength = 99;
    result = device.QuerySequenceMaxLength("Value", maxLength);
    Report(15, "QuerySequenceMaxLength", result == Velt::NotSequenceable && maxLength == 99,
           Line().Text("Value result ").Number(result).Get());
    // Each refuses a property that takes no sequences, and names an unknown one as such.
    struct Refusal {
        int slot;
        const char* operation;
        // One pointer type fits the four operations that take just a property name. A call through
        // a pointer to a virtual member still goes through the object's table, so the slot is
        // exercised as in a direct call.
        int (Velt::Device::*call)(const char*);
    };
    // Slot 19 is absent because AppendToSequence takes a second argument and does not fit the
    // pointer type; the loop handles it after slot 18.
    static const Refusal refusals[] = {{16, "StartSequence", &Velt::Device::StartSequence},
                                       {17, "StopSequence", &Velt::Device::StopSequence},
                                       {18, "ClearSequence", &Velt::Device::ClearSequence},
                                       {20, "SendSequence", &Velt::Device::SendSequence}};
    for (const Refusal& refusal : refusals) {
        // The two refusals must differ: a known property answers NotSequenceable, an unknown one
        // InvalidPropertyName.
        const int known = (device.*refusal.call)("Value");
        const int missing = (device.*refusal.call)("Nope");
        Report(refusal.slot, refusal.operation, known == Velt::NotSequenceable && missing == Velt::InvalidPropertyName,
               Line().Text("Value ").Number(known).Text(", Nope ").Number(missing).Get());
        // Placed inside the loop so that the report lines stay in the order of the table, 18, 19,
        // 20.
        if (refusal.slot == 18) {
            const int appended = device.AppendToSequence("Value", "1");
            Report(19, "AppendToSequence", appended == Velt::NotSequenceable,
                   Line().Text("Value result ").Number(appended).Get());
        }
    }
    // Asks for the text of the very code that the calls above answered with.
    const bool known = device.DescribeError(Velt::NotSequenceable, buffer);
    Report(21, "DescribeError", known && Same(buffer, "This property is not sequenceable"),
           Line().Number(Velt::NotSequenceable).Text(" ").Quoted(buffer).Get());
}

void CheckStoredValues(Velt::Shutter& device)
{
    const bool busy = device.IsBusy();
    Report(22, "IsBusy", !busy, Line().Flag(busy).Get());
    device.SetDelay(12.5);
    // One value read back decides both slots, as a setter can be observed only through its getter.
    // 12.5 has an exact binary form, so comparing with == is sound.
    const double delay = device.GetDelay();
    Report(24, "SetDelay", delay == 12.5, "12.50 set");
    Report(23, "GetDelay", delay == 12.5, Line().Decimal(delay).Get());
    const bool hasDelay = device.HasDelay();
    Report(25, "HasDelay", hasDelay, Line().Flag(hasDelay).Get());
    // Serves only as an address to hand over and recognize again; the host neither reads nor
    // changes its value.
    static int hostObject = 0;
    device.SetHostHandle(&hostObject);
    const bool handleBack = device.GetHostHandle() == &hostObject;
    Report(27, "SetHostHandle", handleBack, "a host pointer set");
    Report(26, "GetHostHandle", handleBack, handleBack ? "the same pointer back" : "another pointer");

    // Pairs each setter with its getter and a value to send through both. A failed round trip is
    // reported under both slots, since it does not tell which of the two went wrong.
    struct Text {
        int setSlot;
        const char* setter;
        void (Velt::Device::*set)(const char*);
        int getSlot;
        const char* getter;
        bool (Velt::Device::*get)(char*);
        const char* value;
    };
    static const Text texts[] = {
        {28, "SetLabel", &Velt::Device::SetLabel, 29, "GetLabel", &Velt::Device::GetLabel, "Lab shutter A"},
        {30, "SetModuleName", &Velt::Device::SetModuleName, 31, "GetModuleName", &Velt::Device::GetModuleName,
         "veltmod_dal_HolbrinNI6501"},
        {32, "SetDescription", &Velt::Device::SetDescription, 33, "GetDescription", &Velt::Device::GetDescription,
         "Port 1 of the USB-6501"},
    };
    for (const Text& text : texts) {
        (device.*text.set)(text.value);
        // The getter's own answer counts as well as the text: it must report that the text fit the
        // buffer.
        const bool fit = (device.*text.get)(buffer);
        const bool same = fit && Same(buffer, text.value);
        Report(text.setSlot, text.setter, same, Line().Quoted(text.value).Get());
        Report(text.getSlot, text.getter, same, Line().Quoted(buffer).Get());
    }
}

void CheckIdentity(Velt::Shutter& device)
{
    const Velt::DeviceType type = device.GetDeviceType();
    Report(36, "GetDeviceType", type == Velt::ShutterDeviceType, Line().Number(type).Get());
    const bool fit = device.GetName(buffer);
    Report(37, "GetName", fit && Same(buffer, DeviceName), Line().Quoted(buffer).Get());
    static int callback = 0;
    device.SetHostCallback(&callback);
    // Stored and never called: what shows is that the call returns and the next slot answers.
    Report(38, "SetHostCallback", device.ProbeStatus() == -2, "stored; the device answers on");
    // Goes in step with hookNames and with the slots: index 0 is HookA in slot 39, index 5 is
    // HookF in slot 44. A reordering has to touch all three.
    static int (Velt::Device::*const hooks[])() = {&Velt::Device::HookA, &Velt::Device::HookB, &Velt::Device::HookC,
                                                   &Velt::Device::HookD, &Velt::Device::HookE, &Velt::Device::HookF};
    static const char* const hookNames[] = {"HookA", "HookB", "HookC", "HookD", "HookE", "HookF"};
    for (int hook = 0; hook < 6; ++hook) {
        const int answer = (device.*hooks[hook])();
        Report(39 + hook, hookNames[hook], answer == 0, Line().Number(answer).Get());
    }
    const int status = device.ProbeStatus();
    Report(45, "ProbeStatus", status == -2, Line().Number(status).Get());
    // As with the labels, one round trip stands for both slots, here with the setter's result code
    // included.
    const int parent = device.SetParentId("hub-7");
    const bool parentFit = device.GetParentId(buffer);
    const bool parentSame = parent == 0 && parentFit && Same(buffer, "hub-7");
    Report(46, "SetParentId", parentSame, Line().Text("'hub-7' result ").Number(parent).Get());
    Report(47, "GetParentId", parentSame, Line().Quoted(buffer).Get());
}

// Needs an initialized device whose Value is still 421, as CheckLifecycle and CheckProperties
// leave it. It ends by shutting the device down, so checks that need a running device belong
// before it.
void CheckShutter(Velt::Shutter& device, const Module& module)
{
    // Starts as true so that the expected answer, closed, has to be written by the call.
    bool openAtFirst = true;
    int result = device.GetOpen(openAtFirst);
    const bool closedAtFirst = result == 0 && !openAtFirst;
    const int opened = device.SetOpen(true);
    Line seen;
    // The levels are read and copied while the shutter is open; SetOpen(false) below changes them.
    seen.Text("open: result ").Number(opened).Text(", lines ").Text(Port1(module));
    // 421 is 0x1A5: bits 0, 2, 5 and 7 of the low byte drive lines 0, 2, 5 and 7.
    bool passed = opened == 0 && Same(Port1(module), "10100101");
    bool open = false;
    result = device.GetOpen(open);
    const bool openAfter = result == 0 && open;
    // Closing must put all eight lines at 0, whatever Value holds.
    const int closed = device.SetOpen(false);
    seen.Text("; close: result ").Number(closed).Text(", lines ").Text(Port1(module));
    passed = passed && closed == 0 && Same(Port1(module), "00000000");
    Report(48, "SetOpen", passed, seen.Get());
    bool openAtEnd = true;
    device.GetOpen(openAtEnd);
    Report(49, "GetOpen", closedAtFirst && openAfter && !openAtEnd,
           Line()
               .Text("before opening ")
               .Flag(openAtFirst)
               .Text(", open ")
               .Flag(open)
               .Text(", closed ")
               .Flag(openAtEnd)
               .Get());
    // A pulse is not offered by this device, so the right answer is the code for an unsupported
    // command.
    const int pulse = device.Pulse();
    Report(50, "Pulse", pulse == Velt::UnsupportedCommand, Line().Number(pulse).Get());
    // Mirrors the check after Initialize: the driver's one live task must be gone again.
    const int shutdown = device.Shutdown();
    Report(35, "Shutdown", shutdown == 0 && module.SimLiveTaskCount() == 0,
           Line().Text("result ").Number(shutdown).Text(", driver tasks ").Number(module.SimLiveTaskCount()).Get());
}

// Both ways of destroying a device free it: many devices in turn leave the heap as it was.
void CheckDestruction(const Module& module)
{
    // Enough rounds to make a small loss visible: spread over 2000 devices, the 1 MB limit below
    // is reached at roughly 524 bytes lost per device.
    constexpr int Rounds = 2000;
    // One device of the loop's kind first, so that the runtimes' own first allocations are made.
    module.DeleteDevice(module.CreateDevice(DeviceName));
    // Way 0 uses a delete expression, way 1 the module's export. In the Microsoft ABI, delete on a
    // virtual destructor calls the deleting destructor in the table, so the memory goes back
    // through the code of the module that allocated it.
    for (int way = 0; way < 2; ++way) {
        const unsigned long long before = HeapInUse();
        int created = 0;
        for (int round = 0; round < Rounds; ++round) {
            // A null device ends the loop early; created then falls short of Rounds and the check
            // fails.
            Velt::Device* device = module.CreateDevice(DeviceName);
            if (device == nullptr)
                break;
            ++created;
            // Run through a full start and stop, so that what Initialize allocates is part of the
            // measurement. The results are not looked at here, but no driver task may be left at
            // the end.
            device->Initialize();
            device->Shutdown();
            if (way == 0)
                delete device;
            else
                module.DeleteDevice(device);
        }
        const unsigned long long growth = HeapInUse() - before;
        // An initialized device holds about 6 KB: a leak of each would be 12 MB.
        const bool flat = created == Rounds && growth < 1024 * 1024 && module.SimLiveTaskCount() == 0;
        // The delete expression is the table's slot 0; the export has no slot.
        Report(way == 0 ? 0 : -1, way == 0 ? "~Device (delete, scalar deleting destructor)" : "exports: DeleteDevice",
               flat,
               Line()
                   .Number(created)
                   .Text(" devices initialized, shut down and destroyed; heap grew ")
                   .Number(static_cast<long long>(growth / 1024))
                   .Text(" KB")
                   .Get());
    }
}

// The next argument of the command line, quoted or not, terminated in place; "" at the end.
char* NextArgument(char*& line)
{
    while (*line == ' ' || *line == '\t')
        ++line;
    // After an opening quote, blanks belong to the argument up to the closing quote, so a path
    // such as "C:\my modules\a.dll" stays whole.
    const bool quoted = *line == '"';
    if (quoted)
        ++line;
    char* start = line;
    while (*line != '\0' && (quoted ? *line != '"' : *line != ' ' && *line != '\t'))
        ++line;
    // The closing quote or blank is overwritten by the terminator and stepped over, so the next
    // call starts behind it. At the end of the text line stays where it is, and further calls
    // return "".
    if (*line != '\0')
        *line++ = '\0';
    return start;
}

// Tries part at each position of text in turn. If text runs out first, its terminator differs from
// the next character of part and ends the inner loop. An empty text contains nothing, not even an
// empty part.
bool Contains(const char* text, const char* part)
{
    for (; *text != '\0'; ++text) {
        const char* a = text;
        const char* b = part;
        while (*b != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (*b == '\0')
            return true;
    }
    return false;
}

// Where no driver can be found: the module loads, lists and creates its device all the same,
// and Initialize answers 1 with a reason that names the library it looked for.
int RunWithoutDriver(const Module& module)
{
    CheckExports(module);
    Velt::Device* device = module.CreateDevice(DeviceName);
    Report(-1, "exports: CreateDevice", device != nullptr, device != nullptr ? "a device" : "null");
    // The remaining checks all need a device, so there is nothing more to try.
    if (device == nullptr)
        return 1;
    const int initialized = device->Initialize();
    const bool described = device->DescribeError(Velt::DeviceError, buffer);
    // GetModuleHandleA loads nothing and answers only for modules already in the process, so null
    // confirms that the failed Initialize brought in no driver.
    Report(34, "Initialize", initialized == Velt::DeviceError && GetModuleHandleA("nicaiu.dll") == nullptr,
           Line().Text("result ").Number(initialized).Get());
    // Error 126 is how Windows says that a module was not found; the text must carry both it and
    // the library's name.
    Report(21, "DescribeError", described && Contains(buffer, "nicaiu.dll") && Contains(buffer, "error 126"),
           Line().Quoted(buffer).Get());
    // The detailed reason is expected once: asked a second time for the same code, the device
    // gives its general text.
    const bool again = device->DescribeError(Velt::DeviceError, buffer);
    Report(21, "DescribeError", again && Same(buffer, "Unknown error in the device"),
           Line().Text("asked again ").Quoted(buffer).Get());
    // Shutting down must succeed even though Initialize failed.
    const int shutdown = device->Shutdown();
    Report(35, "Shutdown", shutdown == Velt::DeviceOk, Line().Text("result ").Number(shutdown).Get());
    module.DeleteDevice(device);
    return failures == 0 ? 0 : 1;
}

int Run()
{
    char* line = GetCommandLineA();
    NextArgument(line); // the program's own name
    // Each call moves line on, so the order of the three calls is the order of the arguments:
    // program, module, option.
    const char* path = NextArgument(line);
    // The option is recognized only after the module's path. When it is absent the argument is "",
    // which does not match.
    const bool withoutDriver = Same(NextArgument(line), "--without-driver");
    if (*path == '\0') {
        Print("usage: msabi_host MODULE.dll [--without-driver]\n");
        return 2;
    }
    Handle library = LoadLibraryA(path);
    if (library == nullptr) {
        // GetLastError is read while the line is being built, before Print calls WriteFile, which
        // could replace the error.
        Print(Line().Text("cannot load ").Text(path).Text(": error ").Number(GetLastError()).Text("\n").Get());
        return 2;
    }
    // The braces set every pointer to null, which matters for the Sim pointers when no simulator
    // is loaded.
    Module module{};
    const bool found = Find(library, "InitializeModuleData", module.InitializeModuleData) &&
                       Find(library, "GetNumberOfDevices", module.GetNumberOfDevices) &&
                       Find(library, "GetDeviceName", module.GetDeviceName) &&
                       Find(library, "GetDeviceDescription", module.GetDeviceDescription) &&
                       Find(library, "GetModuleVersion", module.GetModuleVersion) &&
                       Find(library, "GetDeviceInterfaceVersion", module.GetDeviceInterfaceVersion) &&
                       Find(library, "CreateDevice", module.CreateDevice) &&
                       Find(library, "DeleteDevice", module.DeleteDevice);
    if (!found) {
        Print("the module's exports are missing\n");
        return 2;
    }
    // The module loads no driver until a device is initialized.
    if (GetModuleHandleA("nicaiu.dll") != nullptr) {
        Print("loading the module loaded nicaiu.dll\n");
        return 1;
    }
    if (withoutDriver) {
        Print(Line().Text("loaded ").Text(path).Text(", with no nicaiu.dll to be found\n").Get());
        // The result is kept so that the library can be freed after its last use; RunWithoutDriver
        // has deleted its device by then.
        const int result = RunWithoutDriver(module);
        FreeLibrary(library);
        return result;
    }
    // The simulator's control functions, from the nicaiu.dll on the search path: the same
    // file the module loads when a device is initialized.
    Handle driver = LoadLibraryA("nicaiu.dll");
    // The driver is loaded only after the test above that the module alone does not bring it in;
    // loaded earlier, it would make that test fail. Without a driver handle no name is looked up.
    const bool simulator = driver != nullptr && Find(driver, "NicaiuSimReset", module.SimReset) &&
                           Find(driver, "NicaiuSimGetPortLevels", module.SimGetPortLevels) &&
                           Find(driver, "NicaiuSimLiveTaskCount", module.SimLiveTaskCount);
    if (!simulator) {
        Print("the simulator's nicaiu.dll is missing\n");
        return 2;
    }
    Print(Line().Text("loaded ").Text(path).Text(" and the simulator's nicaiu.dll\n").Get());
    // Puts the simulator in its starting state before the first device is made, as the checks
    // count its live tasks.
    module.SimReset();

    CheckExports(module);
    Velt::Device* created = module.CreateDevice(DeviceName);
    if (created == nullptr) {
        Print("CreateDevice answered null\n");
        return 1;
    }
    // An unchecked cast: it relies on the module creating a shutter under this name. CheckIdentity
    // compares the reported type, but only after other calls have been made through this
    // reference.
    Velt::Shutter& device = *static_cast<Velt::Shutter*>(created);
    // The order of these checks matters: the first initializes the device, the second stores the
    // 421 that CheckShutter expects on the lines, and CheckShutter shuts the device down.
    CheckLifecycle(device, module);
    CheckProperties(device);
    CheckSequences(device);
    CheckStoredValues(device);
    CheckIdentity(device);
    CheckShutter(device, module);
    // Must come before FreeLibrary, because the device's destructor and its table lie in the
    // module.
    module.DeleteDevice(created);
    CheckDestruction(module);

    // By now all devices are destroyed and no function pointer into either library is used again.
    FreeLibrary(library);
    FreeLibrary(driver);
    if (failures == 0)
        Print("every operation answered as expected\n");
    else
        Print(Line().Number(failures).Text(" check(s) failed\n").Get());
    return failures == 0 ? 0 : 1;
}

} // namespace

// The entry point lld-link is told to use: there is no C runtime to call main.
extern "C" void HostMain()
{
    // -11 is the Windows number for standard output. It has to be fetched before Run, since Print
    // writes to this handle.
    standardOutput = GetStdHandle(static_cast<unsigned long>(-11));
    // Ends the process explicitly, as no runtime stands behind this function to take a return
    // value as the exit code.
    ExitProcess(static_cast<unsigned>(Run()));
}
