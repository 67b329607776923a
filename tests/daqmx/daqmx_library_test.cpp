// DaqmxLibrary as a tool uses it: which library it loads for each setting of the environment
// variable, and the failure texts that name what was tried, the system's words and the fix.
// This program links no driver, so only the library under test is ever loaded.
#include "daqmx_library.h"
#include "text_edges.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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
        // A name of one character is a name too: tried alone, not passed over for the usual ones.
        {"x", nullptr,
         "cannot load the NI-DAQmx driver (tried x from VELT_DAQMX_LIBRARY: cannot open shared object file: No such "
         "file or directory" +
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

// path with as many "/." before its file name as bring it to length.
std::string Padded(const std::string& path, std::size_t length)
{
    const std::size_t slash = path.rfind('/');
    std::string padding;
    while (path.size() + padding.size() + 2 <= length)
        padding += "/.";
    if (path.size() + padding.size() < length)
        padding += "/";
    return path.substr(0, slash) + padding + path.substr(slash);
}

// A name up to the room of its buffer loads as named; a longer one is refused whole, never cut
// short into the name of another library.
TEST_F(LibraryLoading, NamedLibraryAtTheEdgeOfItsName)
{
    ASSERT_NE(named, "") << "the tests name the simulator in VELT_DAQMX_LIBRARY";
    const std::size_t room = DaqmxLibrary::NameCapacity - 1;
    for (const std::size_t length : {room - 1, room, room + 1, std::size_t{5000}}) {
        SCOPED_TRACE(length);
        const std::string path = Padded(named, length);
        ASSERT_EQ(path.size(), length);
        Name(path.c_str());
        Guarded<DaqmxLibrary> library;
        const bool fits = length <= room;
        EXPECT_EQ(library.inner.Load(), fits) << library.inner.Failure();
        if (fits) {
            EXPECT_EQ(library.inner.Name(), path);
        } else {
            EXPECT_EQ(library.inner.Failure(), "cannot load the NI-DAQmx driver (tried VELT_DAQMX_LIBRARY: a name of " +
                                                   std::to_string(length) + " characters, longer than the " +
                                                   std::to_string(room) + " it may have" + Fix);
        }
        EXPECT_TRUE(library.GuardsIntact());
    }
}

// The failure text of a missing function, to one short of its buffer's room, to it, past it and
// far past it. The system names the library by the path it was first loaded from, so each
// length gets a copy of its own under a name of the length needed.
TEST_F(LibraryLoading, FailureTextAtTheEdgeOfItsBuffer)
{
    const std::size_t room = DaqmxLibrary::FailureCapacity - 1;
    const std::string folder = ::testing::TempDir() + "daqmx_library_edges_" + std::to_string(getpid());
    const std::string missing = "DAQmxMissing" + Filled(300, 'x');
    // "incomplete NI-DAQmx driver (" PATH " has no " F ": undefined symbol: " F Fix
    const std::size_t fixed = 28 + 8 + 2 + 18 + Fix.size() + 2 * missing.size();
    for (const std::size_t length : {room - 1, room, room + 1, room + 2}) {
        SCOPED_TRACE(length);
        // Folders of 100 characters, then the file: a file name has at most 255.
        std::string parent = folder;
        std::size_t padding = length - fixed - folder.size() - std::string("/libpartial.so").size();
        for (; padding > 100; padding -= 100)
            parent += "/" + Filled(99, 'd');
        std::filesystem::create_directories(parent);
        const std::string path = parent + "/libpartial" + Filled(padding, 'p') + ".so";
        std::filesystem::copy_file(PARTIAL_DRIVER_PATH, path, std::filesystem::copy_options::overwrite_existing);
        Name(path.c_str());
        Guarded<DaqmxLibrary> library;
        ASSERT_TRUE(library.inner.Load()) << library.inner.Failure();
        EXPECT_EQ(library.inner.Find(missing.c_str()), nullptr);
        const std::string uncut =
            "incomplete NI-DAQmx driver (" + path + " has no " + missing + ": undefined symbol: " + missing + Fix;
        ASSERT_EQ(uncut.size(), length);
        EXPECT_TRUE(CutAt(library.inner.Failure(), uncut, room));
        EXPECT_TRUE(library.GuardsIntact());
        library.inner.Unload();
    }
    std::filesystem::remove_all(folder);

    // Far past: a function's name longer than the whole buffer.
    Name(PARTIAL_DRIVER_PATH);
    Guarded<DaqmxLibrary> library;
    ASSERT_TRUE(library.inner.Load());
    const std::string huge = "DAQmx" + Filled(5000, 'x');
    EXPECT_EQ(library.inner.Find(huge.c_str()), nullptr);
    EXPECT_TRUE(CutAt(library.inner.Failure(),
                      std::string("incomplete NI-DAQmx driver (") + PARTIAL_DRIVER_PATH + " has no " + huge, room));
    EXPECT_TRUE(library.GuardsIntact());
}

} // namespace
