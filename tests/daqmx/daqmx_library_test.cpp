// DaqmxLibrary as a tool uses it: which library it loads for each setting of the environment
// variable, and the failure texts that name what was tried, the system's words and the fix.
// This program links no driver, so only the library under test is ever loaded.
#include "daqmx_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const std::string Fix = "): install NI-DAQmx, or set VELT_DAQMX_LIBRARY";

class LibraryLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* saved = std::getenv(DaqmxLibrary::EnvironmentVariable);
        named = saved != nullptr ? saved : "";
    }
    void TearDown() override { setenv(DaqmxLibrary::EnvironmentVariable, named.c_str(), 1); }

    static void Name(const char* library) { setenv(DaqmxLibrary::EnvironmentVariable, library, 1); }

    std::string named;
};

TEST_F(LibraryLoading, NamedLibraryLoadsAloneAndAnswersItsFunctions)
{
    ASSERT_NE(named, "") << "the tests name the simulator in VELT_DAQMX_LIBRARY";
    DaqmxLibrary library;
    ASSERT_TRUE(library.Load()) << library.Failure();
    EXPECT_EQ(std::string(library.Name()), named);
    EXPECT_STREQ(library.Failure(), "");
    EXPECT_NE(library.Find("DAQmxWriteDigitalLines"), nullptr);
    EXPECT_NE(library.Find("DAQmxGetSysDevNames"), nullptr);

    // A second Load keeps the library; after Unload it loads again.
    EXPECT_TRUE(library.Load());
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.Find("DAQmxWriteDigitalLines"), nullptr);
    EXPECT_TRUE(library.Load()) << library.Failure();
}

TEST_F(LibraryLoading, FailuresNameWhatWasTriedTheSystemsWordsAndTheFix)
{
    const struct {
        const char* variable;
        const char* function; // looked up after a successful load
        std::string failure;
    } cases[] = {
        {"/nonexistent/libnidaqmx.so.1", nullptr,
         "cannot load the NI-DAQmx driver (tried /nonexistent/libnidaqmx.so.1 from VELT_DAQMX_LIBRARY: cannot open "
         "shared object file: No such file or directory" +
             Fix},
        {PARTIAL_DRIVER_PATH, "DAQmxClearTask",
         std::string("incomplete NI-DAQmx driver (") + PARTIAL_DRIVER_PATH +
             " has no DAQmxClearTask: undefined symbol: DAQmxClearTask" + Fix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        Name(c.variable);
        DaqmxLibrary library;
        EXPECT_EQ(library.Load(), c.function != nullptr);
        if (c.function != nullptr) {
            EXPECT_EQ(library.Find(c.function), nullptr);
        }
        EXPECT_EQ(library.Failure(), c.failure);
    }
}

// Unset or empty, the variable leaves the choice to the usual names, tried in order. Where
// none of them is installed (NI's driver, or the simulator on the search path), the failure
// lists each with the system's words.
TEST_F(LibraryLoading, WithoutTheVariableTheUsualNamesAreTriedInOrder)
{
    for (const bool unset : {true, false}) {
        SCOPED_TRACE(unset ? "unset" : "empty");
        if (unset)
            unsetenv(DaqmxLibrary::EnvironmentVariable);
        else
            Name("");
        DaqmxLibrary library;
        if (library.Load()) {
            const std::string loaded = library.Name();
            EXPECT_TRUE(loaded == "libnidaqmx.so.1" || loaded == "libnidaqmx.so" || loaded == "libnicaiu.so") << loaded;
            continue;
        }
        const std::string failure = library.Failure();
        const std::string tried = "cannot load the NI-DAQmx driver (tried libnidaqmx.so.1: ";
        EXPECT_EQ(failure.rfind(tried, 0), 0u) << failure;
        const std::size_t second = failure.find("; libnidaqmx.so: ");
        const std::size_t third = failure.find("; libnicaiu.so: ");
        EXPECT_NE(second, std::string::npos) << failure;
        EXPECT_NE(third, std::string::npos) << failure;
        EXPECT_LT(second, third);
        EXPECT_EQ(failure.size() - failure.rfind(Fix), Fix.size()) << failure;
    }
}

} // namespace
