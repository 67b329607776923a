// The device base as a host sees it: every common operation driven through Velt::Device
// and Velt::Shutter pointers of a small shutter built on CShutterBase.
#include "stand_in_shutter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace {

// "HubID" and "Seq" are bound, "Plain" is not; "Choice" has allowed values.
std::vector<StandInProperty> TestProperties()
{
    return {
        {"HubID", "", Velt::StringType, true, false, false, {}},
        {"Seq", "0", Velt::IntegerType, true, false, false, {}},
        {"Plain", "7", Velt::IntegerType, false, true, true, {}},
        {"Choice", "Off", Velt::StringType, false, false, false, {"On", "Off"}},
    };
}

// A host never deletes a device as its own class: it goes through the interface.
struct DestroyAsHostDoes {
    void operator()(Velt::Device* device) const noexcept { Velt::DestroyDevice(device); }
};

class DeviceBase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host->Initialize(), Velt::DeviceOk); }

    std::string Describe(int code, bool expectKnown = true)
    {
        char text[Velt::HostStringCapacity];
        EXPECT_EQ(host->DescribeError(code, text), expectKnown) << code;
        return text;
    }

    std::unique_ptr<CStandInShutter, DestroyAsHostDoes> owned{new CStandInShutter(TestProperties(), "TestShutter")};
    CStandInShutter& device = *owned;
    Velt::Device* host = owned.get();
};

TEST_F(DeviceBase, DescribesEveryCodeWithItsText)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {1, "Unknown error in the device"},
        {2, "Invalid property name encountered: "},
        {3, "Invalid property value: "},
        {4, "Duplicate property names are not allowed: "},
        {5, "Invalid property type: "},
        {6, "Native module failed to load"},
        {7, "Unsupported data format encountered"},
        {8, "Device adapter inconsistent with the actual device"},
        {9, "Device not supported by the adapter"},
        {10, "Label not defined"},
        {11, "Unsupported device command"},
        {12, "Invalid state (position) requested"},
        {14, "Serial command failed.  Is the device connected to the serial port?"},
        {16, "Unexpected response from serial port. Is the device connected to the correct serial port?"},
        {20, "Position label already in use"},
        {23, "Requested channel is not defined."},
        {24, "Specified property limits are not valid. Either the property already has a set of discrete values, "
             "or the range is invalid"},
        {30, "Camera is busy acquiring images.  Stop camera activity before changing this property"},
        {32, "The device can not set this property at this moment"},
        {34, "t.b.d."},
        {35, "Unable to communicate with the device."},
        {36, "Parent module (Hub) is not available or defined for this device!"},
        {37, "Duplicate Device Library Name"},
        {38, "This property is not sequenceable"},
        {39, "Sequence is too large for this device"},
        {41, "This command has not yet been implemented for this devce."},
    };
    static_assert(sizeof cases / sizeof cases[0] == 26, "every code with a text");
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.code), c.text) << c.code;
}

TEST_F(DeviceBase, DescribesCodesWithoutTextByNumberAndKeepsTheDetail)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "Error code 0 (0 hex)"},          {13, "Error code 13 (d hex)"},
        {40, "Error code 40 (28 hex)"},       {42, "Error code 42 (2a hex)"},
        {255, "Error code 255 (ff hex)"},     {-1, "Error code -1 (ffffffff hex)"},
        {-2, "Error code -2 (fffffffe hex)"}, {INT_MIN, "Error code -2147483648 (80000000 hex)"},
    };
    char ignored[Velt::HostStringCapacity];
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
    EXPECT_EQ(Describe(3), "Invalid property value: Plain");
    EXPECT_EQ(Describe(3), "Invalid property value: ");

    EXPECT_EQ(host->WriteProperty("Nope", "1"), Velt::InvalidPropertyName);
    EXPECT_EQ(host->WriteProperty("Choice", "On"), Velt::DeviceOk); // success keeps it
    EXPECT_EQ(Describe(2), "Invalid property name encountered: Nope");

    EXPECT_EQ(host->WriteProperty("Choice", "Maybe"), Velt::InvalidPropertyValue);
    EXPECT_EQ(Describe(1), "Unknown error in the device"); // clears without showing it
    EXPECT_EQ(Describe(3), "Invalid property value: ");

    EXPECT_EQ(host->QueryReadOnly("Ghost", flag), Velt::InvalidPropertyName);
    EXPECT_EQ(host->QueryPropertyType("Other", type), Velt::InvalidPropertyName);
    EXPECT_EQ(host->CountAllowedValues("Other"), 0u);
    EXPECT_FALSE(host->GetAllowedValueAt("Other", 0, value));
    EXPECT_EQ(Describe(2), "Invalid property name encountered: Ghost");

    EXPECT_EQ(host->AppendToSequence("Plain", "1"), Velt::NotSequenceable);
    EXPECT_EQ(Describe(38), "This property is not sequenceable");
    EXPECT_EQ(Describe(5), "Invalid property type: ");
}

TEST_F(DeviceBase, AttributeQueriesReportThePropertyAndLeaveOutputsAloneOnFailure)
{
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
    double untouchedLimit = 42.0;
    EXPECT_EQ(host->QueryPreInit("plain", untouched), Velt::InvalidPropertyName);
    EXPECT_EQ(host->QueryUpperLimit("plain", untouchedLimit), Velt::InvalidPropertyName);
    EXPECT_TRUE(untouched);
    EXPECT_EQ(untouchedLimit, 42.0);

    char value[Velt::HostStringCapacity] = "guard";
    EXPECT_EQ(host->CountAllowedValues("Choice"), 2u);
    ASSERT_TRUE(host->GetAllowedValueAt("Choice", 1, value));
    EXPECT_STREQ(value, "On");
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
    std::strcpy(name, "guard");
    EXPECT_FALSE(host->GetPropertyNameAt(4, name));
    EXPECT_STREQ(name, "guard");
    EXPECT_FALSE(host->HasProperty("seq"));
}

// Each sequence operation on a property that does not become sequenceable.
using SequenceCall = int (*)(Velt::Device&, const char*);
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
        device.calls.clear();
        EXPECT_EQ(sequenceCalls[op](*host, "Seq"), Velt::NotSequenceable);
        EXPECT_EQ(device.CallsOf("Seq", Velt::SequenceableQuery), 1);
        EXPECT_EQ(device.calls.size(), 1u);
        EXPECT_EQ(sequenceCalls[op](*host, "Choice"), Velt::NotSequenceable); // unbound
        EXPECT_EQ(device.calls.size(), 1u);
        EXPECT_EQ(sequenceCalls[op](*host, "Nowhere"), Velt::InvalidPropertyName);
        EXPECT_EQ(Describe(2), "Invalid property name encountered: Nowhere");
    }
    device.calls.clear();
    bool sequenceable = true;
    EXPECT_EQ(host->QuerySequenceable("Seq", sequenceable), Velt::DeviceOk);
    EXPECT_FALSE(sequenceable);
    EXPECT_EQ(device.CallsOf("Seq", Velt::SequenceableQuery), 1);
}

TEST_F(DeviceBase, SequenceRequestsReachTheHandlerOnceItMakesThePropertySequenceable)
{
    device.AnswersOf("Seq").sequenceMaxLength = 2;
    device.AnswersOf("Seq").onSequence = 77;
    int length = 0;
    EXPECT_EQ(host->QuerySequenceMaxLength("Seq", length), Velt::DeviceOk);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(host->StartSequence("Seq"), 77);
    EXPECT_EQ(host->StopSequence("Seq"), 77);
    EXPECT_EQ(host->ClearSequence("Seq"), Velt::DeviceOk);
    EXPECT_EQ(host->AppendToSequence("Seq", "1"), Velt::DeviceOk);
    EXPECT_EQ(host->AppendToSequence("Seq", "0"), Velt::DeviceOk);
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

    int QuerySequenceable(const char*, bool& sequenceable) override
    {
        sequenceable = claimSequenceable;
        return vetoResult;
    }
};

TEST(DeviceBaseOverride, QuerySequenceableOfTheDeviceDecidesMaxLengthStartAndStop)
{
    CVetoingShutter device;
    Velt::Device* host = &device;
    ASSERT_EQ(host->Initialize(), Velt::DeviceOk);
    // "Plain" is not sequenceable, but the device says it is.
    EXPECT_EQ(host->StartSequence("Plain"), Velt::DeviceOk);
    int length = -1;
    EXPECT_EQ(host->QuerySequenceMaxLength("Plain", length), Velt::DeviceOk);
    EXPECT_EQ(length, 0);
    // The flag-reading form is not affected by the override.
    EXPECT_EQ(host->ClearSequence("Plain"), Velt::NotSequenceable);
    device.vetoResult = 99;
    EXPECT_EQ(host->StopSequence("Plain"), 99);
    device.vetoResult = Velt::DeviceOk;
    device.claimSequenceable = false;
    EXPECT_EQ(host->StartSequence("Plain"), Velt::NotSequenceable);
}

TEST_F(DeviceBase, LongIdentityTextsAreKeptWholeAndCutOnlyInTheHostBuffer)
{
    using Setter = void (Velt::Device::*)(const char*);
    using Getter = bool (Velt::Device::*)(char*);
    const struct {
        Setter set;
        Getter get;
        std::size_t length;
    } cases[] = {
        {&Velt::Device::SetLabel, &Velt::Device::GetLabel, 2000},
        {&Velt::Device::SetModuleName, &Velt::Device::GetModuleName, 1500},
        {&Velt::Device::SetDescription, &Velt::Device::GetDescription, 1024},
        {&Velt::Device::SetLabel, &Velt::Device::GetLabel, 1023},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'a');
        for (std::size_t i = 0; i < text.size(); i += 7)
            text[i] = static_cast<char>('0' + i % 10);
        (host->*c.set)(text.c_str());
        char buffer[Velt::HostStringCapacity + 1];
        buffer[Velt::HostStringCapacity] = '#';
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
    EXPECT_TRUE(host->GetParentId(buffer));
    EXPECT_EQ(std::string(buffer), id.substr(0, 1023));

    device.AnswersOf("HubID").onWrite = 17;
    EXPECT_EQ(host->SetParentId("hub-2"), 17);
    EXPECT_EQ(Describe(2), "Invalid property name encountered: HubID");
    EXPECT_TRUE(host->GetParentId(buffer));
    EXPECT_STREQ(buffer, "hub-2");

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
    int marker = 0;
    EXPECT_EQ(host->GetHostHandle(), nullptr);
    host->SetHostHandle(&marker);
    EXPECT_EQ(host->GetHostHandle(), &marker);
    host->SetHostCallback(&marker);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(host->HookA(), 0);
        EXPECT_EQ(host->HookB(), 0);
        EXPECT_EQ(host->HookC(), 0);
        EXPECT_EQ(host->HookD(), 0);
        EXPECT_EQ(host->HookE(), 0);
        EXPECT_EQ(host->HookF(), 0);
        EXPECT_EQ(host->ProbeStatus(), -2);
    }
    EXPECT_EQ(shutter->Pulse(), Velt::UnsupportedCommand);
    bool open = true;
    EXPECT_EQ(shutter->SetOpen(true), Velt::DeviceOk);
    EXPECT_EQ(shutter->GetOpen(open), Velt::DeviceOk);
    EXPECT_TRUE(open);
}

TEST(DeviceBaseBeforeInitialize, AnswersEveryRequestByNameWithUnknownName)
{
    CStandInShutter device(TestProperties(), "TestShutter");
    Velt::Device* host = &device;
    char buffer[Velt::HostStringCapacity] = "guard";
    EXPECT_EQ(host->GetPropertyCount(), 0u);
    EXPECT_FALSE(host->GetPropertyNameAt(0, buffer));
    EXPECT_EQ(host->ReadProperty("Name", buffer), Velt::InvalidPropertyName);
    EXPECT_STREQ(buffer, "guard");
    EXPECT_EQ(host->GetDeviceType(), Velt::ShutterDeviceType);
}

} // namespace
