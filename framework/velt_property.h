// Property objects: the value of one device property with its type, conversions, range,
// allowed texts, value sequence and handler binding. The property table names them.
#ifndef VELT_PROPERTY_H
#define VELT_PROPERTY_H

#include "velt_device.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Velt {

class ActionFunctor;

// The interface of every property value. Setters answer false when they refuse a value
// (outside the range); getters always succeed.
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

    ActionFunctor* Binding() const { return binding; }
    // Takes ownership of the new binding (may be null) and deletes the one held before.
    void AttachBinding(ActionFunctor* newBinding);

protected:
    // True when the value passes the range in force (both ends belong to it).
    bool WithinLimits(double value) const;
    // Copies what a clone keeps into a freshly constructed property of the same type.
    void CopyCloneStateTo(Property& clone) const;

private:
    bool readOnly = false;
    ActionFunctor* binding = nullptr;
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

// A text value. Numbers set into it are printed; it has no range.
class StringProperty : public Property {
public:
    PropertyType ValueType() const override { return StringType; }
    bool SetText(const char* text) override;
    bool SetLong(std::int32_t value) override;
    bool SetDouble(double value) override;
    bool GetText(std::string& text) const override;
    bool GetLong(std::int32_t& value) const override;
    bool GetDouble(double& value) const override;
    bool SetLimits(double lower, double upper) override;
    Property* Clone() const override;

private:
    std::string value;
};

// A double rounded to four decimals, through text, before every store.
class FloatProperty : public Property {
public:
    PropertyType ValueType() const override { return FloatType; }
    bool SetText(const char* text) override;
    bool SetLong(std::int32_t value) override;
    bool SetDouble(double value) override;
    bool GetText(std::string& text) const override;
    bool GetLong(std::int32_t& value) const override;
    bool GetDouble(double& value) const override;
    Property* Clone() const override;

private:
    double value = 0.0;
    std::int32_t decimalPlaces = 4;
};

// A 32-bit signed integer.
class IntegerProperty : public Property {
public:
    PropertyType ValueType() const override { return IntegerType; }
    bool SetText(const char* text) override;
    bool SetLong(std::int32_t value) override;
    bool SetDouble(double value) override;
    bool GetText(std::string& text) const override;
    bool GetLong(std::int32_t& value) const override;
    bool GetDouble(double& value) const override;
    Property* Clone() const override;

private:
    std::int32_t value = 0;
};

} // namespace Velt

#endif // VELT_PROPERTY_H
