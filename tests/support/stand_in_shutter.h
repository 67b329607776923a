// A stand-in shutter built straight on the framework's CShutterBase for the tests and the
// benchmarks: the properties it is given, bound or not, and handlers that answer set codes.
#ifndef VELT_TEST_STAND_IN_SHUTTER_H
#define VELT_TEST_STAND_IN_SHUTTER_H

#include "shutter_base.h"
#include "velt_action.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct StandInProperty {
    std::string name;
    std::string value;
    Velt::PropertyType type = Velt::IntegerType;
    bool bound = true; // a handler of the stand-in is attached
    bool readOnly = false;
    bool preInit = false;
    std::vector<std::string> allowed;
    bool hasLimits = false;
    double lower = 0;
    double upper = 0;
};

// The stand-in's behaviour for any device class built on it; Derived is that class, as the
// device base needs it to destroy the device as a whole.
template <class Derived>
class CStandInShutterBase : public CShutterBase<Derived> {
public:
    struct Call {
        std::string property;
        Velt::ActionKind kind;
    };

    // What the handler of one bound property does and answers.
    struct Answers {
        int onWrite = Velt::DeviceOk;    // WriteApplied
        int onSequence = Velt::DeviceOk; // SequenceLoaded, SequenceStart, SequenceStop
        // Set on the property at SequenceableQuery, which answers DeviceOk; 0: not sequenceable.
        std::int32_t sequenceMaxLength = 0;
        std::string lastWritten; // the text at the latest WriteApplied
    };

    // Properties are made by Initialize, in this order; with recordCalls off the handlers
    // neither allocate nor keep anything, so that what is measured is the table alone.
    CStandInShutterBase(std::vector<StandInProperty> propertyList, std::string name, bool recordCalls = true)
        : propertyList(std::move(propertyList)), name(std::move(name)), recordCalls(recordCalls),
          answers(this->propertyList.size())
    {}

    // count bound integer properties "Property 00000" onwards: fixed width, so that name
    // order is index order.
    static std::vector<StandInProperty> Numbered(unsigned count)
    {
        std::vector<StandInProperty> list(count);
        for (unsigned index = 0; index < count; ++index) {
            list[index].name = NumberedName(index);
            list[index].value = "0";
        }
        return list;
    }

    static std::string NumberedName(unsigned index)
    {
        char text[32];
        std::snprintf(text, sizeof text, "Property %05u", index);
        return text;
    }

    int Initialize() override { return CreateProperties(); }

    // Makes the given properties in the table; a device that has them from its creation on
    // calls it from its constructor.
    int CreateProperties()
    {
        for (std::size_t index = 0; index < propertyList.size(); ++index) {
            const StandInProperty& definition = propertyList[index];
            std::unique_ptr<Velt::ActionFunctor> binding;
            if (definition.bound) {
                binding = std::make_unique<Velt::ActionEx<Derived>>(
                    static_cast<Derived*>(this), &CStandInShutterBase::OnProperty, static_cast<std::int32_t>(index));
            }
            std::vector<const char*> allowed;
            for (const std::string& text : definition.allowed)
                allowed.push_back(text.c_str());
            const int result = this->properties.CreateProperty(definition.name.c_str(), definition.value.c_str(),
                                                               definition.type, definition.readOnly, std::move(binding),
                                                               definition.preInit, allowed.data(), allowed.size());
            if (result != Velt::DeviceOk)
                return result;
            if (definition.hasLimits)
                this->properties.Find(definition.name.c_str())->SetLimits(definition.lower, definition.upper);
        }
        return Velt::DeviceOk;
    }

    int Shutdown() override { return Velt::DeviceOk; }
    bool GetName(char* buffer) override { return CopyToHostBuffer(buffer, name); }
    bool IsBusy() override { return false; }
    int SetOpen(bool open) override
    {
        isOpen = open;
        return Velt::DeviceOk;
    }
    int GetOpen(bool& open) override
    {
        open = isOpen;
        return Velt::DeviceOk;
    }
    int Pulse() override { return Velt::UnsupportedCommand; }

    // The answers of the named property's handler; a name the stand-in was not given is a
    // mistake of the test, and throws.
    Answers& AnswersOf(const std::string& property)
    {
        for (std::size_t index = 0; index < propertyList.size(); ++index) {
            if (propertyList[index].name == property)
                return answers[index];
        }
        throw std::invalid_argument("the stand-in shutter has no property named \"" + property + "\"");
    }

    // Makes a property sequenceable without asking its handler.
    void MakeSequenceable(const char* property, std::int32_t maxLength)
    {
        this->properties.Find(property)->SetSequenceable(maxLength);
    }

    int CallsOf(const char* property, Velt::ActionKind kind) const
    {
        int count = 0;
        for (const Call& call : calls)
            count += call.property == property && call.kind == kind;
        return count;
    }

    std::vector<Call> calls;

protected:
    ~CStandInShutterBase() = default;

    // The properties, in the order given.
    const std::vector<StandInProperty>& PropertyList() const { return propertyList; }

private:
    int OnProperty(Velt::PropertyBase* property, Velt::ActionKind kind, std::int32_t index)
    {
        Answers& answer = answers[static_cast<std::size_t>(index)];
        if (recordCalls)
            calls.push_back({propertyList[static_cast<std::size_t>(index)].name, kind});
        switch (kind) {
        case Velt::WriteApplied:
            if (recordCalls)
                property->GetText(answer.lastWritten);
            return answer.onWrite;
        case Velt::SequenceableQuery:
            property->SetSequenceable(answer.sequenceMaxLength);
            return Velt::DeviceOk;
        case Velt::SequenceLoaded:
        case Velt::SequenceStart:
        case Velt::SequenceStop:
            return answer.onSequence;
        default:
            return Velt::DeviceOk;
        }
    }

    std::vector<StandInProperty> propertyList;
    std::string name;
    bool recordCalls;
    std::vector<Answers> answers;
    bool isOpen = false;
};

class CStandInShutter : public CStandInShutterBase<CStandInShutter> {
public:
    using CStandInShutterBase::CStandInShutterBase;
};

#endif // VELT_TEST_STAND_IN_SHUTTER_H
