#include "velthost_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <sys/wait.h>
#endif

std::string TestFilePath(const std::string& suffix)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "none";
    for (char& c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
        if (!keep)
            c = '_';
    }
    return std::string(VELTHOST_TEST_DIR) + "/" + name + "." + suffix;
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::string result;
    // Windows programs end their lines with \r\n; the tests compare \n alone.
    for (const char c : text.str()) {
        if (c != '\r')
            result += c;
    }
    return result;
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

void SetEnvironment(const char* name, const std::string& value)
{
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

std::string QuoteArgument(const std::string& word)
{
#if defined(_WIN32)
    // The quoting the C runtime undoes when it builds argv: backslashes are literal
    // unless they precede a quote.
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
#else
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
#endif
}

namespace {

#if defined(_WIN32)
HANDLE OpenInheritable(const std::string& path, bool forWriting)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inheritable, forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Without cmd.exe in between: its quoting rules differ from the C runtime's, and Wine's
// cmd differs again.
int RunWithFiles(std::string commandLine, const std::string& inPath, const std::string& outPath,
                 const std::string& errPath)
{
    HANDLE in = OpenInheritable(inPath, false);
    HANDLE out = OpenInheritable(outPath, true);
    HANDLE err = OpenInheritable(errPath, true);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    int exitCode = -1;
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        exitCode = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    return exitCode;
}
#else
int RunWithFiles(const std::string& commandLine, const std::string& inPath, const std::string& outPath,
                 const std::string& errPath)
{
    const std::string command = commandLine + " < " + QuoteArgument(inPath) + " > " + QuoteArgument(outPath) +
                                " 2> " + QuoteArgument(errPath);
    const int status = std::system(command.c_str());
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}
#endif

} // namespace

VelthostRun RunVelthost(const std::vector<std::string>& arguments, const std::string& input)
{
    const std::string inPath = TestFilePath("in");
    const std::string outPath = TestFilePath("out");
    const std::string errPath = TestFilePath("err");
    WriteTextFile(inPath, input);

    std::string commandLine = QuoteArgument(VELTHOST_PATH);
    for (const std::string& argument : arguments)
        commandLine += " " + QuoteArgument(argument);

    std::fflush(nullptr);
    VelthostRun run;
    run.exitCode = RunWithFiles(commandLine, inPath, outPath, errPath);
    run.out = ReadTextFile(outPath);
    run.err = ReadTextFile(errPath);
    return run;
}
