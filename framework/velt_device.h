// The host device interface: the abstract classes through which a host drives a device,
// and the codes that cross that interface. This is a binary contract with hosts built by
// other compilers: it includes nothing, uses only fundamental types, and the order of the
// virtual operations below is the order of the host's table of virtual operations.
#ifndef VELT_DEVICE_H
#define VELT_DEVICE_H

// Microsoft's compiler gives a virtual destructor one table slot, GNU compilers two: a GNU
// build for Windows declares Microsoft's one slot itself, so that hosts of either line up.
#if defined(_WIN32) && !defined(_MSC_VER)
#  define VELT_DEVICE_DESTROYED_THROUGH_SLOT 1
#else
#  define VELT_DEVICE_DESTROYED_THROUGH_SLOT 0
#endif

namespace Velt {

// Result codes of host-facing operations. Signed 32-bit; 0 is success.
enum ResultCode : int {
    DeviceOk = 0,
    DeviceError = 1,
    InvalidPropertyName = 2,
    InvalidPropertyValue = 3,
    DuplicateProperty = 4,
    InvalidPropertyType = 5,
    NativeModuleLoadFailed = 6,
    UnsupportedDataFormat = 7,
    AdapterInconsistent = 8,
    DeviceNotSupported = 9,
    LabelNotDefined = 10,
    UnsupportedCommand = 11,
    InvalidStateRequested = 12,
    SerialCommandFailed = 14,
    UnexpectedSerialResponse = 16,
    PositionLabelInUse = 20,
    ChannelNotDefined = 23,
    InvalidPropertyLimits = 24,
    CameraBusy = 30,
    PropertyNotSettableNow = 32,
    ToBeDefined = 34,
    CommunicationFailed = 35,
    ParentHubUnavailable = 36,
    DuplicateLibraryName = 37,
    NotSequenceable = 38,
    SequenceTooLarge = 39,
    CommandNotImplemented = 41
};

// The type of a property's value.
enum PropertyType : int { StringType = 1, FloatType = 2, IntegerType = 3 };

// Why a property handler is invoked.
enum ActionKind : int {
    ReadRequested = 1,
    WriteApplied = 2,
    SequenceableQuery = 3,
    SequenceLoaded = 4,
    SequenceStart = 5,
    SequenceStop = 6
};

// The kind of device; this library only ever answers the shutter kind.
enum DeviceType : int { ShutterDeviceType = 3 };

// Every text a device hands out goes into a host buffer of this many bytes, zero included.
const unsigned HostStringCapacity = 1024;

// The interface every device implements. Buffers (char*) are host buffers of
// HostStringCapacity bytes. Counts and indexes are unsigned 32-bit.
class Device {
public:
#if VELT_DEVICE_DESTROYED_THROUGH_SLOT
    // Slot 0, Microsoft's scalar deleting destructor in shape and meaning: destroys the
    // device, frees its memory when bit 0 of flags is set, and returns its address.
    virtual void* Destroy(unsigned flags) noexcept = 0;

protected:
    ~Device() {}

public:
#else
    virtual ~Device() {}
#endif

    virtual unsigned GetPropertyCount() = 0;
    virtual int ReadProperty(const char* name, char* value) = 0;
    virtual int WriteProperty(const char* name, const char* value) = 0;
    virtual bool HasProperty(const char* name) = 0;
    virtual bool GetPropertyNameAt(unsigned index, char* name) = 0;
    virtual int QueryReadOnly(const char* name, bool& readOnly) = 0;
    virtual int QueryPreInit(const char* name, bool& preInit) = 0;
    virtual int QueryHasLimits(const char* name, bool& hasLimits) = 0;
    virtual int QueryLowerLimit(const char* name, double& lowerLimit) = 0;
    virtual int QueryUpperLimit(const char* name, double& upperLimit) = 0;
    virtual int QueryPropertyType(const char* name, PropertyType& type) = 0;
    virtual unsigned CountAllowedValues(const char* name) = 0;
    virtual bool GetAllowedValueAt(const char* name, unsigned index, char* value) = 0;
    virtual int QuerySequenceable(const char* name, bool& sequenceable) = 0;
    virtual int QuerySequenceMaxLength(const char* name, int& maxLength) = 0;
    virtual int StartSequence(const char* name) = 0;
    virtual int StopSequence(const char* name) = 0;
    virtual int ClearSequence(const char* name) = 0;
    virtual int AppendToSequence(const char* name, const char* value) = 0;
    virtual int SendSequence(const char* name) = 0;
    virtual bool DescribeError(int code, char* text) = 0;
    virtual bool IsBusy() = 0;
    virtual double GetDelay() = 0;
    virtual void SetDelay(double delay) = 0;
    virtual bool HasDelay() = 0;
    virtual void* GetHostHandle() = 0;
    virtual void SetHostHandle(void* handle) = 0;
    virtual void SetLabel(const char* label) = 0;
    virtual bool GetLabel(char* label) = 0;
    virtual void SetModuleName(const char* moduleName) = 0;
    virtual bool GetModuleName(char* moduleName) = 0;
    virtual void SetDescription(const char* description) = 0;
    virtual bool GetDescription(char* description) = 0;
    virtual int Initialize() = 0;
    virtual int Shutdown() = 0;
    virtual DeviceType GetDeviceType() = 0;
    virtual bool GetName(char* name) = 0;
    virtual void SetHostCallback(void* callback) = 0;
    virtual int HookA() = 0;
    virtual int HookB() = 0;
    virtual int HookC() = 0;
    virtual int HookD() = 0;
    virtual int HookE() = 0;
    virtual int HookF() = 0;
    virtual int ProbeStatus() = 0;
    virtual int SetParentId(const char* parentId) = 0;
    virtual bool GetParentId(char* parentId) = 0;
};

// A device that opens and closes a light path or a set of output lines.
class Shutter : public Device {
#if VELT_DEVICE_DESTROYED_THROUGH_SLOT
protected:
    ~Shutter() {}

public:
#else
public:
    virtual ~Shutter() {}
#endif

    DeviceType GetDeviceType() override { return ShutterDeviceType; }

    virtual int SetOpen(bool open) = 0;
    virtual int GetOpen(bool& open) = 0;
    virtual int Pulse() = 0;
};

// Destroys a device and frees its memory, as DeleteDevice does.
inline void DestroyDevice(Device* device) noexcept
{
#if VELT_DEVICE_DESTROYED_THROUGH_SLOT
    if (device != nullptr)
        device->Destroy(1u);
#else
    delete device;
#endif
}

} // namespace Velt

#endif // VELT_DEVICE_H
