// velthost's --json output: one JSON object per line on standard output for each command
// and for the catalogue, for jq and test scripts.
#ifndef VELTHOST_JSON_OUTPUT_H
#define VELTHOST_JSON_OUTPUT_H

#include "command_result.h"

#include <string>
#include <vector>

struct CatalogueEntry {
    std::string name;
    std::string description;
};

// {"command", "ok", "code", "text", and what the command produced}; "ms" with timing.
void WriteJsonResult(const CommandResult& result, bool timing);

// {"moduleVersion", "interfaceVersion", "devices": [{"name", "description"}]}.
void WriteJsonCatalogue(int moduleVersion, int interfaceVersion, const std::vector<CatalogueEntry>& devices);

#endif // VELTHOST_JSON_OUTPUT_H
