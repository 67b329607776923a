// Property objects: the value of one device property with its type, conversions, range,
// allowed texts, value sequence and handler binding. The property table names them.
#ifndef VELT_PROPERTY_H
#define VELT_PROPERTY_H

#include "velt_action.h"
#include "velt_device.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace Velt {

// The interface of every property value. Setters answer false when they refuse a value
// (outside the range); getters answer true, always.
class PropertyBase {
public:
    virtual ~PropertyBase() {}

    virtual PropertyType ValueType() const = 0;
    virtual bool SetText(const char* text) = 0;
    virtual bool SetLong(std::int32_t value) = 0;
    virtual bool SetDouble(double value) = 0;
    virtual bool GetText(std::string& text) const = 0;
    virtual bool GetLong(std::int32_t& value) const = 0;
    virtual bool GetDouble(double& value) const = 0;
    virtual bool HasLimits() const = 0;
    virtual double LowerLimit() const = 0;
    virtual double UpperLimit() const = 0;
    virtual bool SetLimits(double lower, double upper) = 0;
    virtual bool SetSequenceable(std::int32_t maxLength) = 0;
    virtual std::int32_t SequenceMaxLength() const = 0;
    virtual std::vector<std::string> SequenceValues() const = 0;
    virtual int ClearSequenceValues() = 0;
    virtual int AppendSequenceValue(const char* value) = 0;
    virtual int SendSequenceValues() = 0;
};

// What the three value types share: flags, range, allowed texts, sequence, binding.
class Property : public PropertyBase {
public:
    // Allowed texts in byte order; lookups by text need no temporary string.
    using AllowedValueSet = std::set<std::string, std::less<>>;

    Property() = default;
    ~Property() override;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    bool HasLimits() const override;
    double LowerLimit() const override;
    double UpperLimit() const override;
    bool SetLimits(double lower, double upper) override;
    bool SetSequenceable(std::int32_t maxLength) override;
    std::int32_t SequenceMaxLength() const override;
    std::vector<std::string> SequenceValues() const override;
    int ClearSequenceValues() override;
    int AppendSequenceValue(const char* value) override;
    int SendSequenceValues() override;

    // A new property of the same type with the same value, read-only flag, cached flag
    // and allowed texts; everything else at its defaults and no binding. Caller owns it.
    virtual Property* Clone() const = 0;

    bool IsAllowed(const char* text) const;
    void AddAllowedValue(const char* text);
    std::vector<std::string> AllowedValues() const;
    // The allowed texts without a copy, for callers that walk them on every request.
    const AllowedValueSet& AllowedValueTexts() const { return allowedValues; }

    bool IsReadOnly() const { return readOnly; }
    void SetReadOnly(bool value) { readOnly = value; }
    bool IsCached() const { return cached; }
    void SetCached(bool value) { cached = value; }
    bool IsPreInit() const { return preInit; }
    void SetPreInit(bool value) { preInit = value; }
    bool IsSequenceable() const { return sequenceable; }

    // The handler binding the property owns, or null; the caller only runs it.
    ActionFunctor* Binding() const { return binding.get(); }
    // Takes the new binding (may be null), deleting the one held before first.
    void AttachBinding(std::unique_ptr<ActionFunctor> newBinding) noexcept;

protected:
    // True when the value passes the range in force (both ends belong to it).
    bool WithinLimits(double value) const;
    // Copies what a clone keeps into a freshly constructed property of the same type.
    void CopyCloneStateTo(Property& clone) const;

private:
    bool readOnly = false;
    std::unique_ptr<ActionFunctor> binding;
    bool cached = false;
    bool preInit = true;
    bool hasLimits = false;
    bool sequenceable = false;
    double lowerLimit = 0.0;
    double upperLimit = 0.0;
    std::int32_t sequenceMaxLength = 0;
    AllowedValueSet allowedValues;
    std::vector<std::string> sequenceValues;
};

// What the three value types share: one value of the type's own storage, the six
// conversions between it and text, integers and doubles, and Clone. The conversions of
// each type are defined, one operation at a time, in typed_properties.cpp. Derived is the
// concrete class, the one that Clone makes.
template <class Derived, PropertyType Type>
class TypedProperty : public Property {
public:
    using Value = std::conditional_t<Type == StringType, std::string,
                                     std::conditional_t<Type == FloatType, double, std::int32_t>>;

    PropertyType ValueType() const override { return Type; }
    bool SetText(const char* text) override;
    bool SetLong(std::int32_t number) override;
    bool SetDouble(double number) override;
    bool GetText(std::string& text) const override;
    bool GetLong(std::int32_t& number) const override;
    bool GetDouble(double& number) const override;
    Property* Clone() const override;

private:
    Value value{};
};

// A text value. Numbers set into it are printed; it has no range.
class StringProperty : public TypedProperty<StringProperty, StringType> {
public:
    bool SetLimits(double lower, double upper) override;
};

// A double rounded to DecimalPlaces decimals, through text, before every store.
class FloatProperty : public TypedProperty<FloatProperty, FloatType> {
public:
    static constexpr std::int32_t DecimalPlaces = 4;
};

// A 32-bit signed integer.
class IntegerProperty : public TypedProperty<IntegerProperty, IntegerType> {};

// Instantiated once, in typed_properties.cpp.
extern template class TypedProperty<StringProperty, StringType>;
extern template class TypedProperty<FloatProperty, FloatType>;
extern template class TypedProperty<IntegerProperty, IntegerType>;

} // namespace Velt

#endif // VELT_PROPERTY_H
