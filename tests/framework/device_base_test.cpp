// The device base as a host sees it: every common operation driven through Velt::Device
// and Velt::Shutter pointers of a small shutter built on CShutterBase.
#include "stand_in_shutter.h"
#include "text_edges.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The fixture initializes a shutter with four properties, and its tests compare return codes,
// output arguments and description texts. Tests steer the shutter through `device`, setting
// handler answers and counting handler calls, while requests go through `host`, which points to
// the same object. State carries over between requests: one can leave a property name behind as
// error detail, and describing a known code uses it up, so the order of calls inside a test
// matters. Two further tests use subclasses of their own, one to replace the sequenceable query
// and one to record a failure reason.
StandInProperty Property(const char* name, const char* value, Velt::PropertyType type)
{
    StandInProperty property;
    property.name = name;
    property.value = value;
    property.type = type;
    return property;
}

// "HubID" and "Seq" are bound; "Plain" is not, and is read-only and pre-init; "Choice" is
// not bound and has allowed values.
std::vector<StandInProperty> TestProperties()
{
    StandInProperty plain = Property("Plain", "7", Velt::IntegerType);
    plain.bound = false;
    plain.readOnly = true;
    plain.preInit = true;
    StandInProperty choice = Property("Choice", "Off", Velt::StringType);
    choice.bound = false;
    choice.allowed = {"On", "Off"};
    // The rows are not in name order, which lets the listing test tell sorted names from insertion
    // order. That test also expects exactly these four names, so adding a row here means changing
    // it too.
    return {Property("HubID", "", Velt::StringType), Property("Seq", "0", Velt::IntegerType), plain, choice};
}

// A host never deletes a device as its own class: it goes through the interface.
struct DestroyAsHostDoes {
    void operator()(Velt::Device* device) const noexcept { Velt::DestroyDevice(device); }
};

class DeviceBase : public ::testing::Test {
protected:
    // The properties exist only after Initialize. A fatal failure here makes GoogleTest skip the
    // test body, so no test runs against a shutter without its properties.
    void SetUp() override { ASSERT_EQ(host->Initialize(), Velt::DeviceOk); }

    // Returns the text for a code and checks that DescribeError reports the code as known or not.
    // Calling it changes state: a known code clears the error detail, so a second call can give a
    // shorter text. The checks are EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    std::string Describe(int code, bool expectKnown = true)
    {
        char text[Velt::HostStringCapacity];
        EXPECT_EQ(host->DescribeError(code, text), expectKnown) << code;
        return text;
    }

    // Must stay declared before `device` and `host`: members are initialized in declaration order,
    // and both are taken from this pointer.
    std::unique_ptr<CStandInShutter, DestroyAsHostDoes> owned{new CStandInShutter(TestProperties(), "TestShutter")};
    CStandInShutter& device = *owned;
    Velt::Device* host = owned.get();
};

// The texts a host reads for the codes a request answered, with the name the request was
// about where the code takes one.
TEST_F(DeviceBase, DescribesTheCodeARequestAnsweredWithItsName)
{
    // Passed to the requests as an argument because the lambdas capture nothing, which is what
    // allows them to be stored as plain function pointers.
    char value[Velt::HostStringCapacity];
    const struct {
        const char* what;
        int (*request)(Velt::Device&, char*);
        int code;
        const char* text;
    } cases[] = {
        {"unknown name", [](Velt::Device& d, char* v) { return d.ReadProperty("Nope", v); }, Velt::InvalidPropertyName,
         "Invalid property name encountered: Nope"},
        {"refused value", [](Velt::Device& d, char*) { return d.WriteProperty("Choice", "Maybe"); },
         Velt::InvalidPropertyValue, "Invalid property value: Choice"},
        {"not sequenceable", [](Velt::Device& d, char*) { return d.StartSequence("Plain"); }, Velt::NotSequenceable,
         "This property is not sequenceable"},
        {"sequence too large",
         [](Velt::Device& d, char*) {
             // With the maximum length set to 1 below, this first append fills the sequence and
             // the second one is refused.
             d.AppendToSequence("Seq", "1");
             return d.AppendToSequence("Seq", "1");
         },
         Velt::SequenceTooLarge, "Sequence is too large for this device"},
        {"handler's own code", [](Velt::Device& d, char*) { return d.SetParentId("hub"); }, Velt::UnsupportedCommand,
         "Unsupported device command"},
        {"no detail", nullptr, Velt::InvalidPropertyValue, "Invalid property value: "},
        {"unknown error", nullptr, Velt::DeviceError, "Unknown error in the device"},
        {"not implemented", nullptr, Velt::CommandNotImplemented,
         "This command has not yet been implemented for this devce."},
    };
    // Raising the maximum length is also what makes "Seq" sequenceable; otherwise the appends
    // would answer NotSequenceable instead of SequenceTooLarge.
    device.AnswersOf("Seq").sequenceMaxLength = 1;
    // SetParentId writes into "HubID", so the code this handler answers comes back as the result
    // of SetParentId.
    device.AnswersOf("HubID").onWrite = Velt::UnsupportedCommand;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a request the code comes from elsewhere, with no name to go with it.
        if (c.request != nullptr) {
            EXPECT_EQ(c.request(*host, value), c.code);
        }
        // Describing a known code also clears the detail, so no name leaks into the next row. The
        // "no detail" row depends on it: its text ends right after the colon.
        EXPECT_EQ(Describe(c.code), c.text);
    }
}

TEST_F(DeviceBase, DescribesCodesWithoutTextByNumberAndKeepsTheDetail)
{
    // The hex part shows the code's 32-bit pattern without a sign: 42 is 2 * 16 + 10, so 2a, and
    // -2 wraps to fffffffe.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "Error code 0 (0 hex)"},
        {13, "Error code 13 (d hex)"},
        {40, "Error code 40 (28 hex)"},
        {42, "Error code 42 (2a hex)"},
        {255, "Error code 255 (ff hex)"},
        {-1, "Error code -1 (ffffffff hex)"},
        {-2, "Error code -2 (fffffffe hex)"},
        {INT_MIN, "Error code -2147483648 (80000000 hex)"},
        {INT_MAX, "Error code 2147483647 (7fffffff hex)"},
    };
    char ignored[Velt::HostStringCapacity];
    // Called just to leave "Missing" behind as the detail; the nine codes without text must not
    // use it up before the last check.
    host->ReadProperty("Missing", ignored);
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.code, false), c.text);
    EXPECT_EQ(Describe(2), "Invalid property name encountered: Missing");
}

TEST_F(DeviceBase, ErrorDetailFollowsFailedRequestsAndIsClearedByAnyKnownCode)
{
    char value[Velt::HostStringCapacity];
    bool flag = false;
    Velt::PropertyType type{};

    // A successful read still records its name.
    ASSERT_EQ(host->ReadProperty("Plain", value), Velt::DeviceOk);
    // The first description shows the recorded name and clears it, so the same code described
    // again has nothing after the colon.
    EXPECT_EQ(Describe(3), "Invalid property value: Plain");
    EXPECT_EQ(Describe(3), "Invalid property value: ");

    // A failed write records its name, and the successful write that follows does not replace it,
    // unlike the successful read above.
    EXPECT_EQ(host->WriteProperty("Nope", "1"), Velt::InvalidPropertyName);
    EXPECT_EQ(host->WriteProperty("Choice", "On"), Velt::DeviceOk); // success keeps it
    EXPECT_EQ(Describe(2), "Invalid property name encountered: Nope");

    EXPECT_EQ(host->WriteProperty("Choice", "Maybe"), Velt::InvalidPropertyValue);
    EXPECT_EQ(Describe(1), "Unknown error in the device"); // clears without showing it
    EXPECT_EQ(Describe(3), "Invalid property value: ");

    // "Ghost" is recorded by this query. The three requests about "Other" that follow also find no
    // property but leave the detail alone, so the description still names "Ghost".
    EXPECT_EQ(host->QueryReadOnly("Ghost", flag), Velt::InvalidPropertyName);
    EXPECT_EQ(host->QueryPropertyType("Other", type), Velt::InvalidPropertyName);
    EXPECT_EQ(host->CountAllowedValues("Other"), 0u);
    EXPECT_FALSE(host->GetAllowedValueAt("Other", 0, value));
    EXPECT_EQ(Describe(2), "Invalid property name encountered: Ghost");

    EXPECT_EQ(host->AppendToSequence("Plain", "1"), Velt::NotSequenceable);
    // The text of code 38 takes no name, yet describing it clears the detail, so code 5 has none
    // to show.
    EXPECT_EQ(Describe(38), "This property is not sequenceable");
    EXPECT_EQ(Describe(5), "Invalid property type: ");
}

TEST_F(DeviceBase, AttributeQueriesReportThePropertyAndLeaveOutputsAloneOnFailure)
{
    // These start with values other than the expected ones, so a query that returned DeviceOk
    // without writing its output would be noticed.
    bool readOnly = false, preInit = false, hasLimits = true;
    double lower = -1.0, upper = -1.0;
    Velt::PropertyType type{};
    ASSERT_EQ(host->QueryReadOnly("Plain", readOnly), Velt::DeviceOk);
    ASSERT_EQ(host->QueryPreInit("Plain", preInit), Velt::DeviceOk);
    ASSERT_EQ(host->QueryHasLimits("Plain", hasLimits), Velt::DeviceOk);
    ASSERT_EQ(host->QueryLowerLimit("Plain", lower), Velt::DeviceOk);
    ASSERT_EQ(host->QueryUpperLimit("Plain", upper), Velt::DeviceOk);
    ASSERT_EQ(host->QueryPropertyType("Plain", type), Velt::DeviceOk);
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(preInit);
    EXPECT_FALSE(hasLimits);
    EXPECT_EQ(lower, 0.0);
    EXPECT_EQ(upper, 0.0);
    EXPECT_EQ(type, Velt::IntegerType);

    bool untouched = true;
    // The real upper limit of "Plain" is 0.0, so 42.0 can survive only if the failed query wrote
    // nothing. The lookup fails because names are case-sensitive.
    double untouchedLimit = 42.0;
    EXPECT_EQ(host->QueryPreInit("plain", untouched), Velt::InvalidPropertyName);
    EXPECT_EQ(host->QueryUpperLimit("plain", untouchedLimit), Velt::InvalidPropertyName);
    EXPECT_TRUE(untouched);
    EXPECT_EQ(untouchedLimit, 42.0);

    char value[Velt::HostStringCapacity] = "guard";
    EXPECT_EQ(host->CountAllowedValues("Choice"), 2u);
    // "On" comes first in the property's row but is found at index 1, which fits byte order: "Off"
    // sorts before "On" because 'f' is less than 'n'.
    ASSERT_TRUE(host->GetAllowedValueAt("Choice", 1, value));
    EXPECT_STREQ(value, "On");
    // The successful call overwrote the buffer, so the marker is put back before the two failing
    // calls, neither of which may touch it.
    std::strcpy(value, "guard");
    EXPECT_FALSE(host->GetAllowedValueAt("Choice", 2, value));
    EXPECT_EQ(host->CountAllowedValues("Plain"), 0u);
    EXPECT_FALSE(host->GetAllowedValueAt("Plain", 0, value));
    EXPECT_STREQ(value, "guard");
}

TEST_F(DeviceBase, PropertyNamesAreListedInByteOrder)
{
    const char* expected[] = {"Choice", "HubID", "Plain", "Seq"};
    ASSERT_EQ(host->GetPropertyCount(), 4u);
    char name[Velt::HostStringCapacity];
    for (unsigned index = 0; index < 4; ++index) {
        ASSERT_TRUE(host->GetPropertyNameAt(index, name));
        EXPECT_STREQ(name, expected[index]);
        EXPECT_TRUE(host->HasProperty(name));
    }
    // Index 4 is the first one past the four names: the call must answer false and leave the
    // buffer as it was.
    std::strcpy(name, "guard");
    EXPECT_FALSE(host->GetPropertyNameAt(4, name));
    EXPECT_STREQ(name, "guard");
    EXPECT_FALSE(host->HasProperty("seq"));
}

// Each sequence operation on a property that does not become sequenceable.
using SequenceCall = int (*)(Velt::Device&, const char*);
// The order matters: the expected codes in the override test below are matched to these entries by
// index, and the array's size sets the length of those rows.
const SequenceCall sequenceCalls[] = {
    [](Velt::Device& d, const char* n) {
        int length = 0;
        return d.QuerySequenceMaxLength(n, length);
    },
    [](Velt::Device& d, const char* n) { return d.StartSequence(n); },
    [](Velt::Device& d, const char* n) { return d.StopSequence(n); },
    [](Velt::Device& d, const char* n) { return d.ClearSequence(n); },
    [](Velt::Device& d, const char* n) { return d.AppendToSequence(n, "1"); },
    [](Velt::Device& d, const char* n) { return d.SendSequence(n); },
};

TEST_F(DeviceBase, SequenceRequestsAskTheHandlerOnceAndRefuseWhenNotSequenceable)
{
    for (std::size_t op = 0; op < std::size(sequenceCalls); ++op) {
        SCOPED_TRACE(op);
        // Cleared for each operation so that the counts below belong to that one alone.
        device.calls.clear();
        EXPECT_EQ(sequenceCalls[op](*host, "Seq"), Velt::NotSequenceable);
        EXPECT_EQ(device.CallsOf("Seq", Velt::SequenceableQuery), 1);
        EXPECT_EQ(device.calls.size(), 1u);
        // "Choice" has no handler, so the refusal must come without a recorded call: the total
        // stays at the 1 left by "Seq".
        EXPECT_EQ(sequenceCalls[op](*host, "Choice"), Velt::NotSequenceable); // unbound
        EXPECT_EQ(device.calls.size(), 1u);
        EXPECT_EQ(sequenceCalls[op](*host, "Nowhere"), Velt::InvalidPropertyName);
        EXPECT_EQ(Describe(2), "Invalid property name encountered: Nowhere");
    }
    device.calls.clear();
    // Asking directly is not a failure: the query answers DeviceOk and reports the refusal through
    // the flag, which starts as true to show that it was written.
    bool sequenceable = true;
    EXPECT_EQ(host->QuerySequenceable("Seq", sequenceable), Velt::DeviceOk);
    EXPECT_FALSE(sequenceable);
    EXPECT_EQ(device.CallsOf("Seq", Velt::SequenceableQuery), 1);
}

TEST_F(DeviceBase, SequenceRequestsReachTheHandlerOnceItMakesThePropertySequenceable)
{
    device.AnswersOf("Seq").sequenceMaxLength = 2;
    // Start, stop and send pass on this answer of the handler. Clear and append do not: they
    // return DeviceOk or SequenceTooLarge even while it is set.
    device.AnswersOf("Seq").onSequence = 77;
    int length = 0;
    EXPECT_EQ(host->QuerySequenceMaxLength("Seq", length), Velt::DeviceOk);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(host->StartSequence("Seq"), 77);
    EXPECT_EQ(host->StopSequence("Seq"), 77);
    EXPECT_EQ(host->ClearSequence("Seq"), Velt::DeviceOk);
    EXPECT_EQ(host->AppendToSequence("Seq", "1"), Velt::DeviceOk);
    EXPECT_EQ(host->AppendToSequence("Seq", "0"), Velt::DeviceOk);
    // Two values fill the maximum length of 2, so the third is refused; the send below still goes
    // to the handler.
    EXPECT_EQ(host->AppendToSequence("Seq", "1"), Velt::SequenceTooLarge);
    EXPECT_EQ(host->SendSequence("Seq"), 77);
    EXPECT_EQ(device.CallsOf("Seq", Velt::SequenceStart), 1);
    EXPECT_EQ(device.CallsOf("Seq", Velt::SequenceStop), 1);
    EXPECT_EQ(device.CallsOf("Seq", Velt::SequenceLoaded), 1);

    device.MakeSequenceable("Plain", 3); // unbound: no handler, default answers
    EXPECT_EQ(host->StartSequence("Plain"), Velt::DeviceOk);
    EXPECT_EQ(host->SendSequence("Plain"), Velt::DeviceOk);
}

// A device whose own QuerySequenceable answers differently from the property's flag.
class CVetoingShutter : public CStandInShutter {
public:
    CVetoingShutter() : CStandInShutter(TestProperties(), "TestShutter") {}

    int vetoResult = Velt::DeviceOk;
    bool claimSequenceable = true;

    // Ignores the name, so the answer is the same for whichever property is asked about. The flag
    // is written even when the result is an error, which lets a test check that the error wins
    // over a claim of true.
    int QuerySequenceable(const char*, bool& sequenceable) override
    {
        sequenceable = claimSequenceable;
        return vetoResult;
    }
};

// Every sequence request follows the device's own QuerySequenceable: "Plain" has no handler
// and is not sequenceable by its flag, whatever the device claims.
TEST(DeviceBaseOverride, QuerySequenceableOfTheDeviceDecidesEverySequenceRequest)
{
    const struct {
        const char* what;
        int answer;
        bool claim;
        int expected[std::size(sequenceCalls)]; // max length, start, stop, clear, append, send
    } cases[] = {
        {"sequenceable",
         Velt::DeviceOk,
         true,
         // Nothing to run and a maximum length of 0: only the append is too long.
         {Velt::DeviceOk, Velt::DeviceOk, Velt::DeviceOk, Velt::DeviceOk, Velt::SequenceTooLarge, Velt::DeviceOk}},
        {"not sequenceable",
         Velt::DeviceOk,
         false,
         {Velt::NotSequenceable, Velt::NotSequenceable, Velt::NotSequenceable, Velt::NotSequenceable,
          Velt::NotSequenceable, Velt::NotSequenceable}},
        {"query fails", 99, true, {99, 99, 99, 99, 99, 99}},
    };
    for (const auto& c : cases) {
        // A new shutter for each row, so a sequence or detail left by one row cannot affect the
        // next.
        CVetoingShutter device;
        Velt::Device* host = &device;
        ASSERT_EQ(host->Initialize(), Velt::DeviceOk);
        device.vetoResult = c.answer;
        device.claimSequenceable = c.claim;
        for (std::size_t op = 0; op < std::size(sequenceCalls); ++op) {
            SCOPED_TRACE(std::string(c.what) + ", request " + std::to_string(op));
            EXPECT_EQ(sequenceCalls[op](*host, "Plain"), c.expected[op]);
        }
    }
}

TEST_F(DeviceBase, LongIdentityTextsAreKeptWholeAndCutOnlyInTheHostBuffer)
{
    using Setter = void (Velt::Device::*)(const char*);
    using Getter = bool (Velt::Device::*)(char*);
    // 1023 characters is the longest text that fits with its terminator, and 1024 the shortest
    // that does not. Labels and descriptions are set twice on the same device, so the later text
    // must fully replace the earlier one.
    const struct {
        Setter set;
        Getter get;
        std::size_t length;
    } cases[] = {
        {&Velt::Device::SetLabel, &Velt::Device::GetLabel, 2000},
        {&Velt::Device::SetModuleName, &Velt::Device::GetModuleName, 1500},
        {&Velt::Device::SetDescription, &Velt::Device::GetDescription, 1024},
        {&Velt::Device::SetLabel, &Velt::Device::GetLabel, 1023},
        {&Velt::Device::SetDescription, &Velt::Device::GetDescription, std::size_t{1} << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'a');
        // Breaks up the run of 'a' with digits at every seventh place ('0', '7', '4', '1' and so
        // on), so a shifted or misplaced copy does not compare equal.
        for (std::size_t i = 0; i < text.size(); i += 7)
            text[i] = static_cast<char>('0' + i % 10);
        (host->*c.set)(text.c_str());
        char buffer[Velt::HostStringCapacity + 1];
        buffer[Velt::HostStringCapacity] = '#';
        // The getter answers false when the text was cut, though the buffer still holds the first
        // 1023 characters and a terminator.
        EXPECT_EQ((host->*c.get)(buffer), c.length <= 1023);
        EXPECT_EQ(std::string(buffer), text.substr(0, 1023));
        EXPECT_EQ(buffer[Velt::HostStringCapacity], '#');
    }
}

TEST_F(DeviceBase, ParentIdIsCutAt1023AndWrittenIntoHubId)
{
    const std::string id(1500, 'h');
    EXPECT_EQ(host->SetParentId(id.c_str()), Velt::DeviceOk);
    EXPECT_EQ(device.AnswersOf("HubID").lastWritten, id.substr(0, 1023));
    char buffer[Velt::HostStringCapacity];
    // True despite the 1500 characters given: the id was already cut when it was set, so what is
    // kept fits the buffer. The long labels above answer false instead.
    EXPECT_TRUE(host->GetParentId(buffer));
    EXPECT_EQ(std::string(buffer), id.substr(0, 1023));

    device.AnswersOf("HubID").onWrite = 17;
    // The handler's refusal is returned, but the new id is kept all the same, as the read below
    // shows.
    EXPECT_EQ(host->SetParentId("hub-2"), 17);
    EXPECT_EQ(Describe(2), "Invalid property name encountered: HubID");
    EXPECT_TRUE(host->GetParentId(buffer));
    EXPECT_STREQ(buffer, "hub-2");

    // Initialize is not called here, so there is no "HubID" property; SetParentId must treat that
    // as success.
    CStandInShutter bare(TestProperties(), "TestShutter"); // no properties: nothing to write into
    EXPECT_EQ(static_cast<Velt::Device&>(bare).SetParentId("hub-3"), Velt::DeviceOk);
}

TEST_F(DeviceBase, StoredValuesAndConstantAnswers)
{
    Velt::Shutter* shutter = owned.get();
    EXPECT_EQ(host->GetDeviceType(), Velt::ShutterDeviceType);
    EXPECT_FALSE(host->HasDelay());
    EXPECT_EQ(host->GetDelay(), 0.0);
    host->SetDelay(12.5);
    EXPECT_EQ(host->GetDelay(), 12.5);
    // Only its address matters, as a pointer that can be recognized when it is read back.
    int marker = 0;
    EXPECT_EQ(host->GetHostHandle(), nullptr);
    host->SetHostHandle(&marker);
    EXPECT_EQ(host->GetHostHandle(), &marker);
    host->SetHostCallback(&marker);
    // The reserved operations answer the same constants whatever was stored.
    for (int (Velt::Device::*hook)() : {&Velt::Device::HookA, &Velt::Device::HookB, &Velt::Device::HookC,
                                        &Velt::Device::HookD, &Velt::Device::HookE, &Velt::Device::HookF}) {
        EXPECT_EQ((host->*hook)(), 0);
    }
    EXPECT_EQ(host->ProbeStatus(), -2);
    EXPECT_EQ(shutter->Pulse(), Velt::UnsupportedCommand);
}

// A stand-in whose latest failure has the reason a test gives it.
class ReasonShutter : public CStandInShutterBase<ReasonShutter> {
public:
    ReasonShutter() : CStandInShutterBase({}, "ReasonShutter") {}
    // Gives the test access to the inherited reason, which DescribeError appends after the plain
    // text and a colon.
    void RecordReason(const std::string& text) { errorReason.Record(text); }
};

// DescribeError writes the plain text and then the reason into the host's buffer: cut at the
// buffer's end, terminated inside it, and nothing written past it.
TEST(DeviceBaseReason, DescribedReasonIsCutInsideTheHostBuffer)
{
    const std::size_t room = Velt::HostStringCapacity - 1;
    const std::string plain = "Unknown error in the device: ";
    // These are lengths of the whole text. The plain part takes 29 characters, so with a room of
    // 1023 the reasons are 993, 994, 995 and 4971 long.
    for (const std::size_t length : {room - 1, room, room + 1, std::size_t{5000}}) {
        SCOPED_TRACE(length);
        std::unique_ptr<ReasonShutter, DestroyAsHostDoes> owned{new ReasonShutter};
        const std::string reason = Filled(length - plain.size(), 'r');
        owned->RecordReason(reason);
        Guarded<std::array<char, Velt::HostStringCapacity>> buffer;
        Velt::Device* host = owned.get();
        // The result says that the code is known, not that the text fit, so it stays true for the
        // cut texts as well.
        EXPECT_TRUE(host->DescribeError(Velt::DeviceError, buffer.inner.data()));
        EXPECT_TRUE(CutAt(buffer.inner.data(), plain + reason, room));
        EXPECT_TRUE(buffer.GuardsIntact());
    }
}

} // namespace
