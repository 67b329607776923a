// The settings' texts alone: the unplug window's call numbers at the edges of their range,
// where a 64-bit reading meets the 32-bit counters it is stored in.
#include "settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nicaiu {
namespace {

TEST(ScheduledUnplug, CallNumbersRunFromOneToTheLargest32BitCount)
{
    const std::vector<std::string> devices = {"Dev1", "Dev2"};
    const struct {
        const char* text;
        bool taken;
        std::size_t device;
        std::uint32_t call;
        std::uint32_t replug;
    } cases[] = {
        {"Dev1@1", true, 0, 1, 0},
        {" dev2 @ 5 - 9 ", true, 1, 5, 9},
        {"Dev1@4294967295", true, 0, 4294967295u, 0},
        {"Dev1@4294967294-4294967295", true, 0, 4294967294u, 4294967295u},
        {"Dev1@4294967296", false, 0, 0, 0},
        {"Dev1@1-4294967296", false, 0, 0, 0},
        {"Dev1@18446744073709551617", false, 0, 0, 0},
        {"Dev1@0", false, 0, 0, 0},
        {"Dev1@-1", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScheduledUnplug unplug{7, 7, 7};
        std::string error;
        EXPECT_EQ(ParseScheduledUnplug(c.text, devices, unplug, error), c.taken);
        EXPECT_EQ(error.empty(), c.taken) << error;
        if (c.taken) {
            EXPECT_EQ(unplug.device, c.device);
            EXPECT_EQ(unplug.callNumber, c.call);
            EXPECT_EQ(unplug.replugNumber, c.replug);
        }
    }
}

} // namespace
} // namespace nicaiu
