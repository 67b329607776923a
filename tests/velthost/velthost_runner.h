// Runs velthost as a user would, from a test: arguments, standard input from a file, and
// standard output, standard error and exit code captured apart, on POSIX and Windows.
#ifndef VELTHOST_RUNNER_H
#define VELTHOST_RUNNER_H

#include <string>
#include <vector>

struct VelthostRun {
    int exitCode = -1;
    std::string out;  // line ends as \n on every platform
    std::string err;
};

// Runs the velthost under test with these arguments and this text on standard input.
VelthostRun RunVelthost(const std::vector<std::string>& arguments, const std::string& input = "");

// Runs another program of the build (such as vcdchart) the same way.
VelthostRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& input = "");

// The same with standard output going to the given file (such as /dev/full); run.out is
// then empty.
VelthostRun RunVelthostWithOutput(const std::vector<std::string>& arguments, const std::string& input,
                                  const std::string& outPath);

#if !defined(_WIN32)
// Starts velthost, waits until its standard output holds the text (30 seconds at most),
// sends it the signal, and waits for it to end. The exit code is 128 + the signal's number
// when the signal killed it, as a shell reports it.
VelthostRun RunVelthostAndSignal(const std::vector<std::string>& arguments, const std::string& readyText,
                                 int signalNumber);
#endif

// A path in the test build folder that belongs to the running test alone.
std::string TestFilePath(const std::string& suffix);

std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);
void SetEnvironment(const char* name, const std::string& value);

// The word quoted as one argument of a command line: for sh on POSIX, for the C
// runtime's argv on Windows.
std::string QuoteArgument(const std::string& word);

#endif // VELTHOST_RUNNER_H
