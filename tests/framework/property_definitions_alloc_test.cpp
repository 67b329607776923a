// Creating properties from a device's rows when memory runs out, and when a row fails:
// every binding made on the way is freed or owned by a property, never lost.
#include "counting_allocator.h"
#include "property_definitions.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <iterator>
#include <new>

namespace {

using Velt::IntegerType;
using Velt::PropertyDefinition;
using Velt::StringType;
using VeltTest::AllocationsFailFrom;
using VeltTest::LiveAllocations;
using VeltTest::RecordingDevice;

constexpr PropertyDefinition<RecordingDevice> Rows[] = {
    {"Name", StringType, true, "a name far longer than any short-string buffer holds"},
    {"Shutter", IntegerType, false, "0", {"0", "1"}, &RecordingDevice::OnProperty},
    {"Line 0", IntegerType, false, "0", {"0", "1"}, {&RecordingDevice::OnMember, 0}},
    {"Line 1", IntegerType, false, "0", {"0", "1"}, {&RecordingDevice::OnMember, 1}},
    {"Value", IntegerType, false, "0", {}, &RecordingDevice::OnProperty},
};

// Every allocation of the walk is made to fail in turn. Whatever was created by then is
// freed with the table, and a second walk creates the rest.
TEST(DefinitionMemory, RunningOutOfMemoryAnywhereLeaksNothing)
{
    int failures = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        bool ranOut = false;
        int retried = -1;
        unsigned created = 0;
        const std::size_t liveBefore = LiveAllocations();
        {
            PropertyTable table;
            RecordingDevice device;
            try {
                AllocationsFailFrom guard(allowed + 1);
                Velt::CreateMissingProperties(table, device, Rows);
            } catch (const std::bad_alloc&) {
                ranOut = true;
            }
            retried = Velt::CreateMissingProperties(table, device, Rows);
            created = table.Count();
        }
        EXPECT_EQ(LiveAllocations(), liveBefore);
        EXPECT_EQ(retried, Velt::DeviceOk);
        EXPECT_EQ(created, std::size(Rows));
        if (!ranOut)
            break;
        ++failures;
    }
    // Each row needs at least its entry and its property.
    EXPECT_GT(failures, 2 * static_cast<int>(std::size(Rows)));
}

constexpr PropertyDefinition<RecordingDevice> FailingRows[] = {
    {"A", IntegerType, false, "1", {}, {&RecordingDevice::OnMember, 1}},
    {"A", IntegerType, false, "2", {}, {&RecordingDevice::OnMember, 2}},
};

constexpr PropertyDefinition<RecordingDevice> BadTypeRows[] = {
    {"B", static_cast<Velt::PropertyType>(4), false, "2", {}, &RecordingDevice::OnProperty},
};

TEST(DefinitionMemory, TheBindingOfAFailingRowIsFreed)
{
    for (const auto& [rows, count] :
         {std::pair{FailingRows, std::size(FailingRows)}, std::pair{BadTypeRows, std::size(BadTypeRows)}}) {
        SCOPED_TRACE(rows[count - 1].name);
        int result = Velt::DeviceOk;
        const std::size_t liveBefore = LiveAllocations();
        {
            PropertyTable table;
            RecordingDevice device;
            result = Velt::CreateMissingProperties(table, device, rows, count);
        }
        EXPECT_NE(result, Velt::DeviceOk);
        EXPECT_EQ(LiveAllocations(), liveBefore);
    }
}

} // namespace
