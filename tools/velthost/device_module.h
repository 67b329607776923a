// Accepting a loaded library as a device module (all eight exports, the one device
// interface this host speaks) and listing the devices it offers.
#ifndef VELTHOST_DEVICE_MODULE_H
#define VELTHOST_DEVICE_MODULE_H

#include "json_output.h"
#include "module_loader.h"

#include <string>
#include <vector>

// The device interface velthost is built against; a module with any other one lays out
// its devices differently, so it is never called beyond the version query.
constexpr int SupportedInterfaceVersion = 53;

// Why the path cannot be a module before anything loads it (a folder, a FIFO that would
// block the loader, a device file); empty for a regular file or one that does not exist,
// which the loader reports itself.
std::string NotAModuleFile(const std::string& path);

// Resolves the exports, checks the interface version and fills the module's catalogue.
// On refusal it says why on standard error and returns false.
bool AcceptDeviceModule(const char* path, LoadedModule& module, ModuleExports& exports);

// The devices of the catalogue, by name and description.
std::vector<CatalogueEntry> ReadCatalogue(ModuleExports& exports);

// The module and interface versions, then a line per device: name and description.
void PrintCatalogue(ModuleExports& exports);

#endif // VELTHOST_DEVICE_MODULE_H
