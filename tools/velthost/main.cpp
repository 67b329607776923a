// velthost: a console host that loads a device module and lists its catalogue.
#include "module_loader.h"

#include <cstdio>
#include <string>

namespace {

constexpr int SupportedInterfaceVersion = 53;

int ListCatalogue(const char* path)
{
    LoadedModule module{path};
    if (!module.IsLoaded()) {
        std::fprintf(stderr, "velthost: cannot load %s: %s\n", path, module.Error().c_str());
        return 2;
    }
    ModuleExports exports;
    if (!exports.Resolve(module)) {
        std::fprintf(stderr, "velthost: %s is not a device module (%s)\n", path, module.Error().c_str());
        return 2;
    }
    const int interfaceVersion = exports.GetDeviceInterfaceVersion();
    if (interfaceVersion != SupportedInterfaceVersion) {
        std::fprintf(stderr, "velthost: %s implements device interface %d; this host speaks %d\n",
                     path, interfaceVersion, SupportedInterfaceVersion);
        return 2;
    }
    exports.InitializeModuleData();
    std::printf("module version %d, device interface %d\n", exports.GetModuleVersion(), interfaceVersion);
    const unsigned count = exports.GetNumberOfDevices();
    for (unsigned index = 0; index < count; ++index) {
        char name[1024] = {};
        char description[1024] = {};
        if (!exports.GetDeviceName(index, name, sizeof name))
            continue;
        exports.GetDeviceDescription(name, description, sizeof description);
        std::printf("%-24s %s\n", name, description);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velthost MODULE\n");
        return 2;
    }
    return ListCatalogue(argv[1]);
}
