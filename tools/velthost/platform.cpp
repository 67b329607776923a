#include "platform.h"

#include "input.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#  include <io.h>
#  include <timeapi.h>
#else
#  include <signal.h>
#  include <unistd.h>
#endif
#if defined(__linux__)
#  include <sys/prctl.h>
#endif

#if defined(VELTHOST_HAVE_LIBEDIT)
#  include <editline/readline.h>
#endif

namespace {

// Lock-free, so it may be written from a signal handler and from Windows' handler thread.
std::atomic<int> endingSignal{0};
std::atomic<bool> cleanedUp{false};
static_assert(std::atomic<int>::is_always_lock_free);

#if defined(_WIN32)
// The numbers the C runtime gives these events, so that exit codes match POSIX shells'.
constexpr int SignalInterrupt = 2;
constexpr int SignalTerminate = 15;
constexpr int SignalBreak = 21;

BOOL WINAPI OnConsoleControl(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
        endingSignal = SignalInterrupt;
        return TRUE;
    case CTRL_BREAK_EVENT:
        endingSignal = SignalBreak;
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        endingSignal = SignalTerminate;
        // Windows ends the process when this handler returns (or after about five
        // seconds): hold it until main has shut the device down.
        for (int waited = 0; waited < 4500 && !cleanedUp; waited += 10)
            Sleep(10);
        return TRUE;
    default:
        return FALSE;
    }
}
#else
extern "C" void OnEndingSignal(int number) { endingSignal = number; }
#endif

} // namespace

void CatchEndingSignals()
{
#if defined(_WIN32)
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read blocked on standard input must fail with EINTR, not resume.
    action.sa_flags = 0;
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(number, &action, nullptr);
    // A reader that goes away (velthost ... | head -1) must not kill the process before
    // the device is shut down: writes then just fail.
    // Should that fail, a closed pipe ends velthost as it would without this.
    static_cast<void>(signal(SIGPIPE, SIG_IGN));
#endif
}

bool Interrupted() { return endingSignal != 0; }

int EndingSignal() { return endingSignal; }

int InterruptExitCode()
{
    const int number = endingSignal;
    return number == 0 ? 0 : 128 + number;
}

bool SleepUnlessInterrupted(long milliseconds)
{
    // Short steps: a signal does not always cut a sleep short, the flag always shows it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!Interrupted()) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(10)));
    }
    return false;
}

namespace {

// The longest single wait: an ending signal is noticed at least this often.
constexpr std::chrono::milliseconds WaitStep{10};

} // namespace

#if defined(_WIN32)

// Windows 10 1803 and later; older headers do not name it.
#  if !defined(CREATE_WAITABLE_TIMER_HIGH_RESOLUTION)
#    define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#  endif

PreciseWaits::PreciseWaits()
{
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (timer != nullptr) {
        spinMargin = std::chrono::microseconds(500);
        return;
    }
    // Older systems refuse the flag: a plain timer then follows the 1 ms period.
    raisedPeriod = timeBeginPeriod(1) == TIMERR_NOERROR;
    timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    spinMargin = std::chrono::microseconds(raisedPeriod ? 1500 : 16000);
}

PreciseWaits::~PreciseWaits()
{
    if (timer != nullptr)
        CloseHandle(timer);
    if (raisedPeriod)
        timeEndPeriod(1);
}

void PreciseWaits::SleepFor(std::chrono::steady_clock::duration span)
{
    // Relative due times are negative, in units of 100 ns.
    LARGE_INTEGER due;
    due.QuadPart = -std::max<long long>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(span).count() / 100);
    if (timer == nullptr || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) ||
        WaitForSingleObject(timer, INFINITE) != WAIT_OBJECT_0) {
        Sleep(static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()));
    }
}

#else

PreciseWaits::PreciseWaits()
{
#  if defined(__linux__)
    // The kernel may otherwise wake a sleeper up to 50 us late, to batch wake-ups.
    const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (slack >= 0 && prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0) == 0)
        previousSlack = slack;
#  endif
}

PreciseWaits::~PreciseWaits()
{
#  if defined(__linux__)
    if (previousSlack >= 0)
        static_cast<void>(prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previousSlack), 0, 0, 0));
#  endif
}

void PreciseWaits::SleepFor(std::chrono::steady_clock::duration span) { std::this_thread::sleep_for(span); }

#endif

bool PreciseWaits::WaitUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto wakeUp = deadline - spinMargin;
    while (!Interrupted()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return true;
        // A sleep ends late by about the timer's step: the last stretch is spun instead.
        // Without yielding: on a busy machine a yield can give the processor away for a
        // whole time slice, while a thread that slept most of the time is rarely preempted.
        if (now < wakeUp)
            SleepFor(std::min<std::chrono::steady_clock::duration>(wakeUp - now, WaitStep));
    }
    return false;
}

void SessionCleanedUp() { cleanedUp = true; }

#if defined(_WIN32)
#  define VELTHOST_DUP _dup
#  define VELTHOST_DUP2 _dup2
#  define VELTHOST_FDOPEN _fdopen
#else
#  define VELTHOST_DUP dup
#  define VELTHOST_DUP2 dup2
#  define VELTHOST_FDOPEN fdopen
#endif

namespace {

std::FILE* results = nullptr;
bool writeFailed = false;

std::FILE* Results() { return results != nullptr ? results : stdout; }

} // namespace

void SeparateResultsFromModuleOutput()
{
    // Nothing of ours is buffered there yet; a failure would show on the results stream.
    static_cast<void>(std::fflush(stdout));
    const int original = VELTHOST_DUP(1);
    if (original < 0)
        return; // no standard output at all: results fail to write and say so
    std::FILE* stream = VELTHOST_FDOPEN(original, "w");
    if (stream == nullptr || VELTHOST_DUP2(2, 1) < 0) {
        // Unused and unwritten: closing it cannot lose anything.
        if (stream != nullptr)
            static_cast<void>(std::fclose(stream));
        return;
    }
    results = stream;
    // Unbuffered, a module's printf reaches standard error at once, in order with our
    // messages.
    // Should that fail, the lines still arrive, only perhaps later than ours.
    static_cast<void>(std::setvbuf(stdout, nullptr, _IONBF, 0));
}

void WriteResultLine(const std::string& text)
{
    std::FILE* stream = Results();
    // A failed write sets the stream's error flag, which FlushResults reports once.
    static_cast<void>(std::fwrite(text.data(), 1, text.size(), stream));
    static_cast<void>(std::fputc('\n', stream));
}

void FlushResults()
{
    std::FILE* stream = Results();
    errno = 0;
    if (std::fflush(stream) == 0 && !std::ferror(stream))
        return;
    const int error = errno;
    std::clearerr(stream);
    if (writeFailed)
        return;
    writeFailed = true;
    // Standard error is the last resort; the exit code tells the rest.
    static_cast<void>(std::fprintf(stderr, "velthost: cannot write results to standard output: %s\n",
                                   error != 0 ? std::strerror(error) : "write error"));
    static_cast<void>(std::fflush(stderr));
}

bool ResultWriteFailed() { return writeFailed; }

namespace {

// What the device says about the code, or a note that it says nothing.
std::string DeviceErrorText(Velt::Device& device, int code)
{
    HostText text;
    if (!device.DescribeError(code, text.data()))
        return "(the device has no text for this code)";
    return text.str();
}

} // namespace

void ReportFailure(const std::string& message)
{
    // Results already printed go out first, so that a terminal or a file holding both
    // streams shows them in the order they happened.
    FlushResults();
    // One failure, one line: a device's or user's control characters stay escaped.
    const std::string line = "velthost: " + Printable(message, std::string::npos) + "\n";
    // Standard error is the last resort: a failure there has nowhere left to go, and the
    // exit code still tells that the command failed.
    static_cast<void>(std::fputs(line.c_str(), stderr));
    static_cast<void>(std::fflush(stderr));
}

std::string ReportDeviceError(Velt::Device& device, const std::string& what, int code)
{
    std::string text = DeviceErrorText(device, code);
    ReportFailure(what + ": error " + std::to_string(code) + ": " + text);
    return text;
}

namespace {

constexpr const char* Prompt = "velthost> ";
bool firstLine = true;

bool ReadPlainLine(std::string& line)
{
    line.clear();
    for (;;) {
        if (Interrupted())
            return false;
        errno = 0;
        const int c = std::fgetc(stdin);
        if (c == EOF) {
            if (std::ferror(stdin) && errno == EINTR && !Interrupted()) {
                // Another signal broke the read; nobody asked to stop.
                std::clearerr(stdin);
                continue;
            }
            // A last line without a line end still counts.
            return !std::ferror(stdin) && !Interrupted() && !line.empty();
        }
        if (c == '\n')
            return true;
        line += static_cast<char>(c);
    }
}

#if defined(VELTHOST_HAVE_LIBEDIT)
bool ReadEditedLine(std::string& line)
{
    // The prompt is not a result: it goes where messages go.
    rl_outstream = stderr;
    char* text = readline(Prompt);
    if (text == nullptr || Interrupted()) {
        std::free(text);
        return false;
    }
    line = text;
    if (line.find_first_not_of(" \t") != std::string::npos)
        add_history(text);
    std::free(text);
    return true;
}
#endif

} // namespace

bool InputIsTerminal()
{
#if defined(_WIN32)
    // _isatty also answers yes for the NUL device and, under Wine, for redirected files;
    // only a console has a console mode.
    DWORD mode = 0;
    return _isatty(_fileno(stdin)) != 0 && GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
    return isatty(fileno(stdin)) != 0;
#endif
}

bool ReadCommandLine(std::string& line, bool prompt)
{
    bool read = false;
#if defined(VELTHOST_HAVE_LIBEDIT)
    if (prompt)
        read = ReadEditedLine(line);
    else
        read = ReadPlainLine(line);
#else
    if (prompt) {
        // The prompt is not a result: it goes where messages go.
        std::fputs(Prompt, stderr);
        std::fflush(stderr);
    }
    read = ReadPlainLine(line);
#endif
    if (read && firstLine && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
    firstLine = false;
    return read;
}

void FinishPrompt()
{
    // Only ends the prompt's line: nothing is lost if it cannot be written.
    static_cast<void>(std::fputs("\n", stderr));
}

std::string NotAModuleFile(const std::string& path)
{
#if defined(_WIN32)
    struct _stat64 status {};
    if (_stat64(path.c_str(), &status) != 0)
        return "";
    const bool regular = (status.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return "";
    const bool regular = S_ISREG(status.st_mode);
#endif
    if (regular)
        return "";
    return "'" + Printable(path) + "' is not a regular file, so no device module";
}
