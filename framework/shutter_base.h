// The base of shutter devices: the device base with the host interface fixed to
// Velt::Shutter. A device built on it supplies SetOpen, GetOpen and Pulse.
#ifndef VELT_SHUTTER_BASE_H
#define VELT_SHUTTER_BASE_H

#include "device_base.h"

template <class Derived>
class CShutterBase : public CDeviceBase<Velt::Shutter, Derived> {
protected:
    ~CShutterBase() {}
};

#endif // VELT_SHUTTER_BASE_H
