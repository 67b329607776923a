// velthost as a person uses it at a terminal: run on a pseudo-terminal of its own, typed at
// after each prompt, and stopped with Ctrl-C typed during a long pulse.
#include "session_fixture.h"

#include "timeline.h"
#include "vcd_reader.h"

#if defined(__linux__)
#  include <fcntl.h>
#  include <poll.h>
#  include <signal.h>
#  include <sys/ioctl.h>
#  include <sys/wait.h>
#  include <unistd.h>

#  include <chrono>
#  include <cstdlib>
#  include <fstream>
#  include <thread>
#endif

namespace {

#if defined(__linux__)

constexpr const char* Prompt = "velthost> ";

// velthost with the real module on a pseudo-terminal: standard input, output and error all
// on its slave side, which is the child's controlling terminal, so that a typed Ctrl-C
// signals it as a terminal would.
class TerminalSession {
public:
    TerminalSession()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        const char* slaveName = ptsname(master);
        if (slaveName == nullptr)
            return;
        const std::string slavePath = slaveName;
        child = fork();
        if (child == 0) {
            setsid();
            const int slave = open(slavePath.c_str(), O_RDWR);
            if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0)
                _exit(127);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            close(slave);
            close(master);
            setenv("TERM", "dumb", 1);
            const char* const arguments[] = {VELTHOST_PATH, REAL_MODULE_PATH, "HolbrinNI6501", nullptr};
            execv(VELTHOST_PATH, const_cast<char* const*>(arguments));
            _exit(127);
        }
    }
    ~TerminalSession()
    {
        if (child > 0 && !ended) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (master >= 0)
            close(master);
    }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool Started() const { return child > 0; }

    void Type(const std::string& keys)
    {
        ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Reads what the terminal shows until it holds the text count times (30 seconds at most).
    bool WaitFor(const std::string& text, int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Occurrences(text) < count) {
            if (std::chrono::steady_clock::now() > deadline || !ReadSome(100))
                return Occurrences(text) >= count;
        }
        return true;
    }

    // Reads until velthost has ended, then answers its exit code; one still running after
    // 30 seconds (waiting for a line, say) is killed, and answers -1.
    int Finish()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int status = 0;
        pid_t done = 0;
        while (done == 0 && std::chrono::steady_clock::now() < deadline) {
            ReadSome(100);
            done = waitpid(child, &status, WNOHANG);
        }
        while (ReadSome(0) && Available()) {
        }
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        ended = true;
        if (done != child)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int Occurrences(const std::string& text) const
    {
        int count = 0;
        for (std::size_t at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1))
            ++count;
        return count;
    }

    std::string shown; // everything the terminal showed

private:
    bool Available()
    {
        pollfd ready{master, POLLIN, 0};
        return poll(&ready, 1, 0) > 0;
    }

    // False once the slave side is closed by all (read gives EIO) or nothing came in time.
    bool ReadSome(int timeoutMs)
    {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0)
            return true; // nothing yet; the caller's deadline decides
        char buffer[512];
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        shown.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int master = -1;
    pid_t child = -1;
    bool ended = false;
};

TEST(VelthostTerminal, CtrlCDuringALongPulseEndsTheSessionWithoutAFreshPrompt)
{
    const std::string vcd = TestFilePath("vcd");
    ApplySimulatorSettings({vcd, "", ""});
    TerminalSession terminal;
    ApplySimulatorSettings({});
    ASSERT_TRUE(terminal.Started());

    ASSERT_TRUE(terminal.WaitFor(Prompt, 1)) << terminal.shown;
    terminal.Type("init\r");
    ASSERT_TRUE(terminal.WaitFor(Prompt, 2)) << terminal.shown;
    terminal.Type("set Value 255\r");
    ASSERT_TRUE(terminal.WaitFor(Prompt, 3)) << terminal.shown;
    terminal.Type("pulse 60000\r");
    bool opened = false;
    for (int attempt = 0; attempt < 3000 && !opened; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        opened = Port1HasChanged(vcd);
    }
    ASSERT_TRUE(opened) << "the pulse did not start: " << terminal.shown;
    terminal.Type("\x03"); // Ctrl-C, which the terminal turns into SIGINT

    EXPECT_EQ(terminal.Finish(), 128 + SIGINT) << terminal.shown;
    const std::size_t interrupted = terminal.shown.find("velthost: pulse 60000: interrupted by signal 2");
    ASSERT_NE(interrupted, std::string::npos) << terminal.shown;
    EXPECT_EQ(terminal.shown.find(Prompt, interrupted), std::string::npos)
        << "a prompt for a line that would be lost: " << terminal.shown;
    EXPECT_EQ(terminal.Occurrences(Prompt), 3) << terminal.shown;
    // The pulse opened every line and was closed on the signal.
    EXPECT_EQ(Port1HighLinesOverTime(vcd), (Lines{kPort1PulledUp, "0 1 2 3 4 5 6 7", ""}));
}

#endif

} // namespace
