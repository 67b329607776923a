// The quoting of one argument for a Windows command line: what the C runtime of the child
// splits back out must be the argument exactly, backslashes and quotes included.
#include "child_process.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsArgumentQuoting, EscapesOnlyTheBackslashesAQuoteWouldSwallow)
{
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"two words", R"("two words")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(C:\dir\file)", R"("C:\dir\file")"}, // backslashes before a letter are literal
        {R"(C:\dir\)", R"("C:\dir\\")"},        // before the closing quote they double
        {R"(a\"b)", R"("a\\\"b")"},             // before a quote: doubled, then the quote escaped
        {R"(end\\)", R"("end\\\\")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteWindowsArgument(c.argument), c.quoted) << c.argument;
}

} // namespace
