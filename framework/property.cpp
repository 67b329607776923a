// What the three property value types share: range, allowed texts, sequence, binding.
#include "velt_action.h"
#include "velt_property.h"

#include <new>
#include <utility>

namespace Velt {

Property::~Property() = default;

bool Property::HasLimits() const { return hasLimits; }

double Property::LowerLimit() const { return hasLimits ? lowerLimit : 0.0; }

double Property::UpperLimit() const { return hasLimits ? upperLimit : 0.0; }

bool Property::SetLimits(double lower, double upper)
{
    // A refused call removes a range that was in force; the limits are stored either way.
    hasLimits = allowedValues.empty() && lower < upper;
    lowerLimit = lower;
    upperLimit = upper;
    return hasLimits;
}

bool Property::SetSequenceable(std::int32_t maxLength)
{
    sequenceMaxLength = maxLength;
    sequenceable = maxLength != 0;
    return sequenceable;
}

std::int32_t Property::SequenceMaxLength() const { return sequenceMaxLength; }

std::vector<std::string> Property::SequenceValues() const { return sequenceValues; }

int Property::ClearSequenceValues()
{
    sequenceValues.clear();
    return DeviceOk;
}

int Property::AppendSequenceValue(const char* value)
{
    try {
        // push_back leaves the list as it was when it cannot grow.
        sequenceValues.push_back(value);
    } catch (...) {
        return DeviceError;
    }
    // A negative maximum, taken as unsigned, admits any length.
    const auto maximum = static_cast<std::uint32_t>(SequenceMaxLength());
    return sequenceValues.size() > maximum ? SequenceTooLarge : DeviceOk;
}

int Property::SendSequenceValues() { return binding != nullptr ? binding->Execute(this, SequenceLoaded) : DeviceOk; }

bool Property::IsAllowed(const char* text) const
{
    return allowedValues.empty() || allowedValues.find(std::string_view(text)) != allowedValues.end();
}

void Property::AddAllowedValue(const char* text)
{
    allowedValues.emplace(text);
    // Allowed texts and a range are never in force together.
    hasLimits = false;
}

std::vector<std::string> Property::AllowedValues() const
{
    return std::vector<std::string>(allowedValues.begin(), allowedValues.end());
}

void Property::AttachBinding(std::unique_ptr<ActionFunctor> newBinding) noexcept
{
    binding.reset();
    binding = std::move(newBinding);
}

bool Property::WithinLimits(double value) const { return !hasLimits || !(lowerLimit > value || value > upperLimit); }

void Property::CopyCloneStateTo(Property& clone) const
{
    clone.readOnly = readOnly;
    clone.allowedValues = allowedValues;
    clone.cached = cached;
}

} // namespace Velt
