// A module loaded by path through the one shared-library unit, with its failures kept as text.
#include "module_loader.h"

#include "fixed_text.h"

namespace {

// The system's words for why this thread's last load or lookup failed.
std::string LastFailure()
{
    // Room for the longest path a system message names and the sentence after it.
    char text[8192];
    FixedText writer(text, sizeof text);
    SharedLibrary::AppendFailure(writer, nullptr);
    return std::string(writer.Text());
}

// The path as the system's loader takes it: LoadLibrary wants backslashes.
std::string SystemPath(std::string path)
{
#if defined(_WIN32)
    SharedLibraryText::MendSlashes(path.data());
#endif
    return path;
}

} // namespace

LoadedModule::LoadedModule(const std::string& path)
{
    if (!library.Open(SystemPath(path).c_str()))
        error = LastFailure();
}

LoadedModule::~LoadedModule() { Unload(); }

void* LoadedModule::Symbol(const char* name)
{
    if (!library.IsOpen())
        return nullptr;
    void* symbol = library.Find(name);
    if (symbol == nullptr)
        error = LastFailure();
    return symbol;
}

void LoadedModule::Unload() { library.Close(); }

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
