// The shared-library unit: the plain text work of its Windows branches (mending slashes,
// trimming the system's message) on every platform, and a failed load told in the system's
// words on the platform the test runs on.
#include "shared_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SharedLibraryText, MendsEverySlashAndNothingElse)
{
    // Backslashes that are there already stay as they are, as in the path that mixes both kinds.
    const struct {
        std::string path;
        std::string mended;
    } cases[] = {
        {"", ""},
        {"nicaiu.dll", "nicaiu.dll"},
        {"C:/Program Files/NI/nicaiu.dll", "C:\\Program Files\\NI\\nicaiu.dll"},
        {"//server/share\\mixed/x.dll", "\\\\server\\share\\mixed\\x.dll"},
        {"/", "\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        // The characters are changed in place, hence the copy of the constant case. One character
        // replaces one, so the string keeps its length.
        SharedLibraryText::MendSlashes(path.data());
        EXPECT_EQ(path, c.mended);
    }
}

TEST(SharedLibraryText, SystemErrorIsTheCodeAndTheMessageWithoutItsLineEnd)
{
    // Spaces and line breaks are cut from the end only, so the break inside "two\r\nlines" stays.
    // A message of nothing else, such as " \r\n\n", ends up like an empty one: the code stands
    // alone, without a colon. The "%1" has to come through as plain text.
    const struct {
        unsigned long code;
        std::string message;
        std::string text;
    } cases[] = {
        {126, "The specified module could not be found.\r\n", "error 126: The specified module could not be found."},
        {193, "%1 is not a valid Win32 application. \r\n", "error 193: %1 is not a valid Win32 application."},
        {127, "", "error 127"},
        {5, " \r\n\n", "error 5"},
        {4294967295, "two\r\nlines\n", "error 4294967295: two\r\nlines"},
        {0, "no break", "error 0: no break"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[128];
        FixedText text(buffer, sizeof buffer);
        SharedLibraryText::AppendSystemError(text, c.code, c.message);
        EXPECT_EQ(text.Text(), c.text);
    }
}

TEST(SharedLibrary, AFailedLoadIsToldInTheSystemsWords)
{
    const char* const missing = "/nonexistent/velt-missing-library";
    SharedLibrary library;
    EXPECT_FALSE(library.Open(missing));
    EXPECT_FALSE(library.IsOpen());
    char buffer[1024];
    FixedText text(buffer, sizeof buffer);
    // Called on the class with just the path, so it learns nothing from library; it belongs after
    // the failed Open whose error it tells.
    SharedLibrary::AppendFailure(text, missing);
    const std::string failure(text.Text());
#if defined(_WIN32)
    // ERROR_MOD_NOT_FOUND, or ERROR_PATH_NOT_FOUND where the folder is missing.
    EXPECT_TRUE(failure.rfind("error 126: ", 0) == 0 || failure.rfind("error 3: ", 0) == 0) << failure;
#else
    // The loader's own message starts with the path and a colon; the text expected here is without
    // them.
    EXPECT_EQ(failure, "cannot open shared object file: No such file or directory");
#endif
    EXPECT_EQ(failure.find('\n'), std::string::npos) << failure;
    // After a failed Open a lookup has to answer null.
    EXPECT_EQ(library.Find("anything"), nullptr);
}

} // namespace
