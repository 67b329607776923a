// A shutter built on CShutterBase that supplies only what a concrete device must: the table
// must still hold exactly the host interface's slots, so the bases add no operation.
#include "shutter_base.h"

// The layout check reads the table of the class of this name in every probe it compiles.
class AbiProbe : public CShutterBase<AbiProbe> {
public:
    AbiProbe();
    ~AbiProbe();

    bool IsBusy() override { return false; }
    int Initialize() override { return 0; }
    int Shutdown() override { return 0; }
    bool GetName(char*) override { return false; }
    int SetOpen(bool) override { return 0; }
    int GetOpen(bool&) override { return 0; }
    int Pulse() override { return 0; }
};

// Out-of-line constructor and destructor: the Itanium ABI emits the table with the first
// non-inline virtual function, the Microsoft ABI wherever a constructor or destructor is.
AbiProbe::AbiProbe() = default;
AbiProbe::~AbiProbe() = default;
