// Handler bindings: tie a property to a member function of its device, which the property
// table and device base run when the property is read, written or sequenced.
#ifndef VELT_ACTION_H
#define VELT_ACTION_H

#include "velt_device.h"

#include <cstdint>

namespace Velt {

class PropertyBase;

class ActionFunctor {
public:
    virtual ~ActionFunctor() {}
    virtual int Execute(PropertyBase* property, ActionKind kind) = 0;
};

// Calls handler(property, kind) on the device.
template <class T>
class Action : public ActionFunctor {
public:
    using Handler = int (T::*)(PropertyBase*, ActionKind);

    Action(T* device, Handler handler) : device(device), handler(handler) {}

    int Execute(PropertyBase* property, ActionKind kind) override { return (device->*handler)(property, kind); }

private:
    T* device;
    Handler handler;
};

// Calls handler(property, kind, argument) on the device: one handler serves a family of
// like properties, the fixed argument telling which member is meant.
template <class T>
class ActionEx : public ActionFunctor {
public:
    using Handler = int (T::*)(PropertyBase*, ActionKind, std::int32_t);

    ActionEx(T* device, Handler handler, std::int32_t argument) : device(device), handler(handler), argument(argument)
    {}

    int Execute(PropertyBase* property, ActionKind kind) override
    {
        return (device->*handler)(property, kind, argument);
    }

private:
    T* device;
    Handler handler;
    std::int32_t argument;
};

} // namespace Velt

#endif // VELT_ACTION_H
