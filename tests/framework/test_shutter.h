// A small shutter built on CShutterBase for the device base tests: it implements only the
// operations a concrete device must, and its handlers record calls and return set codes.
#ifndef VELT_TEST_SHUTTER_H
#define VELT_TEST_SHUTTER_H

#include "shutter_base.h"
#include "velt_action.h"

#include <string>
#include <vector>

// Initialize registers four properties, and two of them are bound to private handlers that run
// when the property code raises an action. Each handler first appends to calls and then answers
// from the public result fields, so a test sets those fields beforehand and inspects calls,
// CallsOf and lastHubId afterwards. Initialize has to run before MakePlainSequenceable, which
// looks up a property created there.
class CTestShutter : public CShutterBase<CTestShutter> {
public:
    struct Call {
        std::string property;
        Velt::ActionKind kind;
    };

    // What the handlers do and answer.
    int hubIdResult = Velt::DeviceOk;
    // Answers each "Seq" action except SequenceableQuery, so a failure code set here also reaches
    // any ordinary read or write of "Seq" that raises an action.
    int sequenceResult = Velt::DeviceOk;
    bool becomeSequenceable = false;
    std::vector<Call> calls;
    std::string lastHubId;

    bool IsBusy() override { return false; }

    // "HubID" and "Seq" are bound, "Plain" is not; "Choice" has allowed values.
    int Initialize() override
    {
        // Each later creation runs only while result is still DeviceOk, so the code returned is
        // that of the first creation that failed.
        int result = properties.CreateProperty("HubID", "", Velt::StringType, false,
                                               new Velt::Action<CTestShutter>(this, &CTestShutter::OnHubId), false);
        if (result == Velt::DeviceOk)
            result = properties.CreateProperty("Seq", "0", Velt::IntegerType, false,
                                               new Velt::Action<CTestShutter>(this, &CTestShutter::OnSeq), false);
        if (result == Velt::DeviceOk)
            result = properties.CreateProperty("Plain", "7", Velt::IntegerType, true, nullptr, true);
        if (result == Velt::DeviceOk)
            result = properties.CreateProperty("Choice", "Off", Velt::StringType, false, nullptr, false);
        properties.AddAllowedValue("Choice", "On");
        properties.AddAllowedValue("Choice", "Off");
        return result;
    }

    int Shutdown() override { return Velt::DeviceOk; }
    bool GetName(char* name) override { return CopyToHostBuffer(name, "TestShutter"); }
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

    // Makes "Plain" sequenceable without any handler.
    void MakePlainSequenceable() { properties.Find("Plain")->SetSequenceable(3); }

    int CallsOf(const char* property, Velt::ActionKind kind) const
    {
        int count = 0;
        // The comparison yields a bool that adds 1 or 0: with calls HubID/WriteApplied,
        // Seq/WriteApplied, HubID/WriteApplied, asking for "HubID" and WriteApplied gives 2.
        for (const Call& call : calls)
            count += call.property == property && call.kind == kind;
        return count;
    }

private:
    int OnHubId(Velt::PropertyBase* property, Velt::ActionKind kind)
    {
        calls.push_back({"HubID", kind});
        // The text is captured before hubIdResult is returned, so lastHubId shows the attempted
        // value even when the handler answers a failure.
        if (kind == Velt::WriteApplied)
            property->GetText(lastHubId);
        return kind == Velt::WriteApplied ? hubIdResult : Velt::DeviceOk;
    }

    int OnSeq(Velt::PropertyBase* property, Velt::ActionKind kind)
    {
        calls.push_back({"Seq", kind});
        // The answer is renewed on every query, so flipping becomeSequenceable between two queries
        // takes effect at the second one.
        if (kind == Velt::SequenceableQuery)
            property->SetSequenceable(becomeSequenceable ? 2 : 0);
        return kind == Velt::SequenceableQuery ? Velt::DeviceOk : sequenceResult;
    }

    bool isOpen = false;
};

#endif // VELT_TEST_SHUTTER_H
