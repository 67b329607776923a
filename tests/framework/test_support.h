// Helpers shared by the framework tests: a new property of each value type, a fake device
// whose handlers record every call, a binding that counts its destructions, a table's names.
#ifndef VELT_TEST_SUPPORT_H
#define VELT_TEST_SUPPORT_H

#include "property_table.h"
#include "velt_action.h"
#include "velt_property.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VeltTest {

inline std::unique_ptr<Velt::Property> MakeProperty(Velt::PropertyType type)
{
    switch (type) {
    case Velt::StringType:
        return std::make_unique<Velt::StringProperty>();
    case Velt::FloatType:
        return std::make_unique<Velt::FloatProperty>();
    case Velt::IntegerType:
        return std::make_unique<Velt::IntegerProperty>();
    }
    return nullptr;
}

inline const char* TypeName(Velt::PropertyType type)
{
    switch (type) {
    case Velt::StringType:
        return "String";
    case Velt::FloatType:
        return "Float";
    case Velt::IntegerType:
        return "Integer";
    }
    return "?";
}

// How a case hands its value to a property: as text, as a 32-bit integer or as a double.
enum class Input { Text, Long, Double };

// Sets the property through the setter the input names; the setter's answer.
inline bool ApplyInput(Velt::PropertyBase& property, Input input, const char* text, double number)
{
    switch (input) {
    case Input::Text:
        return property.SetText(text);
    case Input::Long:
        return property.SetLong(static_cast<std::int32_t>(number));
    case Input::Double:
        return property.SetDouble(number);
    }
    return false;
}

inline std::string TextOf(const Velt::PropertyBase& property)
{
    std::string text;
    property.GetText(text);
    return text;
}

// One handler call as the device saw it, with the property's text at that moment.
struct HandlerCall {
    Velt::PropertyBase* property;
    Velt::ActionKind kind;
    std::int32_t argument; // -1 for the handler that takes none
    std::string textAtCall;
};

// A device whose handlers record every call and answer a chosen code.
class RecordingDevice {
public:
    std::vector<HandlerCall> calls;
    // What every handler answers, unless resultForArgument names the call's argument.
    int result = Velt::DeviceOk;
    std::map<std::int32_t, int> resultForArgument;
    // When set, a ReadRequested handler stores this text into its property, as a device
    // that fetches the current value from its hardware does.
    const char* textLoadedOnRead = nullptr;

    int OnProperty(Velt::PropertyBase* property, Velt::ActionKind kind) { return Record(property, kind, -1); }

    int OnMember(Velt::PropertyBase* property, Velt::ActionKind kind, std::int32_t argument)
    {
        return Record(property, kind, argument);
    }

private:
    int Record(Velt::PropertyBase* property, Velt::ActionKind kind, std::int32_t argument)
    {
        calls.push_back({property, kind, argument, TextOf(*property)});
        if (kind == Velt::ReadRequested && textLoadedOnRead != nullptr)
            property->SetText(textLoadedOnRead);
        const auto found = resultForArgument.find(argument);
        return found != resultForArgument.end() ? found->second : result;
    }
};

// A binding to RecordingDevice::OnMember that counts how often it is destroyed.
class CountedBinding : public Velt::ActionEx<RecordingDevice> {
public:
    CountedBinding(RecordingDevice& device, std::int32_t argument, int& destroyed)
        : Velt::ActionEx<RecordingDevice>(&device, &RecordingDevice::OnMember, argument), destroyed(destroyed)
    {}
    ~CountedBinding() override { ++destroyed; }

private:
    int& destroyed;
};

// Every name of the table, in the order NameAt walks them.
inline std::vector<std::string> AllNames(const PropertyTable& table)
{
    std::vector<std::string> names;
    std::string name;
    for (unsigned i = 0; table.NameAt(i, name); ++i)
        names.push_back(name);
    return names;
}

} // namespace VeltTest

#endif // VELT_TEST_SUPPORT_H
