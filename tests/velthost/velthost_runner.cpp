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
#  include <signal.h>
#  include <sys/wait.h>
#  include <unistd.h>

#  include <chrono>
#  include <thread>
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
std::string ShellCommand(const std::string& commandLine, const std::string& inPath, const std::string& outPath,
                         const std::string& errPath)
{
    return commandLine + " < " + QuoteArgument(inPath) + " > " + QuoteArgument(outPath) + " 2> " +
           QuoteArgument(errPath);
}

int ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

int RunWithFiles(const std::string& commandLine, const std::string& inPath, const std::string& outPath,
                 const std::string& errPath)
{
    return ExitCodeOf(std::system(ShellCommand(commandLine, inPath, outPath, errPath).c_str()));
}
#endif

std::string CommandLine(const std::string& program, const std::vector<std::string>& arguments)
{
    std::string commandLine = QuoteArgument(program);
    for (const std::string& argument : arguments)
        commandLine += " " + QuoteArgument(argument);
    return commandLine;
}



} // namespace

namespace {

VelthostRun RunProgramWithOutput(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& input, const std::string& outPath)
{
    const std::string inPath = TestFilePath("in");
    const std::string errPath = TestFilePath("err");
    WriteTextFile(inPath, input);

    std::fflush(nullptr);
    VelthostRun run;
    run.exitCode = RunWithFiles(CommandLine(program, arguments), inPath, outPath, errPath);
    run.err = ReadTextFile(errPath);
    return run;
}

} // namespace

VelthostRun RunVelthost(const std::vector<std::string>& arguments, const std::string& input)
{
    return RunProgram(VELTHOST_PATH, arguments, input);
}

VelthostRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& input)
{
    const std::string outPath = TestFilePath("out");
    VelthostRun run = RunProgramWithOutput(program, arguments, input, outPath);
    run.out = ReadTextFile(outPath);
    return run;
}

VelthostRun RunVelthostWithOutput(const std::vector<std::string>& arguments, const std::string& input,
                                  const std::string& outPath)
{
    return RunProgramWithOutput(VELTHOST_PATH, arguments, input, outPath);
}

#if !defined(_WIN32)
VelthostRun RunVelthostAndSignal(const std::vector<std::string>& arguments, const std::string& readyText,
                                 int signalNumber)
{
    const std::string inPath = TestFilePath("in");
    const std::string outPath = TestFilePath("out");
    const std::string errPath = TestFilePath("err");
    WriteTextFile(inPath, "");
    WriteTextFile(outPath, "");

    std::fflush(nullptr);
    // The shell becomes velthost (exec), so the child's process id is velthost's.
    const std::string command = "exec " + ShellCommand(CommandLine(VELTHOST_PATH, arguments), inPath, outPath, errPath);
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    VelthostRun run;
    if (child < 0)
        return run;
    for (int attempt = 0; attempt < 3000 && ReadTextFile(outPath).find(readyText) == std::string::npos; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(child, signalNumber);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = ExitCodeOf(status);
    run.out = ReadTextFile(outPath);
    run.err = ReadTextFile(errPath);
    return run;
}
#endif
