// The conversions of the text, float and integer property types.
#include "number_text.h"
#include "velt_property.h"

#include <cmath>
#include <memory>

namespace Velt {

// ---- StringProperty

bool StringProperty::SetText(const char* text)
{
    value = text;
    return true;
}

bool StringProperty::SetLong(std::int32_t number)
{
    char buffer[NumberTextCapacity];
    value.assign(buffer, FormatInt32(number, buffer));
    return true;
}

bool StringProperty::SetDouble(double number)
{
    char buffer[NumberTextCapacity];
    value.assign(buffer, FormatTwoSignificant(number, buffer));
    return true;
}

bool StringProperty::GetText(std::string& text) const
{
    text = value;
    return true;
}

bool StringProperty::GetLong(std::int32_t& number) const
{
    number = TextToInt32(value.c_str());
    return true;
}

bool StringProperty::GetDouble(double& number) const
{
    number = TextToDouble(value.c_str());
    return true;
}

bool StringProperty::SetLimits(double, double)
{
    return false;
}

Property* StringProperty::Clone() const
{
    auto clone = std::make_unique<StringProperty>();
    CopyCloneStateTo(*clone);
    clone->value = value;
    return clone.release();
}

// ---- FloatProperty
//
// Every stored value is the value printed with decimalPlaces decimals and read back.
// Non-finite values are refused: they have no such text, and a float property must be
// able to give its value back as a number. Finite values of any size are printed in
// full (up to 309 digits), so huge values keep their magnitude; they are integers, and
// rounding leaves them unchanged.

bool FloatProperty::SetText(const char* text)
{
    return SetDouble(TextToDouble(text));
}

bool FloatProperty::SetLong(std::int32_t number)
{
    return SetDouble(static_cast<double>(number));
}

bool FloatProperty::SetDouble(double number)
{
    if (!std::isfinite(number))
        return false;
    char buffer[NumberTextCapacity];
    FormatFixed(number, decimalPlaces, buffer);
    const double rounded = TextToDouble(buffer);
    if (!WithinLimits(rounded))
        return false;
    value = rounded;
    return true;
}

bool FloatProperty::GetText(std::string& text) const
{
    char buffer[NumberTextCapacity];
    text.assign(buffer, FormatFixed(value, decimalPlaces, buffer));
    return true;
}

bool FloatProperty::GetLong(std::int32_t& number) const
{
    number = TruncateToInt32(value);
    return true;
}

bool FloatProperty::GetDouble(double& number) const
{
    number = value;
    return true;
}

Property* FloatProperty::Clone() const
{
    auto clone = std::make_unique<FloatProperty>();
    CopyCloneStateTo(*clone);
    clone->value = value;
    return clone.release();
}

// ---- IntegerProperty

bool IntegerProperty::SetText(const char* text)
{
    return SetLong(TextToInt32(text));
}

bool IntegerProperty::SetLong(std::int32_t number)
{
    if (!WithinLimits(static_cast<double>(number)))
        return false;
    value = number;
    return true;
}

bool IntegerProperty::SetDouble(double number)
{
    return SetLong(TruncateToInt32(number));
}

bool IntegerProperty::GetText(std::string& text) const
{
    char buffer[NumberTextCapacity];
    text.assign(buffer, FormatInt32(value, buffer));
    return true;
}

bool IntegerProperty::GetLong(std::int32_t& number) const
{
    number = value;
    return true;
}

bool IntegerProperty::GetDouble(double& number) const
{
    number = static_cast<double>(value);
    return true;
}

Property* IntegerProperty::Clone() const
{
    auto clone = std::make_unique<IntegerProperty>();
    CopyCloneStateTo(*clone);
    clone->value = value;
    return clone.release();
}

} // namespace Velt
