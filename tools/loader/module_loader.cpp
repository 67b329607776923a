#include "module_loader.h"

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
std::string LastWindowsError()
{
    const DWORD code = GetLastError();
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    std::string message(text, length);
    // System messages end with a line break; the caller puts the text into its own line.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return "error " + std::to_string(code) + (message.empty() ? "" : ": " + message);
}

// LoadLibrary wants backslashes; paths from a build system or a user often have slashes.
std::string WindowsPath(std::string path)
{
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}
#endif

} // namespace

LoadedModule::LoadedModule(const std::string& path)
{
#if defined(_WIN32)
    // A missing dependency (nicaiu.dll) must come back as an error, not as a system dialog
    // that a console or service host cannot answer.
    DWORD previousMode = 0;
    const BOOL modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    handle = reinterpret_cast<void*>(LoadLibraryA(WindowsPath(path).c_str()));
    if (handle == nullptr)
        error = LastWindowsError();
    if (modeSet)
        SetThreadErrorMode(previousMode, nullptr);
#else
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        error = dlerror();
#endif
}

LoadedModule::~LoadedModule() { Unload(); }

void* LoadedModule::Symbol(const char* name)
{
    if (handle == nullptr)
        return nullptr;
#if defined(_WIN32)
    void* symbol = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
    if (symbol == nullptr)
        error = LastWindowsError();
#else
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr)
        error = dlerror();
#endif
    return symbol;
}

void LoadedModule::Unload()
{
    if (handle == nullptr)
        return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
    handle = nullptr;
}

bool ModuleExports::Resolve(LoadedModule& module)
{
    InitializeModuleData = module.Function<InitializeModuleDataFn>("InitializeModuleData");
    GetNumberOfDevices = module.Function<GetNumberOfDevicesFn>("GetNumberOfDevices");
    GetDeviceName = module.Function<GetDeviceNameFn>("GetDeviceName");
    GetDeviceDescription = module.Function<GetDeviceDescriptionFn>("GetDeviceDescription");
    GetModuleVersion = module.Function<GetModuleVersionFn>("GetModuleVersion");
    GetDeviceInterfaceVersion = module.Function<GetDeviceInterfaceVersionFn>("GetDeviceInterfaceVersion");
    CreateDevice = module.Function<CreateDeviceFn>("CreateDevice");
    DeleteDevice = module.Function<DeleteDeviceFn>("DeleteDevice");
    return InitializeModuleData && GetNumberOfDevices && GetDeviceName && GetDeviceDescription && GetModuleVersion &&
           GetDeviceInterfaceVersion && CreateDevice && DeleteDevice;
}
