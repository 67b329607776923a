#include "velthost_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#if !defined(_WIN32)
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

std::string ShellQuote(const std::string& word)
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

VelthostRun RunVelthost(const std::vector<std::string>& arguments, const std::string& input)
{
    const std::string inPath = TestFilePath("in");
    const std::string outPath = TestFilePath("out");
    const std::string errPath = TestFilePath("err");
    WriteTextFile(inPath, input);

    std::string command = ShellQuote(VELTHOST_PATH);
    for (const std::string& argument : arguments)
        command += " " + ShellQuote(argument);
    command += " < " + ShellQuote(inPath) + " > " + ShellQuote(outPath) + " 2> " + ShellQuote(errPath);
#if defined(_WIN32)
    // cmd /c drops the first and the last quote of its command line.
    command = "\"" + command + "\"";
#endif

    std::fflush(nullptr);
    const int status = std::system(command.c_str());
    VelthostRun run;
#if defined(_WIN32)
    run.exitCode = status;
#else
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.exitCode = 128 + WTERMSIG(status);
#endif
    run.out = ReadTextFile(outPath);
    run.err = ReadTextFile(errPath);
    return run;
}
