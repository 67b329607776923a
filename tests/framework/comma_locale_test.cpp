// The conversion cases once more under a locale whose decimal mark is a comma: property
// values must read and print "." whatever locale the host process runs in.
#include "conversion_cases.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale>
#include <stdexcept>
#include <string>

namespace {

#ifdef _WIN32
const char* const CommaLocale = "German_Germany.1252";
#else
const char* const CommaLocale = "de_DE.UTF-8";
#endif

// The C++ locale of CommaLocale. libstdc++ on Windows loads no named locale, so there
// German number punctuation is put into the classic locale instead.
#if defined(_WIN32) && defined(__GLIBCXX__)
class CommaDecimal : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

std::locale CommaCppLocale() { return std::locale(std::locale::classic(), new CommaDecimal); }
#else
std::locale CommaCppLocale() { return std::locale(CommaLocale); }
#endif

// Switches the C and C++ locales of the whole process and restores "C" afterwards.
class CommaLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test command generates this locale; without it the test would prove nothing.
        ASSERT_NE(std::setlocale(LC_ALL, CommaLocale), nullptr)
            << CommaLocale << " is not available: generate it (scripts/test.sh does)";
        try {
            std::locale::global(CommaCppLocale());
        } catch (const std::runtime_error& error) {
            FAIL() << "C++ locale " << CommaLocale << ": " << error.what();
        }
    }

    void TearDown() override
    {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
};

TEST_F(CommaLocaleTest, ConversionsIgnoreTheProcessLocale)
{
    // The locale is really in force: the C library now prints a comma.
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    ASSERT_STREQ(printed, "1,5");
    ASSERT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');

    VeltTest::CheckConversionCases();
}

} // namespace
