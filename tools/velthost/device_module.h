// The device module as velthost takes it: loaded, its exports resolved, its device interface
// the one velthost speaks, and its catalogue of devices read.
#ifndef VELTHOST_DEVICE_MODULE_H
#define VELTHOST_DEVICE_MODULE_H

#include "module_exports.h"
#include "module_loader.h"
#include "results.h"

#include <optional>
#include <string>
#include <vector>

// The device interface velthost is built against; a module with any other one lays out
// its devices differently, so it is never called beyond the version query.
constexpr int SupportedInterfaceVersion = 53;

// Resolves the exports, checks the interface version and fills the module's catalogue.
// On refusal it says why on standard error and returns false.
bool AcceptDeviceModule(const char* path, LoadedModule& module, ModuleExports& exports);

// A device module loaded from velthost's module operand and accepted, for as long as it lives.
class DeviceModule {
public:
    // Refuses what cannot be a module file before loading it, then loads and accepts the
    // module; on refusal says why on standard error, and Accepted() is false.
    explicit DeviceModule(const std::string& operand);
    bool Accepted() const { return accepted; }
    ModuleExports& Exports() { return exports; }

private:
    std::optional<LoadedModule> module;
    ModuleExports exports;
    bool accepted = false;
};

// The devices of the catalogue, by name and description.
std::vector<CatalogueEntry> ReadCatalogue(ModuleExports& exports);

#endif // VELTHOST_DEVICE_MODULE_H
