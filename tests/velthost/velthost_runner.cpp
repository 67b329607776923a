/*
 * Runs a program as a child process on behalf of the running test and hands back what it printed
 * and how it ended. The helpers differ in program, input and output path, and SetupOfTest gives
 * them one shared file stem derived from the test's name. Two runs within one test therefore name
 * the same files, so the result of the first has to be taken from its returned value.
 */
#include "velthost_runner.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#  include <chrono>
#  include <thread>
#endif

std::string TestFilePath(const std::string& suffix)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "none";
    // A parameterized test has slashes in its name, which would otherwise be read as folders:
    // "Set/Suite.Case/0" becomes "Set_Suite.Case_0". Names that differ just in replaced characters
    // end up with the same path.
    for (char& c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
        if (!keep)
            c = '_';
    }
    return std::string(VELTHOST_TEST_DIR) + "/" + name + "." + suffix;
}

namespace {

ChildSetup SetupOfTest(const std::string& input, const std::string& outPath = "")
{
    ChildSetup setup;
    setup.filesStem = TestFilePath("run");
    setup.input = input;
    setup.outPath = outPath;
    return setup;
}

} // namespace

VelthostRun RunVelthost(const std::vector<std::string>& arguments, const std::string& input)
{
    return RunProgram(VELTHOST_PATH, arguments, input);
}

VelthostRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& input)
{
    return RunChild(program, arguments, SetupOfTest(input));
}

VelthostRun RunVelthostWithOutput(const std::vector<std::string>& arguments, const std::string& input,
                                  const std::string& outPath)
{
    return RunChild(VELTHOST_PATH, arguments, SetupOfTest(input, outPath));
}

VelthostRun RunProgramWithOutput(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& outPath)
{
    return RunChild(program, arguments, SetupOfTest("", outPath));
}

#if !defined(_WIN32)
VelthostRun RunVelthostAndSignal(const std::vector<std::string>& arguments, const std::string& readyText,
                                 int signalNumber)
{
    RunningChild velthost(VELTHOST_PATH, arguments, SetupOfTest(""));
    for (int attempt = 0;
         attempt < 3000 && velthost.Started() && velthost.OutputSoFar().find(readyText) == std::string::npos; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Sent even when the text never came, so the wait below is not entered without asking velthost
    // to end.
    velthost.Signal(signalNumber);
    return velthost.Wait();
}
#endif
