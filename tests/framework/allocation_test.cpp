// Heap use of property values and the property table, seen through a replaced global
// operator new that counts allocations and can be told to fail; a program of its own.
#include "counting_allocator.h"
#include "property_table.h"
#include "velt_property.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using VeltTest::AllocationsFailFrom;
using VeltTest::AllocationsSoFar;

// A table with a short and a long name for each value type; the text property holds a
// value far beyond the small-string size.
class TableAllocationTest : public ::testing::Test {
protected:
    PropertyTable table;
    const std::string longName = std::string(300, 'n');
    const std::string longText = std::string(200, 't');

    void SetUp() override
    {
        for (const auto& [suffix, type] : {std::pair<const char*, Velt::PropertyType>{"I", Velt::IntegerType},
                                           {"F", Velt::FloatType},
                                           {"S", Velt::StringType}}) {
            for (const std::string& base : {std::string(), longName}) {
                const std::string name = base + suffix;
                const std::uint64_t before = AllocationsSoFar().count;
                ASSERT_EQ(table.CreateProperty(name.c_str(), longText.c_str(), type, false, nullptr, true),
                          Velt::DeviceOk);
                // The counter sees the library's own allocations.
                ASSERT_GT(AllocationsSoFar().count, before);
            }
        }
    }
};

TEST_F(TableAllocationTest, NumberWritesAndReadsAllocateNothing)
{
    const char* const values[] = {"-2147483648", "99999999999", "7", "abc", "123456789.125", "-0.00005", "1e300"};
    std::string output;
    output.reserve(1024);
    for (const std::string& base : {std::string(), longName}) {
        for (const char* suffix : {"I", "F"}) {
            const std::string name = base + suffix;
            for (const char* value : values) {
                SCOPED_TRACE(std::to_string(name.size()) + "-byte name " + suffix + " = " + value);
                const std::uint64_t before = AllocationsSoFar().count;
                const int written = table.SetValue(name.c_str(), value);
                const int read = table.GetValue(name.c_str(), output);
                const std::uint64_t allocations = AllocationsSoFar().count - before;
                EXPECT_EQ(written, Velt::DeviceOk);
                EXPECT_EQ(read, Velt::DeviceOk);
                EXPECT_EQ(allocations, 0u);
            }
        }
    }
}

TEST_F(TableAllocationTest, TextReadsIntoAReusedStringAllocateNothing)
{
    for (const std::string& base : {std::string(), longName}) {
        const std::string name = base + "S";
        SCOPED_TRACE(name.size());
        std::string output;
        ASSERT_EQ(table.GetValue(name.c_str(), output), Velt::DeviceOk);
        ASSERT_EQ(output, longText);
        output = "x";
        const std::uint64_t before = AllocationsSoFar().count;
        const int read = table.GetValue(name.c_str(), output);
        const std::uint64_t allocations = AllocationsSoFar().count - before;
        EXPECT_EQ(read, Velt::DeviceOk);
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(output, longText);
    }
}

using Texts = std::vector<std::string>;

Texts Prefill(Velt::Property& property, std::size_t count)
{
    Texts values;
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back("v" + std::to_string(i));
        EXPECT_EQ(property.AppendSequenceValue(values.back().c_str()), Velt::DeviceOk);
    }
    return values;
}

// Whether an append needs memory depends on the list's spare room, so each case is tried
// after every length from 0 to 8; an append either succeeds or answers DeviceError with
// the list as it was.
TEST(SequenceMemory, AppendWithoutMemoryAnswersDeviceErrorAndKeepsTheList)
{
    const std::string longValue(64, 'L');
    const struct {
        const char* what;
        const char* value;
        long allowed;
        bool alwaysFails;
    } cases[] = {
        {"no memory for the text", longValue.c_str(), 0, true},
        {"no memory for a longer list", "s", 0, false},
        {"text stored, no memory for a longer list", longValue.c_str(), 1, false},
    };
    for (const auto& c : cases) {
        int failures = 0;
        for (std::size_t length = 0; length <= 8; ++length) {
            SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(length));
            Velt::StringProperty property;
            property.SetSequenceable(-1);
            Texts expected = Prefill(property, length);
            int result = -1;
            {
                AllocationsFailFrom guard(c.allowed + 1);
                result = property.AppendSequenceValue(c.value);
            }
            if (result == Velt::DeviceOk)
                expected.push_back(c.value);
            else
                ++failures;
            EXPECT_TRUE(result == Velt::DeviceOk || result == Velt::DeviceError) << result;
            if (c.alwaysFails) {
                EXPECT_EQ(result, Velt::DeviceError);
            }
            EXPECT_EQ(property.SequenceValues(), expected);
            // Once memory is back, appending works as before.
            EXPECT_EQ(property.AppendSequenceValue("after"), Velt::DeviceOk);
        }
        EXPECT_GT(failures, 0) << c.what;
    }
}

TEST(SequenceMemory, ClearNeedsNoMemory)
{
    Velt::FloatProperty property;
    property.SetSequenceable(10);
    Prefill(property, 5);
    int result = -1;
    {
        AllocationsFailFrom guard(0 + 1);
        result = property.ClearSequenceValues();
    }
    EXPECT_EQ(result, Velt::DeviceOk);
    EXPECT_TRUE(property.SequenceValues().empty());
}

} // namespace
