// Properties declared as data: a device lists its properties as rows of one constexpr
// table, and the framework creates from it, in order, whatever the property table lacks.
#ifndef VELT_PROPERTY_DEFINITIONS_H
#define VELT_PROPERTY_DEFINITIONS_H

#include "property_table.h"
#include "velt_action.h"
#include "velt_device.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Velt {

// The most allowed texts one row can list; a longer list does not compile.
constexpr std::size_t MaxAllowedValues = 4;

// The allowed texts of a row, written {"0", "1"}; the places after the last text stay null.
// An empty list allows every value.
struct AllowedTexts {
    const char* texts[MaxAllowedValues] = {};
};

// All of a row but its handler; this part needs no device type.
struct PropertyShape {
    constexpr PropertyShape(const char* name, PropertyType type, bool readOnly, const char* initialValue,
                            AllowedTexts allowedValues, bool preInit)
        : name(name), type(type), readOnly(readOnly), initialValue(initialValue), allowedValues(allowedValues),
          preInit(preInit)
    {}

    const char* name;
    PropertyType type;
    bool readOnly;
    const char* initialValue;
    AllowedTexts allowedValues;
    bool preInit;
};

// The handler of a row: none, a member function bound through Action<Device>, or one
// taking a fixed argument bound through ActionEx<Device> with that argument.
template <class Device>
class PropertyHandler {
public:
    using Plain = int (Device::*)(PropertyBase*, ActionKind);
    using WithArgument = int (Device::*)(PropertyBase*, ActionKind, std::int32_t);

    constexpr PropertyHandler() = default;
    constexpr PropertyHandler(Plain handler) : plain(handler) {}
    constexpr PropertyHandler(WithArgument handler, std::int32_t argument) : withArgument(handler), argument(argument)
    {}

    // A new binding of the handler to that device, or null for a row without a handler.
    std::unique_ptr<ActionFunctor> Bind(Device& device) const
    {
        if (withArgument != nullptr)
            return std::make_unique<ActionEx<Device>>(&device, withArgument, argument);
        if (plain != nullptr)
            return std::make_unique<Action<Device>>(&device, plain);
        return nullptr;
    }

private:
    Plain plain = nullptr;
    WithArgument withArgument = nullptr;
    std::int32_t argument = 0;
};

// One property of a device, as a row of a constexpr table:
//   {"Shutter", IntegerType, false, "0", {"0", "1"}, &Device::OnShutter}
//   {"Line 3", IntegerType, false, "0", {"0", "1"}, {&Device::OnLine, 3}}
//   {"Name", StringType, true, "the name"}
// Allowed values, handler and pre-init may be left out: none, none, false.
template <class Device>
struct PropertyDefinition : PropertyShape {
    PropertyHandler<Device> handler;

    constexpr PropertyDefinition(const char* name, PropertyType type, bool readOnly, const char* initialValue,
                                 AllowedTexts allowedValues = {}, PropertyHandler<Device> handler = {},
                                 bool preInit = false)
        : PropertyShape(name, type, readOnly, initialValue, allowedValues, preInit), handler(handler)
    {}
};

// Creates one row's property, with its allowed texts, and the binding given. The binding
// goes to the property only when the table answers DeviceOk; otherwise it is freed here.
// Returns the table's answer.
int CreateDefinedProperty(PropertyTable& table, const PropertyShape& shape, std::unique_ptr<ActionFunctor> binding);

// Creates, in order, the property of every row whose name the table does not hold yet,
// bound to the device. A row whose name the table holds is kept as it is, binding and all,
// so that running this again after a shutdown keeps the properties; but a row repeating
// the name of an earlier row is created all the same, and the table refuses it as a
// duplicate. The first nonzero answer of the table ends the walk and is returned.
template <class Device>
int CreateMissingProperties(PropertyTable& table, Device& device, const PropertyDefinition<Device>* definitions,
                            std::size_t count)
{
    for (std::size_t row = 0; row < count; ++row) {
        const PropertyDefinition<Device>& definition = definitions[row];
        if (table.Find(definition.name) != nullptr) {
            bool repeated = false;
            for (std::size_t earlier = 0; earlier < row && !repeated; ++earlier)
                repeated = std::strcmp(definitions[earlier].name, definition.name) == 0;
            if (!repeated)
                continue;
        }
        const int result = CreateDefinedProperty(table, definition, definition.handler.Bind(device));
        if (result != DeviceOk)
            return result;
    }
    return DeviceOk;
}

template <class Device, std::size_t Count>
int CreateMissingProperties(PropertyTable& table, Device& device,
                            const PropertyDefinition<Device> (&definitions)[Count])
{
    return CreateMissingProperties(table, device, definitions, Count);
}

} // namespace Velt

#endif // VELT_PROPERTY_DEFINITIONS_H
