// The conversions of the text, float and integer property types: each operation once, with
// one branch per type.
#include "fixed_text.h"
#include "number_text.h"
#include "velt_property.h"

#include <cmath>
#include <memory>

namespace Velt {

// A numeric type hands a value of another form on to the setter of its own storage, through
// the virtual operation: a float's text and integer end in SetDouble, an integer's text and
// double in SetLong.
//
// Float values: every stored value is the value printed with DecimalPlaces decimals and
// read back. Non-finite values are refused: they have no such text, and a float property
// must be able to give its value back as a number. Finite values of any size are printed
// in full (up to 309 digits), so huge values keep their magnitude; they are integers, and
// rounding leaves them unchanged.

template <class Derived, PropertyType Type>
bool TypedProperty<Derived, Type>::SetText(const char* text)
{
    if constexpr (Type == StringType) {
        value = text;
        return true;
    } else if constexpr (Type == FloatType) {
        return SetDouble(TextToDouble(text));
    } else {
        return SetLong(TextToInt32(text));
    }
}

template <class Derived, PropertyType Type>
bool TypedProperty<Derived, Type>::SetLong(std::int32_t number)
{
    if constexpr (Type == StringType) {
        char buffer[FixedText::NumberCapacity];
        value = FixedText(buffer, sizeof buffer).Number(number).Text();
        return true;
    } else if constexpr (Type == FloatType) {
        return SetDouble(static_cast<double>(number));
    } else {
        if (!WithinLimits(static_cast<double>(number)))
            return false;
        value = number;
        return true;
    }
}

template <class Derived, PropertyType Type>
bool TypedProperty<Derived, Type>::SetDouble(double number)
{
    if constexpr (Type == StringType) {
        char buffer[NumberTextCapacity];
        value.assign(buffer, FormatTwoSignificant(number, buffer));
        return true;
    } else if constexpr (Type == FloatType) {
        if (!std::isfinite(number))
            return false;
        char buffer[NumberTextCapacity];
        FormatFixed(number, Derived::DecimalPlaces, buffer);
        const double rounded = TextToDouble(buffer);
        if (!WithinLimits(rounded))
            return false;
        value = rounded;
        return true;
    } else {
        return SetLong(TruncateToInt32(number));
    }
}

template <class Derived, PropertyType Type>
bool TypedProperty<Derived, Type>::GetText(std::string& text) const
{
    if constexpr (Type == StringType) {
        text = value;
    } else {
        char buffer[NumberTextCapacity];
        if constexpr (Type == FloatType)
            text.assign(buffer, FormatFixed(value, Derived::DecimalPlaces, buffer));
        else
            text = FixedText(buffer, sizeof buffer).Number(value).Text();
    }
    return true;
}

template <class Derived, PropertyType Type>
bool TypedProperty<Derived, Type>::GetLong(std::int32_t& number) const
{
    if constexpr (Type == StringType)
        number = TextToInt32(value.c_str());
    else if constexpr (Type == FloatType)
        number = TruncateToInt32(value);
    else
        number = value;
    return true;
}

template <class Derived, PropertyType Type>
bool TypedProperty<Derived, Type>::GetDouble(double& number) const
{
    if constexpr (Type == StringType)
        number = TextToDouble(value.c_str());
    else
        number = static_cast<double>(value);
    return true;
}

template <class Derived, PropertyType Type>
Property* TypedProperty<Derived, Type>::Clone() const
{
    auto clone = std::make_unique<Derived>();
    CopyCloneStateTo(*clone);
    TypedProperty& copy = *clone;
    copy.value = value;
    return clone.release();
}

template class TypedProperty<StringProperty, StringType>;
template class TypedProperty<FloatProperty, FloatType>;
template class TypedProperty<IntegerProperty, IntegerType>;

bool StringProperty::SetLimits(double, double) { return false; }

} // namespace Velt
