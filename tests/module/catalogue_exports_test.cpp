// The module's catalogue and version exports, reached through a loaded module as a host
// reaches them.
#include "module_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Whether every byte from the given length on is still the fill: a host's buffer ends there.
bool UntouchedFrom(const char (&buffer)[1024], unsigned length)
{
    // With length 14 this checks indices 14 to 1023; a length of 1024 or more checks nothing and
    // yields true.
    for (std::size_t i = length; i < sizeof buffer; ++i) {
        if (buffer[i] != '#')
            return false;
    }
    return true;
}

// GoogleTest builds a new fixture object for each test, so each test loads the module through its
// own LoadedModule. SetUp leaves InitializeModuleData to the tests, because some of them check the
// state before it.
class CatalogueExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test calls through
        // exports that were not resolved.
        ASSERT_TRUE(module.IsLoaded()) << module.Error();
        ASSERT_TRUE(exports.Resolve(module)) << module.Error();
    }

    // Declared before exports and therefore destroyed after it, since members are destroyed in
    // reverse order.
    LoadedModule module{VELT_MODULE_PATH};
    ModuleExports exports;
};

TEST_F(CatalogueExports, VersionsAreConstantsBeforeAndAfterInitialization)
{
    EXPECT_EQ(exports.GetModuleVersion(), 7);
    EXPECT_EQ(exports.GetDeviceInterfaceVersion(), 53);
    exports.InitializeModuleData();
    EXPECT_EQ(exports.GetModuleVersion(), 7);
    EXPECT_EQ(exports.GetDeviceInterfaceVersion(), 53);
}

TEST_F(CatalogueExports, CatalogueIsEmptyUntilInitializedAndHoldsOneEntryAfterwards)
{
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(exports.GetNumberOfDevices(), 0u);
    EXPECT_FALSE(exports.GetDeviceName(0, buffer, sizeof buffer));
    EXPECT_FALSE(exports.GetDeviceDescription("HolbrinNI6501", buffer, sizeof buffer));
    // The fill character is still in place, so neither refused call wrote even a terminator at the
    // start.
    EXPECT_EQ(buffer[0], '#');

    // A host may initialize more than once; the count below must stay 1 rather than grow to 3.
    for (int call = 0; call < 3; ++call)
        exports.InitializeModuleData();
    EXPECT_EQ(exports.GetNumberOfDevices(), 1u);
    ASSERT_TRUE(exports.GetDeviceName(0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "HolbrinNI6501");
    ASSERT_TRUE(exports.GetDeviceDescription("HolbrinNI6501", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Holbrin NI output port");
}

TEST_F(CatalogueExports, CatalogueIsReleasedWhenTheModuleIsUnloaded)
{
    exports.InitializeModuleData();
    ASSERT_EQ(exports.GetNumberOfDevices(), 1u);
    module.Unload();

    // The function pointers in exports belong to the unloaded module, so the second load needs its
    // own ModuleExports. InitializeModuleData is deliberately not called on it: a count of 0 then
    // shows that the entry registered earlier did not survive.
    LoadedModule reloaded{VELT_MODULE_PATH};
    ModuleExports again;
    ASSERT_TRUE(again.Resolve(reloaded)) << reloaded.Error();
    EXPECT_EQ(again.GetNumberOfDevices(), 0u);
}

struct NameBufferCase {
    unsigned index;
    unsigned length;
    bool accepted;
    // The host passes no buffer at all.
    bool nullBuffer = false;
};

TEST_F(CatalogueExports, DeviceNameIsNeverCutAndRefusalLeavesTheBufferUntouched)
{
    exports.InitializeModuleData();
    // The name has 13 characters and needs 14 bytes with its terminator, so 13 is the largest
    // refused length and 14 the smallest accepted one. The indices 0x80000000 and 0xFFFFFFFF would
    // turn negative if treated as signed 32-bit numbers and could slip past a plain upper-bound
    // check.
    const NameBufferCase cases[] = {
        {0, 0, false},
        {0, 1, false},
        {0, 13, false},
        {0, 14, true},
        {0, 15, true},
        {0, 1024, true},
        // A length beyond the real buffer is a host's promise the module may use; the name
        // is short and stays within the real one.
        {0, 0xFFFFFFFFu, true},
        {1, 1024, false},
        {0x80000000u, 1024, false},
        {0xFFFFFFFFu, 1024, false},
        {0, 1024, false, true},
        {0, 0, false, true},
        {1, 1024, false, true},
    };
    for (const NameBufferCase& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + ", length " + std::to_string(c.length) +
                     (c.nullBuffer ? ", no buffer" : ""));
        char buffer[1024];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(exports.GetDeviceName(c.index, c.nullBuffer ? nullptr : buffer, c.length), c.accepted);
        if (c.accepted) {
            EXPECT_STREQ(buffer, "HolbrinNI6501");
            // Bytes 0 to 13 hold the name and its terminator; everything after them must keep the
            // fill, even where the stated length is larger.
            EXPECT_TRUE(UntouchedFrom(buffer, 14));
        } else {
            EXPECT_TRUE(UntouchedFrom(buffer, 0));
        }
    }
}

struct DescriptionCase {
    const char* name; // null: the host passes no name
    unsigned length;
    bool accepted;
    // Left null in refused cases, where it is never read.
    const char* text; // expected buffer contents when accepted
    // The host passes no buffer at all.
    bool nullBuffer = false;
};

TEST_F(CatalogueExports, DescriptionMatchesExactNamesAndIsCutToTheBuffer)
{
    exports.InitializeModuleData();
    // The description has 22 characters, so 23 bytes hold it whole. At 22 only 21 characters fit
    // beside the terminator and the final "t" is lost; at 1 just the terminator fits, which still
    // counts as accepted, while 0 leaves no room even for that. The altered names differ by case,
    // one missing character or one extra, which rules out case-blind and prefix matching.
    const DescriptionCase cases[] = {
        {"HolbrinNI6501", 0xFFFFFFFFu, true, "Holbrin NI output port"},
        {"HolbrinNI6501", 1024, true, "Holbrin NI output port"},
        {"HolbrinNI6501", 24, true, "Holbrin NI output port"},
        {"HolbrinNI6501", 23, true, "Holbrin NI output port"},
        {"HolbrinNI6501", 22, true, "Holbrin NI output por"},
        {"HolbrinNI6501", 8, true, "Holbrin"},
        {"HolbrinNI6501", 2, true, "H"},
        {"HolbrinNI6501", 1, true, ""},
        {"HolbrinNI6501", 0, false, nullptr},
        {"holbrinni6501", 1024, false, nullptr},
        {"HolbrinNI650", 1024, false, nullptr},
        {"HolbrinNI65011", 1024, false, nullptr},
        {"", 1024, false, nullptr},
        // A null in any pointer argument is refused, never taken for a description written.
        {nullptr, 1024, false, nullptr},
        {"HolbrinNI6501", 1024, false, nullptr, true},
        {nullptr, 1024, false, nullptr, true},
    };
    for (const DescriptionCase& c : cases) {
        // A null name is replaced by fixed words, because building a std::string from a null
        // pointer is undefined.
        SCOPED_TRACE((c.name != nullptr ? std::string("name '") + c.name + "'" : std::string("no name")) + ", length " +
                     std::to_string(c.length) + (c.nullBuffer ? ", no buffer" : ""));
        char buffer[1024];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(exports.GetDeviceDescription(c.name, c.nullBuffer ? nullptr : buffer, c.length), c.accepted);
        if (c.accepted) {
            EXPECT_STREQ(buffer, c.text);
            // The boundary follows the expected text: for "Holbrin" it is 8, so a terminator
            // placed any later, or padding after it, fails here.
            EXPECT_TRUE(UntouchedFrom(buffer, static_cast<unsigned>(std::strlen(c.text) + 1)));
        } else {
            EXPECT_TRUE(UntouchedFrom(buffer, 0));
        }
    }
}

} // namespace
