// Runs velthost and the other programs of the build from the velthost tests, with files of
// the running test for standard input, output and error.
#ifndef VELTHOST_RUNNER_H
#define VELTHOST_RUNNER_H

#include "child_process.h"

#include <string>
#include <vector>

using VelthostRun = ChildRun;

// Runs the velthost under test with these arguments and this text on standard input.
VelthostRun RunVelthost(const std::vector<std::string>& arguments, const std::string& input = "");

// Runs another program of the build (such as vcdchart) the same way.
VelthostRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& input = "");

// The same with standard output going to the given file (such as /dev/full); run.out is
// then empty.
VelthostRun RunVelthostWithOutput(const std::vector<std::string>& arguments, const std::string& input,
                                  const std::string& outPath);

// Another program of the build the same way.
VelthostRun RunProgramWithOutput(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& outPath);

#if !defined(_WIN32)
// Starts velthost, waits until its standard output holds the text (30 seconds at most),
// sends it the signal, and waits for it to end.
VelthostRun RunVelthostAndSignal(const std::vector<std::string>& arguments, const std::string& readyText,
                                 int signalNumber);
#endif

// A path in the test build folder that belongs to the running test alone.
std::string TestFilePath(const std::string& suffix);

#endif // VELTHOST_RUNNER_H
