// The eight functions a device module exports to its host, by plain C names, and the
// pointer types a host uses to reach them after loading the module at run time.
#ifndef VELT_MODULE_EXPORTS_H
#define VELT_MODULE_EXPORTS_H

#include "velt_device.h"

#if defined(_WIN32)
#  define VELT_MODULE_EXPORT __declspec(dllexport)
#else
#  define VELT_MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
VELT_MODULE_EXPORT void InitializeModuleData();
VELT_MODULE_EXPORT unsigned GetNumberOfDevices();
VELT_MODULE_EXPORT bool GetDeviceName(unsigned index, char* buffer, unsigned bufferLength);
VELT_MODULE_EXPORT bool GetDeviceDescription(const char* deviceName, char* buffer, unsigned bufferLength);
VELT_MODULE_EXPORT int GetModuleVersion();
VELT_MODULE_EXPORT int GetDeviceInterfaceVersion();
VELT_MODULE_EXPORT Velt::Device* CreateDevice(const char* deviceName);
VELT_MODULE_EXPORT void DeleteDevice(Velt::Device* device);
}

// What a host looks up by name after loading a module.
using InitializeModuleDataFn = void (*)();
using GetNumberOfDevicesFn = unsigned (*)();
using GetDeviceNameFn = bool (*)(unsigned, char*, unsigned);
using GetDeviceDescriptionFn = bool (*)(const char*, char*, unsigned);
using GetModuleVersionFn = int (*)();
using GetDeviceInterfaceVersionFn = int (*)();
using CreateDeviceFn = Velt::Device* (*)(const char*);
using DeleteDeviceFn = void (*)(Velt::Device*);

#endif // VELT_MODULE_EXPORTS_H
