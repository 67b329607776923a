// Runs a helper program to its end with chosen simulator settings in its environment and
// its standard output and error caught in files: posix_spawn or CreateProcess, no shell.
#ifndef SIM_CHILD_PROCESS_H
#define SIM_CHILD_PROCESS_H

#include <string>
#include <utility>
#include <vector>

struct ChildRun {
    bool started = false;
    int exitCode = -1;
    std::string out;
    std::string err;
    std::string failure;  // why it did not start
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// The child inherits this process's environment without any NICAIU_SIM_ variable, plus
// settings. Its output goes to files named after outputStem in the working directory.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments, const Environment& settings,
                  const std::string& outputStem);

#endif  // SIM_CHILD_PROCESS_H
