// The DLL's version resource read back as Explorer reads it (GetFileVersionInfo and
// VerQueryValue): the fixed file and product versions and the texts of Properties, Details.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Expected values come from the build's VELT_ macros, so the resource is held to the project's own
// version and description.
TEST(VersionResource, DllCarriesTheProjectsNamesAndVersions)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(VELT_MODULE_PATH, &ignored);
    ASSERT_NE(size, 0u) << "no version resource in " << VELT_MODULE_PATH << ": error " << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(VELT_MODULE_PATH, 0, size, info.data()));

    // VerQueryValue returns pointers into info, not copies, so info must outlive fixed and the
    // texts below.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first: the minor version goes there and the major into the high
    // word, so 1.2 gives 0x00010002.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(VELT_VERSION_MINOR, VELT_VERSION_MAJOR));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    const struct {
        const char* name;
        std::string value;
    } texts[] = {
        {"ProductName", "HolbrinNI6501 device library for Velt"},
        {"FileDescription", VELT_PROJECT_DESCRIPTION},
        {"FileVersion", VELT_PROJECT_VERSION},
        {"ProductVersion", VELT_PROJECT_VERSION},
        {"OriginalFilename", "veltmod_dal_HolbrinNI6501.dll"},
    };
    for (const auto& text : texts) {
        // 040904b0 names the string table for US English (0409) in Unicode (04b0).
        const std::string key = std::string("\\StringFileInfo\\040904b0\\") + text.name;
        char* value = nullptr;
        UINT count = 0;
        // Asserted, because a failed lookup would leave value null for the std::string below.
        ASSERT_TRUE(VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &count)) << text.name;
        EXPECT_EQ(std::string(value), text.value) << text.name;
    }
}

} // namespace
