// A shutter built straight on the framework's CShutterBase with as many integer properties
// as asked, each bound to a handler: it shows how the property table's costs grow.
#ifndef VELT_BENCH_WIDE_SHUTTER_H
#define VELT_BENCH_WIDE_SHUTTER_H

#include "shutter_base.h"
#include "velt_action.h"

#include <cstdio>
#include <string>

class CWideShutter : public CShutterBase<CWideShutter> {
public:
    explicit CWideShutter(unsigned propertyCount) : propertyCount(propertyCount) {}

    // "Property 00042": fixed width, so that name order is index order.
    static std::string NameOf(unsigned index)
    {
        char name[32];
        std::snprintf(name, sizeof name, "Property %05u", index);
        return name;
    }

    int Initialize() override
    {
        for (unsigned index = 0; index < propertyCount; ++index) {
            auto* binding = new Velt::Action<CWideShutter>(this, &CWideShutter::OnProperty);
            const int result =
                properties.CreateProperty(NameOf(index).c_str(), "0", Velt::IntegerType, false, binding, false);
            if (result != Velt::DeviceOk) {
                delete binding;
                return result;
            }
        }
        return Velt::DeviceOk;
    }

    int Shutdown() override { return Velt::DeviceOk; }
    bool GetName(char* name) override { return CopyToHostBuffer(name, "WideShutter"); }
    bool IsBusy() override { return false; }
    int SetOpen(bool open) override
    {
        isOpen = open;
        return Velt::DeviceOk;
    }
    int GetOpen(bool& open) override
    {
        open = isOpen;
        return Velt::DeviceOk;
    }
    int Pulse() override { return Velt::UnsupportedCommand; }

private:
    // Does nothing, so that what is measured is the table and the call around the handler.
    int OnProperty(Velt::PropertyBase*, Velt::ActionKind) { return Velt::DeviceOk; }

    unsigned propertyCount;
    bool isOpen = false;
};

#endif // VELT_BENCH_WIDE_SHUTTER_H
