// Loads a device module the way a host does (dlopen or LoadLibrary) and reaches its
// exports by their plain names. Shared by the console host and the end-to-end tests.
#ifndef VELT_MODULE_LOADER_H
#define VELT_MODULE_LOADER_H

#include "module_exports.h"
#include "shared_library.h"

#include <string>

class LoadedModule {
public:
    explicit LoadedModule(const std::string& path);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool IsLoaded() const { return library.IsOpen(); }
    // Why loading or the last lookup failed, in the platform's words.
    const std::string& Error() const { return error; }

    // The export of that name, or null.
    void* Symbol(const char* name);

    template <typename Fn>
    Fn Function(const char* name)
    {
        return reinterpret_cast<Fn>(Symbol(name));
    }

    // Unloads now; the destructor does nothing afterwards.
    void Unload();

private:
    SharedLibrary library;
    std::string error;
};

// The eight exports of a device module, looked up once.
struct ModuleExports {
    InitializeModuleDataFn InitializeModuleData = nullptr;
    GetNumberOfDevicesFn GetNumberOfDevices = nullptr;
    GetDeviceNameFn GetDeviceName = nullptr;
    GetDeviceDescriptionFn GetDeviceDescription = nullptr;
    GetModuleVersionFn GetModuleVersion = nullptr;
    GetDeviceInterfaceVersionFn GetDeviceInterfaceVersion = nullptr;
    CreateDeviceFn CreateDevice = nullptr;
    DeleteDeviceFn DeleteDevice = nullptr;

    // True when every export was found.
    bool Resolve(LoadedModule& module);
};

#endif // VELT_MODULE_LOADER_H
