// Long and hostile input through every text path of the host interface, and the device's
// indexes and codes at and around their edges, against the built module loaded as a host
// loads it.
//
// The module must refuse or cut what does not fit, never write past a host buffer, and
// keep the device's state.
#include "host_buffer_guard.h"
#include "module_loader.h"
#include "nicaiu_sim.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t Capacity = Velt::HostStringCapacity;
constexpr std::size_t MiB = std::size_t{1} << 20;

struct HostileText {
    const char* label;
    std::string text;
    std::int32_t asInteger; // what an integer property stores when given the text
};

// Every byte from 1 to 255 in turn: control characters, DEL and bytes above 127.
std::string EveryByte(std::size_t length)
{
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(1 + i % 255);
    return text;
}

const std::vector<HostileText>& HostileTexts()
{
    static const std::vector<HostileText> texts = {
        {"Empty", "", 0},
        {"CapacityLessOne", std::string(Capacity - 1, '7'), INT32_MAX},
        {"Capacity", std::string(Capacity, 'b'), 0},
        {"CapacityPlusOne", "-" + std::string(Capacity, '3'), INT32_MIN},
        {"MebibyteOfLetters", std::string(MiB, 'A'), 0},
        {"MebibyteOfDigits", std::string(MiB, '9'), INT32_MAX},
        {"MebibyteOfEveryByte", EveryByte(MiB), 0},
        {"RealNameWithMebibyteTail", "Value" + std::string(MiB, ' '), 0},
        {"NumberThenControlCharacters", "42\x01\x1b[2J\r\n", 42},
        {"ControlCharactersThenNumber", "\t\v\f\r\n 17", 17},
        {"BytesAbove127", "\xc3\xa4\xff\xfe\x80\x81", 0},
        {"NearNameInUtf8", "Sh\xc3\xbctter", 0},
        {"EscapeDeleteBackspace", "\x1b\x7f\x08", 0},
    };
    return texts;
}

// The module loaded by path and one initialized device, on a fresh simulated driver.
class LoadedDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        NicaiuSimReset();
        ASSERT_TRUE(module.IsLoaded()) << module.Error();
        ASSERT_TRUE(exports.Resolve(module)) << module.Error();
        device = exports.CreateDevice("HolbrinNI6501");
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
    }

    void TearDown() override
    {
        if (device != nullptr) {
            device->Shutdown();
            exports.DeleteDevice(device);
        }
        EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);
        NicaiuSimReset();
    }

    std::string Read(const char* name)
    {
        GuardedHostBuffer value;
        EXPECT_EQ(device->ReadProperty(name, value.Data()), Velt::DeviceOk) << name;
        EXPECT_TRUE(value.Intact()) << name;
        return value.Text();
    }

    Velt::Shutter* Shutter() { return static_cast<Velt::Shutter*>(device); }

    LoadedModule module{VELT_MODULE_PATH};
    ModuleExports exports;
    Velt::Device* device = nullptr;
};

class HostileTextInput : public LoadedDevice, public ::testing::WithParamInterface<HostileText> {};

TEST_P(HostileTextInput, AsAPropertyNameIsRefusedEverywhereAndCutInTheErrorText)
{
    const char* name = GetParam().text.c_str();
    GuardedHostBuffer value;
    bool flag = false;
    double limit = 0.0;
    int length = 0;
    Velt::PropertyType type{};

    EXPECT_EQ(device->ReadProperty(name, value.Data()), Velt::InvalidPropertyName);
    EXPECT_FALSE(value.Touched());
    EXPECT_EQ(device->WriteProperty(name, "1"), Velt::InvalidPropertyName);
    EXPECT_FALSE(device->HasProperty(name));
    EXPECT_EQ(device->QueryReadOnly(name, flag), Velt::InvalidPropertyName);
    EXPECT_EQ(device->QueryPreInit(name, flag), Velt::InvalidPropertyName);
    EXPECT_EQ(device->QueryHasLimits(name, flag), Velt::InvalidPropertyName);
    EXPECT_EQ(device->QueryLowerLimit(name, limit), Velt::InvalidPropertyName);
    EXPECT_EQ(device->QueryUpperLimit(name, limit), Velt::InvalidPropertyName);
    EXPECT_EQ(device->QueryPropertyType(name, type), Velt::InvalidPropertyName);
    EXPECT_EQ(device->CountAllowedValues(name), 0u);
    EXPECT_FALSE(device->GetAllowedValueAt(name, 0, value.Data()));
    EXPECT_EQ(device->QuerySequenceable(name, flag), Velt::InvalidPropertyName);
    EXPECT_EQ(device->QuerySequenceMaxLength(name, length), Velt::InvalidPropertyName);
    EXPECT_EQ(device->StartSequence(name), Velt::InvalidPropertyName);
    EXPECT_EQ(device->StopSequence(name), Velt::InvalidPropertyName);
    EXPECT_EQ(device->ClearSequence(name), Velt::InvalidPropertyName);
    EXPECT_EQ(device->AppendToSequence(name, name), Velt::InvalidPropertyName);
    EXPECT_EQ(device->SendSequence(name), Velt::InvalidPropertyName);
    EXPECT_FALSE(value.Touched());

    GuardedHostBuffer text;
    EXPECT_TRUE(device->DescribeError(Velt::InvalidPropertyName, text.Data()));
    EXPECT_TRUE(text.Intact());
    EXPECT_EQ(text.Text(), ("Invalid property name encountered: " + GetParam().text).substr(0, Capacity - 1));

    EXPECT_EQ(device->GetPropertyCount(), 12u);
    EXPECT_EQ(Read("Value"), "0");
}

TEST_P(HostileTextInput, AsAValueIsReadAsANumberOrRefusedAndDrivesOnlyWhatItMeans)
{
    const HostileText& hostile = GetParam();
    const char* value = hostile.text.c_str();

    EXPECT_EQ(device->WriteProperty("Value", value), Velt::DeviceOk);
    EXPECT_EQ(Read("Value"), std::to_string(hostile.asInteger));
    EXPECT_EQ(device->WriteProperty("Shutter", value), Velt::InvalidPropertyValue);
    EXPECT_EQ(device->WriteProperty("Direct Digital Out 5", value), Velt::InvalidPropertyValue);
    EXPECT_EQ(device->WriteProperty("Name", value), Velt::DeviceOk);
    EXPECT_EQ(device->WriteProperty("Description", value), Velt::DeviceOk);
    EXPECT_EQ(device->AppendToSequence("Value", value), Velt::NotSequenceable);

    EXPECT_EQ(Read("Shutter"), "1");
    // Line 5 follows the number written to Value, not the refused text.
    EXPECT_EQ(Read("Direct Digital Out 5"), std::to_string((static_cast<std::uint32_t>(hostile.asInteger) >> 5) & 1u));
    EXPECT_EQ(Read("Name"), "HolbrinNI6501");
    EXPECT_EQ(Read("Description"), "Holbrin NI port driver");

    // The stored number, and nothing else, reaches the lines once the shutter opens.
    ASSERT_EQ(Shutter()->SetOpen(true), Velt::DeviceOk);
    DAQmxUInt8 levels[8] = {};
    ASSERT_EQ(NicaiuSimGetPortLevels("Dev1", 1, levels), 0);
    for (unsigned line = 0; line < 8; ++line)
        EXPECT_EQ(levels[line], (static_cast<std::uint32_t>(hostile.asInteger) >> line) & 1u) << "line " << line;
}

TEST_P(HostileTextInput, AsADeviceNameFindsNoDevice)
{
    exports.InitializeModuleData();
    EXPECT_EQ(exports.CreateDevice(GetParam().text.c_str()), nullptr);
    GuardedHostBuffer description;
    EXPECT_FALSE(exports.GetDeviceDescription(GetParam().text.c_str(), description.Data(), Capacity));
    EXPECT_FALSE(description.Touched());
}

// Test names and failure reports show the label, not the bytes of a mebibyte.
void PrintTo(const HostileText& hostile, std::ostream* out) { *out << hostile.label; }

INSTANTIATE_TEST_SUITE_P(Texts, HostileTextInput, ::testing::ValuesIn(HostileTexts()),
                         [](const ::testing::TestParamInfo<HostileText>& info) { return info.param.label; });

TEST_F(LoadedDevice, PropertyNameIndexesAtAndAroundTheEnd)
{
    const unsigned count = device->GetPropertyCount();
    ASSERT_EQ(count, 12u);
    const struct {
        unsigned index;
        const char* name; // null: no name there
    } cases[] = {
        {0, "Description"},     {count - 1, "Value"},    {count, nullptr},    {count + 1, nullptr},
        {0x80000000u, nullptr}, {UINT_MAX - 1, nullptr}, {UINT_MAX, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        GuardedHostBuffer name;
        EXPECT_EQ(device->GetPropertyNameAt(c.index, name.Data()), c.name != nullptr);
        EXPECT_TRUE(name.Intact());
        if (c.name != nullptr) {
            EXPECT_EQ(name.Text(), c.name);
        } else {
            EXPECT_FALSE(name.Touched());
        }
    }
}

TEST_F(LoadedDevice, AllowedValueIndexesAtAndAroundTheEnd)
{
    const struct {
        const char* property;
        unsigned index;
        const char* value; // null: no value there
    } cases[] = {
        {"Shutter", 0, "0"},
        {"Shutter", 1, "1"},
        {"Shutter", 2, nullptr},
        {"Shutter", UINT_MAX, nullptr},
        {"Direct Digital Out 7", 1, "1"},
        {"Direct Digital Out 7", 2, nullptr},
        {"Value", 0, nullptr},
        {"Value", UINT_MAX, nullptr},
        {"Name", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " at " + std::to_string(c.index));
        GuardedHostBuffer value;
        EXPECT_EQ(device->GetAllowedValueAt(c.property, c.index, value.Data()), c.value != nullptr);
        EXPECT_TRUE(value.Intact());
        if (c.value != nullptr) {
            EXPECT_EQ(value.Text(), c.value);
        } else {
            EXPECT_FALSE(value.Touched());
        }
    }
}

// The texts themselves are the device base's; here every code, known or not, at the ends of
// the range and around the known ones, gives a terminated text within the buffer.
TEST_F(LoadedDevice, ErrorCodesAtAndAroundTheEdges)
{
    for (const int code : {INT_MIN, INT_MAX}) {
        SCOPED_TRACE(code);
        GuardedHostBuffer text;
        EXPECT_FALSE(device->DescribeError(code, text.Data()));
        EXPECT_TRUE(text.Terminated());
        EXPECT_TRUE(text.Intact());
    }
    // Every code in between: known or not, a terminated text within the buffer.
    for (int code = -2; code <= 43; ++code) {
        SCOPED_TRACE(code);
        GuardedHostBuffer text;
        device->DescribeError(code, text.Data());
        EXPECT_TRUE(text.Terminated());
        EXPECT_TRUE(text.Intact());
    }
}

} // namespace
