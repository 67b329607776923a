// Creating one property from its row: the part of the walk over a device's definitions
// that does not depend on the device type.
#include "property_definitions.h"

namespace Velt {

int CreateDefinedProperty(PropertyTable& table, const PropertyShape& shape, std::unique_ptr<ActionFunctor> binding)
{
    const int result =
        table.CreateProperty(shape.name, shape.initialValue, shape.type, shape.readOnly, binding.get(), shape.preInit);
    if (result != DeviceOk)
        return result;
    // The property owns it now.
    static_cast<void>(binding.release());
    for (const char* text : shape.allowedValues.texts) {
        if (text == nullptr)
            break;
        table.AddAllowedValue(shape.name, text);
    }
    return DeviceOk;
}

} // namespace Velt
