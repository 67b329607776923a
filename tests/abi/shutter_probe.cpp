// A concrete shutter that overrides every operation of the host interface, so that the
// compiler lays out (and dumps) its complete table of virtual operations.
#include "velt_device.h"

// The layout check reads the table of the class of this name in every probe it compiles.
class AbiProbe : public Velt::Shutter {
public:
    AbiProbe();
    ~AbiProbe();
#if VELT_DEVICE_DESTROYED_THROUGH_SLOT
    void* Destroy(unsigned) noexcept override { return this; }
#endif

    unsigned GetPropertyCount() override { return 0; }
    int ReadProperty(const char*, char*) override { return 0; }
    int WriteProperty(const char*, const char*) override { return 0; }
    bool HasProperty(const char*) override { return false; }
    bool GetPropertyNameAt(unsigned, char*) override { return false; }
    int QueryReadOnly(const char*, bool&) override { return 0; }
    int QueryPreInit(const char*, bool&) override { return 0; }
    int QueryHasLimits(const char*, bool&) override { return 0; }
    int QueryLowerLimit(const char*, double&) override { return 0; }
    int QueryUpperLimit(const char*, double&) override { return 0; }
    int QueryPropertyType(const char*, Velt::PropertyType&) override { return 0; }
    unsigned CountAllowedValues(const char*) override { return 0; }
    bool GetAllowedValueAt(const char*, unsigned, char*) override { return false; }
    int QuerySequenceable(const char*, bool&) override { return 0; }
    int QuerySequenceMaxLength(const char*, int&) override { return 0; }
    int StartSequence(const char*) override { return 0; }
    int StopSequence(const char*) override { return 0; }
    int ClearSequence(const char*) override { return 0; }
    int AppendToSequence(const char*, const char*) override { return 0; }
    int SendSequence(const char*) override { return 0; }
    bool DescribeError(int, char*) override { return false; }
    bool IsBusy() override { return false; }
    double GetDelay() override { return 0.0; }
    void SetDelay(double) override {}
    bool HasDelay() override { return false; }
    void* GetHostHandle() override { return nullptr; }
    void SetHostHandle(void*) override {}
    void SetLabel(const char*) override {}
    bool GetLabel(char*) override { return false; }
    void SetModuleName(const char*) override {}
    bool GetModuleName(char*) override { return false; }
    void SetDescription(const char*) override {}
    bool GetDescription(char*) override { return false; }
    int Initialize() override { return 0; }
    int Shutdown() override { return 0; }
    Velt::DeviceType GetDeviceType() override { return Velt::ShutterDeviceType; }
    bool GetName(char*) override { return false; }
    void SetHostCallback(void*) override {}
    int HookA() override { return 0; }
    int HookB() override { return 0; }
    int HookC() override { return 0; }
    int HookD() override { return 0; }
    int HookE() override { return 0; }
    int HookF() override { return 0; }
    int ProbeStatus() override { return 0; }
    int SetParentId(const char*) override { return 0; }
    bool GetParentId(char*) override { return false; }

    int SetOpen(bool) override { return 0; }
    int GetOpen(bool&) override { return 0; }
    int Pulse() override { return 0; }
};

// Out-of-line constructor and destructor: the Itanium ABI emits the table with the first
// non-inline virtual function, the Microsoft ABI wherever a constructor or destructor is.
AbiProbe::AbiProbe() = default;
AbiProbe::~AbiProbe() = default;
