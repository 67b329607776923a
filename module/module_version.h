// The two versions this module reports to a host: its set of exported functions and the
// device interface its devices implement. Constants of the build, kept in one place.
#ifndef VELT_MODULE_VERSION_H
#define VELT_MODULE_VERSION_H

// The hosts' contract for this set of exports, not the product's release (that is CMake's).
constexpr int ModuleVersion = 7;
constexpr int DeviceInterfaceVersion = 53;

#endif // VELT_MODULE_VERSION_H
