// Runs a program of the build from a test as a user would start it, without a shell:
// arguments, extra environment, standard input, and output, error and exit code apart.
#ifndef VELT_TEST_CHILD_PROCESS_H
#define VELT_TEST_CHILD_PROCESS_H

#include <string>
#include <utility>
#include <vector>

struct ChildRun {
    bool started = false;
    int exitCode = -1;    // 128 + the signal's number when a signal ended it, as a shell says
    int endingSignal = 0; // the signal that ended it, 0 when it exited by itself
    std::string out;      // line ends as \n on every platform
    std::string err;
    std::string failure; // why it did not start
};

using Environment = std::vector<std::pair<std::string, std::string>>;

struct ChildSetup {
    // Standard input, output and error pass through the files filesStem.in, .out and .err.
    std::string filesStem;
    std::string input;
    // Set in the child on top of this process's environment, of which the variables whose
    // names begin with droppedPrefix (when it is not empty) are left out.
    Environment environment;
    std::string droppedPrefix;
    // Standard output goes to this file instead (such as /dev/full); the run's out is empty.
    std::string outPath;
};

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments, const ChildSetup& setup);

// The argument as the C runtime of a Windows program splits it back out of its command
// line: backslashes are literal unless they precede a quote.
std::string QuoteWindowsArgument(const std::string& argument);

#if !defined(_WIN32)
// A child that runs while the test watches it: its output so far, a signal, then its end.
// Its standard input is a pipe holding the setup's input and kept open until Wait, so that
// a child reading it blocks, as on a terminal.
class RunningChild {
public:
    RunningChild(const std::string& program, const std::vector<std::string>& arguments, const ChildSetup& setup);
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;
    ~RunningChild();

    bool Started() const { return child > 0; }
    std::string OutputSoFar() const;
    void Signal(int signalNumber) const;
    // Closes standard input and waits for the end.
    ChildRun Wait();

private:
    ChildSetup setup;
    int child = -1;
    int inputPipe = -1;
    ChildRun run;
};
#endif

// Whole files as text, with Windows line ends read as \n.
std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);
// Sets a variable of this process's environment, which children inherit.
void SetEnvironment(const char* name, const std::string& value);

#endif // VELT_TEST_CHILD_PROCESS_H
