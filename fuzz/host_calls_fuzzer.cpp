// Fuzz target: the module driven as a careless or hostile host might drive it, with the
// rules a host relies on checked after every call.
//
// Each input is a sequence of calls of the module's exports, of every operation of
// Velt::Device and Velt::Shutter on one or two devices, and of scripted driver faults.
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "module_loader.h"
#include "nicaiu_sim.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Thirteen characters, so a host buffer needs 14 bytes to take it with its zero. The lengths tried
// in CallGetDeviceName sit around that edge.
constexpr const char* DeviceName = "HolbrinNI6501";
// Has to stay a constant expression: the length tables below put it into braces of unsigned, where
// a size_t known only at run time would be a narrowing error.
constexpr std::size_t Capacity = Velt::HostStringCapacity;

// Names a host could get slightly wrong; the device's own names are read from it at start.
const char* const NearMisses[] = {
    "",
    "HubID",
    "name",
    "shutter",
    "SHUTTER",
    "Shutter ",
    " Shutter",
    "Shutte",
    "Shutter\x01",
    "Value\xff",
    "Valu",
    "Values",
    "Direct Digital Out 8",
    "Direct Digital Out 9",
    "Direct Digital Out -1",
    "Direct Digital Out 10",
    "Direct Digital Out",
    "Direct Digital Out ",
    "direct digital out 0",
    "Direct Digital Out 0\t",
    "Description\n",
    "Name\x7f",
};
// Mostly edges of number parsing: both ends of the signed 32-bit range and the first value past
// each, signs, blanks, leading zeros, exponents and texts that are no number. Pick takes a byte
// modulo the table size, so adding an entry changes which value a saved input selects.
const char* const Values[] = {
    "0",
    "1",
    "-1",
    "2",
    "421",
    "255",
    "256",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "99999999999999999999",
    " 1",
    "01",
    "1.0",
    "1e3",
    "+1",
    "-0",
    "0x10",
    "",
    "nan",
    "inf",
    "1.5",
    "\t7",
    "7 ",
    "\xff",
    "HolbrinNI6501",
};
// Only the first entry is the exact name. The others differ by case, one character fewer or more,
// a trailing blank, or altogether.
const char* const DeviceNames[] = {
    "HolbrinNI6501", "holbrinni6501", "HolbrinNI650", "HolbrinNI65011", "HolbrinNI6501 ", "", "Dev1",
};
// Driver statuses of both signs, with both ends of the 32-bit range. Zero is left to the raw
// 32-bit draw in the AddFault step.
const std::int32_t FaultStatuses[] = {
    -200279, -50103, -200170, -200088, -200220, -1, INT_MIN, 200015, 1, INT_MAX,
};
// Includes negative zero, the infinities and a NaN, which is why the read-back is compared with
// Equal and not with ==.
const double Delays[] = {
    0.0, -0.0, 1.5, -3.0, 1e300, DBL_MAX, DBL_TRUE_MIN, HUGE_VAL, -HUGE_VAL, std::nan(""),
};

// A step's first byte modulo OperationCount selects the entry. With 49 operations, byte 5 is
// CreateDevice and byte 87 gives 87 % 49 = 38, Initialize. Inserting, removing or moving an entry
// therefore changes what saved inputs do.
enum Operation : std::uint8_t {
    // Module exports
    InitializeModuleData,
    GetNumberOfDevices,
    GetDeviceName,
    GetDeviceDescription,
    GetVersions,
    CreateDevice,
    DeleteDevice,
    // The simulated driver
    AddFault,
    ClearFaults,
    ResetDriver,
    // Velt::Device
    GetPropertyCount,
    ReadProperty,
    WriteProperty,
    HasProperty,
    GetPropertyNameAt,
    QueryReadOnly,
    QueryPreInit,
    QueryHasLimits,
    QueryLowerLimit,
    QueryUpperLimit,
    QueryPropertyType,
    CountAllowedValues,
    GetAllowedValueAt,
    QuerySequenceable,
    QuerySequenceMaxLength,
    StartSequence,
    StopSequence,
    ClearSequence,
    AppendToSequence,
    SendSequence,
    DescribeError,
    IsBusy,
    // One step that both sets and reads back. HostHandle, Label, ModuleName, Description and
    // ParentId are pairs of the same kind.
    Delay,
    HasDelay,
    HostHandle,
    Label,
    ModuleName,
    Description,
    Initialize,
    Shutdown,
    GetDeviceType,
    GetName,
    SetHostCallback,
    Hooks,
    ProbeStatus,
    ParentId,
    // Velt::Shutter
    SetOpen,
    GetOpen,
    Pulse,
    // Stays last, as it is the modulus that maps a byte to an operation. Past 256 entries a single
    // byte could no longer reach them all.
    OperationCount
};

// A failure in a run is a failure of the build: keep the module's exports at hand.
ModuleExports* exports = nullptr;
// The device's properties in the order a host lists them after Initialize.
std::vector<std::string>* propertyNames = nullptr;

// Compares the bits: a NaN equals itself here, and 0.0 differs from -0.0, neither of which ==
// would give.
bool Equal(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Plays one input as a host with two device slots. Run draws an operation, Step carries it out
// with the rules of that call, then CheckDevice tests each living device and CheckLines compares
// the simulated port with a small model of who drives it. The steps talk to that model through
// slot and lastResult, so an operation that works on a device has to pick it through Slot, and one
// whose result matters later has to record it.
class HostSession {
public:
    explicit HostSession(FuzzInput& input) : input(input)
    {
        // Every input starts from the same place: no device, a fresh driver.
        NicaiuSimReset();
    }

    // The devices go first, while the driver still knows the tasks they may hold; the reset then
    // drops whatever is left, faults of the script included.
    ~HostSession()
    {
        for (Velt::Device*& device : devices) {
            if (device != nullptr)
                exports->DeleteDevice(device);
            device = nullptr;
        }
        NicaiuSimReset();
    }

    // The session owns the devices in its slots, so a copy would delete them a second time.
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    void Run()
    {
        // Bounded, so that one input cannot run for long.
        for (int step = 0; step < 256 && !input.Empty(); ++step) {
            // Taken before the step, so that CheckLines can tell from the differences whether this
            // step created, wrote or cleared a task.
            const DriverCounts before = Counts();
            const auto operation = static_cast<Operation>(input.Byte() % OperationCount);
            // Steps on the exports or the driver never call Slot. Without this reset CheckLines
            // would blame them on the device of an earlier step.
            slot = -1;
            Step(operation);
            // Both devices are checked, not just the one the step used, so damage done to the
            // other one shows at once. These checks leave lastResult alone, since CheckLines still
            // needs the step's own result.
            for (Velt::Device* device : devices) {
                if (device != nullptr)
                    CheckDevice(device);
            }
            CheckLines(operation, before);
        }
    }

private:
    // ---- Decisions drawn from the input

    std::string Name()
    {
        // Two in five draws are real names, so that most of the work gets past the lookup. The
        // names drawn as raw bytes may hold zeros, and as they are passed with c_str() the module
        // sees them only up to the first one.
        switch (input.Byte() % 5) {
        case 0:
        case 1:
            return PropertyName();
        case 2:
            return input.Pick(NearMisses);
        case 3:
            return input.Bytes(64);
        default:
            // A real name with a long tail: longer than any host buffer.
            return PropertyName() + input.Repeated(input.U16() % 3000);
        }
    }

    // Relies on LLVMFuzzerInitialize having found at least one name; an empty list would make this
    // a division by zero.
    const std::string& PropertyName() { return (*propertyNames)[input.Byte() % propertyNames->size()]; }

    std::string Value()
    {
        // Half the draws come from the table. The long form reaches about 3000 bytes, well past
        // the 1024 of a host buffer.
        switch (input.Byte() % 4) {
        case 0:
        case 1:
            return input.Pick(Values);
        case 2:
            return input.Bytes(64);
        default:
            return input.Repeated(input.U16() % 3000);
        }
    }

    // Either up to 64 raw bytes or a repeated piece that can outgrow a host buffer. When the input
    // has run dry this gives an empty text: the choice, the length and the piece are all drawn as
    // zeros.
    std::string Text() { return input.Bool() ? input.Bytes(64) : input.Repeated(input.U16() % 3000); }

    // Indexes at and around the end of a list of count entries, and anywhere.
    unsigned Index(unsigned count)
    {
        // For an empty list count - 1 wraps round to UINT_MAX, which is still a valid probe: the
        // callers only ask whether index < count. 0x80000000 is the value that turns negative if
        // it is ever handled as a signed int.
        switch (input.Byte() % 8) {
        case 0:
            return 0;
        case 1:
            return count - 1;
        case 2:
            return count;
        case 3:
            return count + 1;
        case 4:
            return UINT_MAX;
        case 5:
            return 0x80000000u;
        case 6:
            return input.Byte();
        default:
            return input.U32();
        }
    }

    int Code()
    {
        switch (input.Byte() % 8) {
        case 0:
            return INT_MIN;
        case 1:
            return INT_MAX;
        case 2:
            return -1;
        // Feeds the rule in the DescribeError step that a code the device has returned must have a
        // text. Random numbers would seldom hit that code.
        case 3:
            return lastResult;
        case 4:
            return input.I32();
        default:
            // Gives -8 to 55: all the named result codes, the gaps between them and a few values
            // on either side.
            return static_cast<int>(input.Byte() % 64) - 8;
        }
    }

    // The device slot the step works on, remembered for the model of the lines.
    Velt::Device*& Slot()
    {
        // Each call draws a new byte and may land on the other slot, so a step calls this once and
        // keeps the reference.
        slot = static_cast<int>(input.Byte() & 1u);
        return devices[slot];
    }

    Velt::Device* Device() { return Slot(); }

    // ---- One call and its own rules

    void Step(Operation operation)
    {
        // Operations on the exports and the driver finish here with a return. Those on a device
        // fall out through default and share the slot draw and the null check below.
        switch (operation) {
        case InitializeModuleData:
            exports->InitializeModuleData();
            // Exactly one, however often it has been called: filling the catalogue again must not
            // list the device twice.
            Require(exports->GetNumberOfDevices() == 1, "the catalogue lists the one device once it is filled");
            return;
        case GetNumberOfDevices:
            // Zero is allowed as well. The module stays loaded across inputs, so whether an
            // earlier input has filled the catalogue is not known here.
            Require(exports->GetNumberOfDevices() <= 1, "the catalogue lists at most the one device");
            return;
        case GetDeviceName:
            CallGetDeviceName();
            return;
        case GetDeviceDescription:
            CallGetDeviceDescription();
            return;
        case GetVersions:
            exports->GetModuleVersion();
            exports->GetDeviceInterfaceVersion();
            return;
        case CreateDevice:
            CallCreateDevice();
            return;
        case DeleteDevice: {
            Velt::Device*& device = Slot();
            // A null device is deleted quietly.
            exports->DeleteDevice(device);
            // The reference empties the slot itself. A pointer left behind would be used by
            // CheckDevice in this very step and deleted again by the destructor.
            device = nullptr;
            return;
        }
        case AddFault: {
            const std::int32_t function = static_cast<std::int32_t>(input.Byte() % 8);
            std::uint32_t callNumber = 0;
            switch (input.Byte() % 4) {
            case 0:
                callNumber = 0;
                break;
            case 1:
                // Aims at the call that comes next: with 3 calls counted so far this gives 4, and
                // the case below gives 4 to 7. A number drawn at random would rarely meet a call
                // that happens.
                callNumber = NicaiuSimCallCount(function) + 1;
                break;
            case 2:
                callNumber = NicaiuSimCallCount(function) + 1 + input.Byte() % 4;
                break;
            default:
                callNumber = input.U32();
                break;
            }
            const std::int32_t status = input.Bool() ? input.Pick(FaultStatuses) : input.I32();
            NicaiuSimAddFault(function, callNumber, status);
            return;
        }
        case ClearFaults:
            NicaiuSimClearFaults();
            return;
        case ResetDriver:
            // The driver forgets every task under the devices' feet, as after a device reset.
            NicaiuSimReset();
            return;
        default:
            break;
        }

        Velt::Device* device = Device();
        // An empty slot ends the step before any name or value is drawn, so the following bytes
        // are read as the next operation.
        if (device == nullptr)
            return;
        CallDevice(operation, device);
    }

    void CallGetDeviceName()
    {
        const unsigned count = exports->GetNumberOfDevices();
        const unsigned index = Index(count);
        // Lengths on both sides of the name's edge: 13 is one short, 14 just fits. The random
        // entry is drawn whether or not it gets picked, so the step uses up the same number of
        // input bytes either way.
        const unsigned lengths[] = {0, 1, 13, 14, 15, Capacity, input.U16() % 1100u};
        const unsigned length = input.Pick(lengths);
        GuardedBuffer buffer(length);
        const bool found = exports->GetDeviceName(index, buffer.Data(), length);
        buffer.Check("GetDeviceName");
        // Strictly less, because the zero needs a byte too. The lookup has to fail both for an
        // index at or past the count and for a buffer that is too short.
        Require(found == (index < count && std::strlen(DeviceName) < length),
                "GetDeviceName answers for listed devices whose name fits",
                "index " + std::to_string(index) + ", length " + std::to_string(length));
        if (found)
            Require(buffer.Text() == DeviceName, "GetDeviceName gives the device's name");
    }

    void CallGetDeviceDescription()
    {
        const std::string name = input.Bool() ? input.Pick(DeviceNames) : Text();
        const unsigned lengths[] = {0, 1, 2, 22, 23, 24, Capacity, input.U16() % 1100u};
        const unsigned length = input.Pick(lengths);
        GuardedBuffer buffer(length);
        // No rule here says which names must have a description. A success must leave a terminated
        // text; after a refusal the buffer may be untouched, but anything written still has to end
        // within the length.
        if (exports->GetDeviceDescription(name.c_str(), buffer.Data(), length))
            buffer.CheckWritten("GetDeviceDescription");
        else
            buffer.Check("GetDeviceDescription");
    }

    void CallCreateDevice()
    {
        Velt::Device*& created = Slot();
        // A slot holds one device, so the old one is deleted before its pointer is overwritten.
        if (created != nullptr) {
            exports->DeleteDevice(created);
            created = nullptr;
        }
        // One draw in sixteen, and also what a dry input gives, since its byte is 0. The name is
        // drawn even when null is passed.
        const bool useNull = input.Byte() % 16 == 0;
        const std::string name = input.Bool() ? input.Pick(DeviceNames) : Text();
        created = exports->CreateDevice(useNull ? nullptr : name.c_str());
        // Compared as a C string, as the module sees it: raw bytes that spell the name followed by
        // a zero and more bytes count as the exact name. Comparing the std::string would call that
        // a mismatch and report a false finding.
        const bool exact = !useNull && std::strcmp(name.c_str(), DeviceName) == 0;
        Require((created != nullptr) == exact, "CreateDevice makes a device for the exact name only", name);
    }

    // Every text an operation hands out goes into a host buffer: checked the same way.
    template <class Call>
    bool IntoBuffer(const char* operation, Call call, GuardedBuffer& buffer)
    {
        const bool wrote = call(buffer.Data());
        if (wrote)
            buffer.CheckWritten(operation);
        else
            buffer.Check(operation);
        return wrote;
    }

    // A stored text comes back whole when it fits, cut at the capacity when not.
    void CheckStoredText(const char* operation, const std::string& stored, bool fits, const GuardedBuffer& buffer)
    {
        // A stored text of 1023 characters fits with its zero. One of 1024 does not: the getter
        // answers false and the buffer holds the first 1023. Callers pass the text through
        // c_str(), so that it ends at its first zero as it did for the device.
        const std::string expected = stored.substr(0, Capacity - 1);
        Require(fits == (stored.size() < Capacity), "a text getter reports whether the text fit", operation);
        Require(buffer.Text() == expected, "a text getter gives the stored text, cut at the capacity", operation);
    }

    void CallDevice(Operation operation, Velt::Device* device)
    {
        // Valid because the module makes shutters only; the GetDeviceType step checks that claim.
        // With another kind of device this cast would be undefined behaviour.
        auto* shutter = static_cast<Velt::Shutter*>(device);
        // New for each call and filled with the guard pattern, so Touched and Check speak of this
        // call alone.
        GuardedBuffer buffer;
        bool flag = false;
        double number = 0.0;
        int integer = 0;
        Velt::PropertyType type{};

        switch (operation) {
        case GetPropertyCount:
            device->GetPropertyCount();
            break;
        case ReadProperty: {
            const std::string name = Name();
            lastResult = device->ReadProperty(name.c_str(), buffer.Data());
            if (lastResult == Velt::DeviceOk)
                buffer.CheckWritten("ReadProperty");
            else
                buffer.Check("ReadProperty");
            break;
        }
        case WriteProperty:
            CallWriteProperty(device);
            break;
        case HasProperty:
            device->HasProperty(Name().c_str());
            break;
        case GetPropertyNameAt: {
            // The count gives Index its edge, and it is read again after the call for the
            // comparison.
            const unsigned index = Index(device->GetPropertyCount());
            const bool found = IntoBuffer(
                "GetPropertyNameAt", [&](char* b) { return device->GetPropertyNameAt(index, b); }, buffer);
            Require(found == (index < device->GetPropertyCount()), "GetPropertyNameAt answers below the count only");
            break;
        }
        case QueryReadOnly:
            lastResult = CheckQuery(device, [&](const char* n) { return device->QueryReadOnly(n, flag); });
            break;
        case QueryPreInit:
            lastResult = CheckQuery(device, [&](const char* n) { return device->QueryPreInit(n, flag); });
            break;
        case QueryHasLimits:
            lastResult = CheckQuery(device, [&](const char* n) { return device->QueryHasLimits(n, flag); });
            break;
        case QueryLowerLimit:
            lastResult = CheckQuery(device, [&](const char* n) { return device->QueryLowerLimit(n, number); });
            break;
        case QueryUpperLimit:
            lastResult = CheckQuery(device, [&](const char* n) { return device->QueryUpperLimit(n, number); });
            break;
        case QueryPropertyType:
            lastResult = CheckQuery(device, [&](const char* n) { return device->QueryPropertyType(n, type); });
            // The type starts as zero, which is none of the three, so this also finds a query that
            // reports success without setting it. After a failure that zero may still be there,
            // hence the condition.
            if (lastResult == Velt::DeviceOk)
                Require(type == Velt::StringType || type == Velt::FloatType || type == Velt::IntegerType,
                        "a property has one of the three types");
            break;
        case CountAllowedValues: {
            const std::string name = Name();
            const unsigned count = device->CountAllowedValues(name.c_str());
            // The index equal to the count is the first one past the end, for an unknown name too,
            // whatever count is answered for it.
            Require(!device->GetAllowedValueAt(name.c_str(), count, buffer.Data()), "no allowed value past the count",
                    name);
            buffer.Check("GetAllowedValueAt");
            break;
        }
        case GetAllowedValueAt: {
            const std::string name = Name();
            const unsigned count = device->CountAllowedValues(name.c_str());
            const unsigned index = Index(count);
            const bool found = IntoBuffer(
                "GetAllowedValueAt", [&](char* b) { return device->GetAllowedValueAt(name.c_str(), index, b); },
                buffer);
            Require(found == (index < count), "GetAllowedValueAt answers below the count only");
            break;
        }
        case QuerySequenceable:
            lastResult = CheckQuery(device, [&](const char* n) { return device->QuerySequenceable(n, flag); });
            break;
        case QuerySequenceMaxLength:
            // Recorded only. Unlike the queries that go through CheckQuery, the result is not held
            // against whether the name exists.
            lastResult = device->QuerySequenceMaxLength(Name().c_str(), integer);
            break;
        case StartSequence:
            lastResult = device->StartSequence(Name().c_str());
            break;
        case StopSequence:
            lastResult = device->StopSequence(Name().c_str());
            break;
        case ClearSequence:
            lastResult = device->ClearSequence(Name().c_str());
            break;
        case AppendToSequence: {
            // Drawn in a statement of its own: two draws among the arguments of one call would
            // have no fixed order, and the same input could mean different calls under different
            // compilers.
            const std::string name = Name();
            lastResult = device->AppendToSequence(name.c_str(), Value().c_str());
            break;
        }
        case SendSequence:
            lastResult = device->SendSequence(Name().c_str());
            break;
        case DescribeError: {
            const int code = Code();
            const bool known = device->DescribeError(code, buffer.Data());
            // Asked of unknown codes as well: whatever DescribeError answers, it has to leave a
            // terminated text.
            buffer.CheckWritten("DescribeError");
            // Whatever the device answered, it can explain.
            if (code == lastResult && code != Velt::DeviceOk)
                Require(known, "the device has a text for every code it returns", std::to_string(code));
            break;
        }
        case IsBusy:
            device->IsBusy();
            break;
        case Delay: {
            const double delay = input.Bool() ? input.Pick(Delays) : input.RawDouble();
            device->SetDelay(delay);
            Require(Equal(device->GetDelay(), delay), "the delay reads back as set");
            break;
        }
        case HasDelay:
            device->HasDelay();
            break;
        case HostHandle: {
            // An invented address, at most 32 bits wide. It is only stored and compared, since
            // nothing lies behind it.
            void* handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(input.U32()));
            device->SetHostHandle(handle);
            Require(device->GetHostHandle() == handle, "the host handle reads back as set");
            break;
        }
        case Label: {
            const std::string text = Text();
            device->SetLabel(text.c_str());
            const bool fits = IntoBuffer(
                "GetLabel", [&](char* b) { return device->GetLabel(b); }, buffer);
            // Passing c_str() cuts the expected text at its first zero, which is where SetLabel
            // stopped reading.
            CheckStoredText("GetLabel", text.c_str(), fits, buffer);
            break;
        }
        case ModuleName: {
            const std::string text = Text();
            device->SetModuleName(text.c_str());
            const bool fits = IntoBuffer(
                "GetModuleName", [&](char* b) { return device->GetModuleName(b); }, buffer);
            CheckStoredText("GetModuleName", text.c_str(), fits, buffer);
            break;
        }
        case Description: {
            const std::string text = Text();
            device->SetDescription(text.c_str());
            const bool fits = IntoBuffer(
                "GetDescription", [&](char* b) { return device->GetDescription(b); }, buffer);
            CheckStoredText("GetDescription", text.c_str(), fits, buffer);
            break;
        }
        case Initialize:
            // Can come at any time, on a device that is already initialized too. CheckLines uses
            // the result to decide whether this device now holds the lines.
            lastResult = device->Initialize();
            break;
        case Shutdown:
            lastResult = device->Shutdown();
            break;
        case GetDeviceType:
            Require(device->GetDeviceType() == Velt::ShutterDeviceType, "the device is a shutter");
            break;
        case GetName:
            IntoBuffer(
                "GetName", [&](char* b) { return device->GetName(b); }, buffer);
            // The getter's own answer is not used. A missing text still fails here, because Text()
            // is empty when no zero was written.
            Require(buffer.Text() == DeviceName, "GetName gives the device's name");
            break;
        case SetHostCallback: {
            // The callback is only stored: a host's object stands in for it.
            static int hostCallback = 0;
            // The static variable keeps its address for the whole run, so the pointer stays valid
            // however long the device holds it.
            device->SetHostCallback(input.Bool() ? &hostCallback : nullptr);
            break;
        }
        case Hooks:
            device->HookA();
            device->HookB();
            device->HookC();
            device->HookD();
            device->HookE();
            device->HookF();
            break;
        case ProbeStatus:
            device->ProbeStatus();
            break;
        case ParentId: {
            const std::string text = Text();
            lastResult = device->SetParentId(text.c_str());
            IntoBuffer(
                "GetParentId", [&](char* b) { return device->GetParentId(b); }, buffer);
            // The getter's answer is not checked here, unlike for the label, module name and
            // description; only the text and the guard are.
            Require(buffer.Text() == std::string(text.c_str()).substr(0, Capacity - 1),
                    "the parent id reads back as set, cut at the capacity");
            break;
        }
        case SetOpen:
            lastResult = shutter->SetOpen(input.Bool());
            break;
        case GetOpen:
            lastResult = shutter->GetOpen(flag);
            break;
        case Pulse:
            lastResult = shutter->Pulse();
            break;
        default:
            break;
        }
    }

    // A named query succeeds exactly for the device's own names.
    template <class Query>
    int CheckQuery(Velt::Device* device, Query query)
    {
        const std::string name = Name();
        const int result = query(name.c_str());
        // Works in both directions: an error for an existing name is as much a finding as a
        // success for an unknown one. The caller stores the returned code in lastResult.
        Require((result == Velt::DeviceOk) == device->HasProperty(name.c_str()),
                "a query succeeds exactly for an existing property", name);
        return result;
    }

    // A write that is refused, or that goes to a read-only property, leaves the value as
    // it was.
    void CallWriteProperty(Velt::Device* device)
    {
        const std::string name = Name();
        const std::string value = Value();
        // Existence, the read-only flag and the old value are taken before the write, as the write
        // itself may change what a later read gives.
        const bool exists = device->HasProperty(name.c_str());
        bool readOnly = false;
        GuardedBuffer before;
        if (exists) {
            Require(device->QueryReadOnly(name.c_str(), readOnly) == Velt::DeviceOk, "QueryReadOnly of a listed name");
            Require(device->ReadProperty(name.c_str(), before.Data()) == Velt::DeviceOk,
                    "ReadProperty of a listed name", name);
        }
        lastResult = device->WriteProperty(name.c_str(), value.c_str());
        // An unknown name has no value to compare, so the code is the only thing to check.
        if (!exists) {
            Require(lastResult == Velt::InvalidPropertyName, "a write to an unknown name is refused", name);
            return;
        }
        // Goes on only for a refused value or a read-only property, whose write may well answer
        // DeviceOk. After any other result, such as a success or an error from the property's
        // handler, the value may have changed, so nothing is claimed about it.
        if (lastResult != Velt::InvalidPropertyValue && !readOnly)
            return;
        GuardedBuffer after;
        Require(device->ReadProperty(name.c_str(), after.Data()) == Velt::DeviceOk, "ReadProperty after a write");
        Require(after.Text() == before.Text(), "a refused or read-only write leaves the value as it was",
                name + ": '" + before.Text() + "' became '" + after.Text() + "' writing '" + value + "'");
    }

    // ---- Rules that hold between any two calls

    void CheckDevice(Velt::Device* device)
    {
        const unsigned count = device->GetPropertyCount();
        std::string previous;
        for (unsigned index = 0; index < count; ++index) {
            GuardedBuffer name;
            Require(device->GetPropertyNameAt(index, name.Data()), "every index below the count has a name");
            name.CheckWritten("GetPropertyNameAt");
            const std::string text = name.Text();
            // Being strict, the comparison rules out duplicates as well as a wrong order.
            // std::string compares characters as unsigned bytes, so a byte like 0xff sorts after
            // all ASCII.
            Require(index == 0 || previous < text, "names come in strictly ascending byte order", text);
            Require(device->HasProperty(text.c_str()), "a listed name is a property", text);
            previous = text;
        }
        GuardedBuffer past;
        Require(!device->GetPropertyNameAt(count, past.Data()), "no name at the count");
        Require(!past.Touched(), "a refused name lookup leaves the buffer alone");

        // Asked first because a device need not have this property at every moment of its life.
        // Where it exists, "0" means open and "1" closed.
        if (device->HasProperty("Shutter")) {
            GuardedBuffer state;
            Require(device->ReadProperty("Shutter", state.Data()) == Velt::DeviceOk, "Shutter can be read");
            bool open = false;
            Require(static_cast<Velt::Shutter*>(device)->GetOpen(open) == Velt::DeviceOk, "GetOpen succeeds");
            Require(state.Text() == (open ? "0" : "1"), "GetOpen is the negation of the Shutter property",
                    "Shutter '" + state.Text() + "', open " + std::to_string(open));
        }
    }

    // ---- The lines against a model of the shutter

    struct DriverCounts {
        // Calls counted by the simulated driver. A reset can make the numbers fall, so steps are
        // compared with != and not with <.
        DAQmxUInt32 created;
        DAQmxUInt32 writes;
        DAQmxUInt32 cleared;
    };

    static DriverCounts Counts()
    {
        return {NicaiuSimCallCount(NICAIU_SIM_CREATE_TASK), NicaiuSimCallCount(NICAIU_SIM_WRITE_DIGITAL_LINES),
                NicaiuSimCallCount(NICAIU_SIM_CLEAR_TASK)};
    }

    static std::string Port1()
    {
        DAQmxUInt8 levels[8] = {};
        NicaiuSimGetPortLevels("Dev1", 1, levels);
        std::string text;
        for (const DAQmxUInt8 level : levels)
            text += static_cast<char>('0' + level);
        return text;
    }

    // The pattern the device's line properties hold.
    static std::string Pattern(Velt::Device* device)
    {
        // Reads the properties "Direct Digital Out 0" to "Direct Digital Out 7" through the host
        // interface, one character each for a line set to 0 or 1.
        std::string text;
        for (int line = 0; line < 8; ++line) {
            GuardedBuffer level;
            const std::string name = "Direct Digital Out " + std::to_string(line);
            Require(device->ReadProperty(name.c_str(), level.Data()) == Velt::DeviceOk, "a line can be read", name);
            text += level.Text();
        }
        return text;
    }

    // Which device holds the task on the lines, as the driver's calls show it: the one whose
    // Initialize created the only live task, until it clears a task, is deleted or the
    // driver forgets its tasks. While it holds the task, every write it made went through
    // (a driver status ends the task), so once it has written the lines show its pattern
    // while open and all low while closed. A successful Shutdown leaves them all low. Until
    // the first write since the driver's reset nothing drives them: their pull-ups hold them high.
    void CheckLines(Operation operation, const DriverCounts& before)
    {
        const DriverCounts after = Counts();
        if (after.writes == 0)
            Require(Port1() == "11111111", "until the first write every line rests high on its pull-up", Port1());
        // The test of slot matters: with no device in the step and no holder both are -1, which
        // would otherwise pass for a match.
        const bool onHolder = slot >= 0 && slot == holder;
        // Releasing comes before taking. An Initialize on the holder that clears its old task and
        // creates a new one thus ends the hold here and can start a fresh one just below.
        if (operation == ResetDriver || (onHolder && (operation == CreateDevice || operation == DeleteDevice)) ||
            (onHolder && after.cleared != before.cleared)) {
            // Checked before the holder is forgotten, and only when the Shutdown wrote something;
            // without a write the lines need not have moved.
            if (onHolder && operation == Shutdown && lastResult == Velt::DeviceOk && after.writes != before.writes)
                Require(Port1() == "00000000", "a successful Shutdown leaves every line low", Port1());
            holder = -1;
        }
        // A result of DeviceOk alone is not enough: the step must have created a task, and it must
        // be the only live one. If another device's task were still alive, the lines could not be
        // attributed to this slot.
        if (operation == Initialize && slot >= 0 && holder < 0 && lastResult == Velt::DeviceOk &&
            after.created != before.created && NicaiuSimLiveTaskCount() == 1) {
            holder = slot;
            holderWrote = false;
        }
        if (holder < 0)
            return;
        // onHolder was settled before any change above, so a write made by the very Initialize
        // that first takes the hold does not count. The comparison then starts with the holder's
        // next write.
        if (onHolder && after.writes != before.writes)
            holderWrote = true;
        if (!holderWrote)
            return;
        // Never null: deleting the holder's device or creating another in its slot has released
        // the hold above. This point is also reached after steps on the other device or the
        // exports, which must not move the lines.
        Velt::Device* device = devices[holder];
        bool open = false;
        static_cast<Velt::Shutter*>(device)->GetOpen(open);
        const std::string expected = open ? Pattern(device) : "00000000";
        Require(Port1() == expected, "the lines show the pattern while open and are low while closed",
                "port " + Port1() + ", expected " + expected);
    }

    // Only referred to, so the input has to outlive the session.
    FuzzInput& input;
    // Owned by the session; null marks an empty slot.
    Velt::Device* devices[2] = {nullptr, nullptr};
    // Shared by both slots: it may come from the other device or from one deleted since, and
    // DescribeError still has to explain it.
    int lastResult = Velt::DeviceOk;
    // The slot of the current step's device (-1: none), and the device holding the task.
    int slot = -1;
    // An index into devices, or -1 while no single device can be said to drive the lines.
    int holder = -1;
    // Means something only while there is a holder; it is cleared when a new one takes over.
    bool holderWrote = false;
};

} // namespace

// libFuzzer calls this once before the first input. It silences standard output, loads the module,
// resolves its exports and collects the real property names from a trial device; exports and
// propertyNames must both be set before any HostSession exists.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The device prints driver errors on standard output; findings go to standard error.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        FuzzFailure("standard output can be silenced", "");
    // Loaded once for the whole run and never unloaded: its exports serve every input.
    static LoadedModule module{VELT_MODULE_PATH};
    static ModuleExports resolved;
    Require(module.IsLoaded(), "the module loads", module.Error());
    Require(resolved.Resolve(module), "the module has its eight exports", module.Error());
    // Points at a static object, so it stays valid for every later input.
    exports = &resolved;

    // The names a host finds on an initialized device: this target follows the device's table.
    static std::vector<std::string> names;
    NicaiuSimReset();
    // Made without calling InitializeModuleData first: creating a device must not depend on the
    // catalogue having been filled.
    Velt::Device* device = exports->CreateDevice(DeviceName);
    Require(device != nullptr && device->Initialize() == Velt::DeviceOk, "a device of the module initializes");
    char name[Capacity];
    // Listed after Initialize, so the names include any property that only appears then.
    for (unsigned index = 0; index < device->GetPropertyCount(); ++index) {
        Require(device->GetPropertyNameAt(index, name), "every index below the count has a name");
        names.emplace_back(name);
    }
    // PropertyName takes a byte modulo the size of this list, so it must not be empty.
    Require(!names.empty(), "an initialized device has properties");
    device->Shutdown();
    exports->DeleteDevice(device);
    // Removes what the trial device left in the driver, its call counts among them.
    NicaiuSimReset();
    propertyNames = &names;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    // Declared after the input it refers to and so destroyed before it. Its destructor deletes the
    // devices, so none lives on into the next input.
    HostSession session(input);
    session.Run();
    return 0;
}
