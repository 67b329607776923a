/*
 * Runs a program with its standard streams tied to files that share one stem, and reads its output
 * back once it has ended. The plain run writes the input file, starts the child, waits and
 * collects. The running child, built only outside Windows, gets its input through a pipe instead,
 * so the caller can read output and send signals before waiting. Both ways share the start, the
 * record of the end and the reading of the outputs there. Children that run at the same time need
 * different stems, or they overwrite each other's files.
 */
#include "child_process.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <cerrno>
#  include <fcntl.h>
#  include <signal.h>
#  include <spawn.h>
#  include <sys/wait.h>
#  include <unistd.h>
// POSIX leaves it to the program to declare this variable.
extern char** environ;
#endif

std::string ReadTextFile(const std::string& path)
{
    // A file that cannot be opened gives an empty text, the same as an empty file.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::string result;
    // Windows programs end their lines with \r\n; the tests compare \n alone.
    for (const char c : text.str()) {
        // Drops each \r wherever it stands, not only before \n.
        if (c != '\r')
            result += c;
    }
    return result;
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    // Binary mode writes the text byte for byte, with no \n turned into \r\n on Windows.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

// Changes this process's own environment, which children started later inherit through
// ChildEnvironment.
void SetEnvironment(const char* name, const std::string& value)
{
#if defined(_WIN32)
    // An empty value removes the variable here, while setenv keeps it with an empty value.
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// Follows the C runtime's rule that backslashes are special only when a quote comes after them.
// They are therefore counted and held back until the next character is known.
std::string QuoteWindowsArgument(const std::string& argument)
{
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes three: two that read as one, and one that escapes
        // the quote. Before any other character the count stays as it was.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Doubled before the closing quote, so that it stays a quote.
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

namespace {

std::vector<std::string> ChildEnvironment(const ChildSetup& setup)
{
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. An
    // empty prefix keeps everything.
    const auto kept = [&](const char* entry) {
        return setup.droppedPrefix.empty() || std::string(entry).rfind(setup.droppedPrefix, 0) != 0;
    };
    std::vector<std::string> entries;
#if defined(_WIN32)
    char* block = GetEnvironmentStringsA();
    // The block is a run of zero-terminated entries closed by an empty one, so each step skips the
    // text and its terminator.
    for (const char* entry = block; entry && *entry; entry += std::char_traits<char>::length(entry) + 1)
        if (kept(entry))
            entries.emplace_back(entry);
    FreeEnvironmentStringsA(block);
#else
    for (char** entry = environ; *entry; ++entry)
        if (kept(*entry))
            entries.emplace_back(*entry);
#endif
    // Added after the filter, so a test can drop a whole family of variables and still set one of
    // them.
    for (const auto& [name, value] : setup.environment)
        entries.push_back(name + "=" + value);
    return entries;
}

std::string OutPathOf(const ChildSetup& setup)
{
    return setup.outPath.empty() ? setup.filesStem + ".out" : setup.outPath;
}

void ReadOutputs(const ChildSetup& setup, ChildRun& run)
{
    // With an output path of the caller's own, run.out is left alone and the caller reads that
    // file.
    if (setup.outPath.empty())
        run.out = ReadTextFile(setup.filesStem + ".out");
    run.err = ReadTextFile(setup.filesStem + ".err");
}

#if !defined(_WIN32)
void RecordEnd(int status, ChildRun& run)
{
    if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.endingSignal = WTERMSIG(status);
        // The shell's convention, so a death by signal is never taken for success: signal 15 gives
        // 143.
        run.exitCode = 128 + run.endingSignal;
    }
}

// Starts the child with standard input from inputFd (or the input file when it is -1);
// the pid, or -1 with the reason in failure.
int Spawn(const std::string& program, const std::vector<std::string>& arguments, const ChildSetup& setup, int inputFd,
          int closedInChild, std::string& failure)
{
    // This vector must outlive the spawn, as envp holds pointers into its strings.
    std::vector<std::string> environment = ChildEnvironment(setup);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string inPath = setup.filesStem + ".in";
    const std::string outPath = OutPathOf(setup);
    const std::string errPath = setup.filesStem + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0) {
        // The pipe's read end becomes standard input. The child then closes both original ends;
        // with its own copy of the write end open it would never see the end of its input.
        posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
        posix_spawn_file_actions_addclose(&actions, inputFd);
        posix_spawn_file_actions_addclose(&actions, closedInChild);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::fflush(nullptr);
    pid_t child = 0;
    // The program is taken as a path, without a search through PATH. The error comes back as the
    // return value, not through errno.
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        failure = "posix_spawn failed with error " + std::to_string(error);
        return -1;
    }
    return child;
}

int WaitFor(int child)
{
    int status = 0;
    // A signal handled in this process can interrupt the wait, which then has to start again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}
#else
HANDLE OpenInheritable(const std::string& path, bool forWriting)
{
    // TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inheritable, forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

} // namespace

#if defined(_WIN32)
ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments, const ChildSetup& setup)
{
    ChildRun run;
    // Must come before the handle is opened, since reading requires a file that exists.
    WriteTextFile(setup.filesStem + ".in", setup.input);
    // No cmd.exe in between: its quoting rules differ from the C runtime's, and Wine's
    // cmd differs again.
    std::string commandLine = QuoteWindowsArgument(program);
    for (const std::string& argument : arguments)
        commandLine += " " + QuoteWindowsArgument(argument);
    // Each entry ends with a zero, and one more zero closes the block.
    std::string block;
    for (const auto& entry : ChildEnvironment(setup))
        block += entry + '\0';
    block += '\0';

    HANDLE in = OpenInheritable(setup.filesStem + ".in", false);
    HANDLE out = OpenInheritable(OutPathOf(setup), true);
    HANDLE err = OpenInheritable(setup.filesStem + ".err", true);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::fflush(nullptr);
    // The program is started only if all three files opened. CreateProcess may write to the
    // command line, so it gets the string's own buffer.
    run.started = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                  CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, block.data(), nullptr,
                                 &startup, &process);
    if (run.started) {
        // The exit code is final only once the process has ended.
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.exitCode = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        // Read before the handles are closed, as those calls can change the last error.
        run.failure = "CreateProcess failed with error " + std::to_string(GetLastError());
    }
    // Closed whether or not the start worked; the child has inherited handles of its own.
    for (HANDLE handle : {in, out, err}) {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    if (run.started)
        ReadOutputs(setup, run);
    return run;
}
#else
ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments, const ChildSetup& setup)
{
    ChildRun run;
    WriteTextFile(setup.filesStem + ".in", setup.input);
    // With -1 for the pipe, Spawn opens the input file written just before.
    const int child = Spawn(program, arguments, setup, -1, -1, run.failure);
    run.started = child > 0;
    if (run.started) {
        RecordEnd(WaitFor(child), run);
        ReadOutputs(setup, run);
    }
    return run;
}

RunningChild::RunningChild(const std::string& program, const std::vector<std::string>& arguments,
                           const ChildSetup& setup)
    : setup(setup)
{
    int ends[2];
    // On failure there is neither a child nor a pipe, and Wait just returns the reason.
    if (pipe(ends) != 0) {
        run.failure = "pipe failed with error " + std::to_string(errno);
        return;
    }
    child = Spawn(program, arguments, setup, ends[0], ends[1], run.failure);
    // This process only writes, so it gives up its read end. While that stayed open, a write after
    // the child's end would not fail.
    close(ends[0]);
    inputPipe = ends[1];
    // A child that ends early must not end this process with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    // An input larger than the pipe holds blocks here until the child reads some of it.
    if (!setup.input.empty() && write(inputPipe, setup.input.data(), setup.input.size()) < 0)
        run.failure = "writing standard input failed with error " + std::to_string(errno);
}

RunningChild::~RunningChild()
{
    // Leaves no zombie or open pipe behind, but blocks until the child ends by itself.
    if (inputPipe >= 0 || child > 0)
        Wait();
}

std::string RunningChild::OutputSoFar() const { return ReadTextFile(OutPathOf(setup)); }

void RunningChild::Signal(int signalNumber) const
{
    // After Wait the pid is -1, and kill with -1 would signal every process it may reach.
    if (child > 0)
        kill(child, signalNumber);
}

ChildRun RunningChild::Wait()
{
    // Closed before waiting: a child that reads to the end of its input would otherwise never
    // finish, and neither would the wait.
    if (inputPipe >= 0) {
        close(inputPipe);
        inputPipe = -1;
    }
    if (child > 0) {
        run.started = true;
        RecordEnd(WaitFor(child), run);
        // Marks the child as collected, so a second Wait returns the same result without waiting
        // again.
        child = -1;
        ReadOutputs(setup, run);
    }
    return run;
}
#endif
