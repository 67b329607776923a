/*
 * Starts a program, waits for it to end and hands back its exit code and what it printed. RunChild
 * builds the child's environment first, then takes the Windows or the POSIX branch, each of which
 * points the child's output and error at two files and blocks until the child is gone. Only then
 * are the files read, so that the result holds the complete output. A program that did not start
 * yields a failure text and no output. Two runs with the same outputStem overwrite each other's
 * files.
 */
#include "child_process.h"

#include <fstream>
#include <iterator>
#include <sstream>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <cerrno>
#  include <fcntl.h>
#  include <spawn.h>
#  include <sys/wait.h>
extern char** environ;
#endif

namespace {

bool IsSimulatorSetting(const std::string& entry) { return entry.rfind("NICAIU_SIM_", 0) == 0; }

std::vector<std::string> ChildEnvironment(const Environment& settings)
{
    std::vector<std::string> entries;
#if defined(_WIN32)
    char* block = GetEnvironmentStringsA();
    for (const char* entry = block; entry && *entry; entry += std::char_traits<char>::length(entry) + 1)
        if (!IsSimulatorSetting(entry))
            entries.emplace_back(entry);
    FreeEnvironmentStringsA(block);
#else
    for (char** entry = environ; *entry; ++entry)
        if (!IsSimulatorSetting(*entry))
            entries.emplace_back(*entry);
#endif
    // Inherited variables with the simulator's prefix are gone by now, so a setting with that
    // prefix does not compete with an inherited one of the same name.
    for (const auto& [name, value] : settings)
        entries.push_back(name + "=" + value);
    return entries;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::string content = text.str();
#if defined(_WIN32)
    // Text-mode output of the child ends lines with CR LF.
    std::string::size_type at;
    while ((at = content.find("\r\n")) != std::string::npos)
        content.erase(at, 1);
#endif
    return content;
}

#if defined(_WIN32)
// One argument as the C runtime of the child splits it back out of the command line.
void AppendQuotedArgument(std::string& line, const std::string& argument)
{
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special to the C runtime only before a quote, so they are held back
        // until the next character is known. Before a quote they are doubled and one more escapes
        // the quote: one backslash and a quote become three backslashes and a quote. Before other
        // characters they go out unchanged.
        line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    // The closing quote follows these, so they are doubled; otherwise an argument ending in a
    // backslash would escape that quote and run on into the next argument.
    line.append(backslashes * 2, '\\');
    line += '"';
}

HANDLE OpenOutput(const std::string& path)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

}  // namespace

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments, const Environment& settings,
                  const std::string& outputStem)
{
    ChildRun run;
    const std::string outPath = outputStem + ".out";
    const std::string errPath = outputStem + ".err";
    const std::vector<std::string> environment = ChildEnvironment(settings);

#if defined(_WIN32)
    std::string commandLine;
    AppendQuotedArgument(commandLine, program);
    for (const auto& argument : arguments) {
        commandLine += ' ';
        AppendQuotedArgument(commandLine, argument);
    }
    std::string block;
    for (const auto& entry : environment)
        block += entry + '\0';
    // Each entry ends with its own null, and one more null marks the end of the block for
    // CreateProcessA.
    block += '\0';

    HANDLE out = OpenOutput(outPath);
    HANDLE err = OpenOutput(errPath);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    run.started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                  CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, block.data(), nullptr,
                                 &startup, &process);
    if (run.started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.exitCode = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        run.failure = "CreateProcess failed with error " + std::to_string(GetLastError());
    }
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE)
        CloseHandle(err);
#else
    // These arrays only point into program, arguments and environment, which must stay unchanged
    // until posix_spawn has returned.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    run.started = error == 0;
    if (run.started) {
        int status = 0;
        // A signal that interrupts the wait must not end it early, or the files would be read
        // while the child may still be writing.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A child ended by a signal has no exit status of its own. It is reported as 128 plus the
        // signal number, as shells do, so signal 9 gives 137.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        run.failure = "posix_spawn failed with error " + std::to_string(error);
    }
#endif
    if (run.started) {
        run.out = ReadFile(outPath);
        run.err = ReadFile(errPath);
    }
    return run;
}
