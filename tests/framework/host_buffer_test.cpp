// CopyToHostBuffer at the edge of the host buffer's capacity.
#include "host_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CopyToHostBuffer, TerminatesAlwaysAndReportsWhetherTheWholeTextFit)
{
    const struct {
        std::size_t length;
        bool fits;
    } cases[] = {{0, true}, {1, true}, {1022, true}, {1023, true}, {1024, false}, {5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        // One guard byte past the host's capacity must stay untouched.
        std::vector<char> buffer(Velt::HostStringCapacity + 1, '#');
        EXPECT_EQ(CopyToHostBuffer(buffer.data(), text), c.fits);
        const std::size_t copied = c.fits ? c.length : Velt::HostStringCapacity - 1;
        EXPECT_EQ(std::string(buffer.data()), text.substr(0, copied));
        EXPECT_EQ(buffer[copied], '\0');
        EXPECT_EQ(buffer[Velt::HostStringCapacity], '#');
    }
}

} // namespace
