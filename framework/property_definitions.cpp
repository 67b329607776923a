// Creating one property from its row: the part of the walk over a device's definitions
// that does not depend on the device type.
#include "property_definitions.h"

#include <utility>

namespace Velt {

int CreateDefinedProperty(PropertyTable& table, const PropertyShape& shape, std::unique_ptr<ActionFunctor> binding)
{
    std::size_t allowedCount = 0;
    while (allowedCount < MaxAllowedValues && shape.allowedValues.texts[allowedCount] != nullptr)
        ++allowedCount;
    // The property and its allowed texts join the table together or not at all: a row is
    // never left half made for a later run to skip.
    return table.CreateProperty(shape.name, shape.initialValue, shape.type, shape.readOnly, std::move(binding),
                                shape.preInit, shape.allowedValues.texts, allowedCount);
}

} // namespace Velt
