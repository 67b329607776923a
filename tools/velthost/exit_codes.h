// velthost's exit codes, besides 128 + N after ending signal N: a script can tell a failed
// command from a module or a command line that could not be used.
#ifndef VELTHOST_EXIT_CODES_H
#define VELTHOST_EXIT_CODES_H

constexpr int ExitOk = 0;            // every command succeeded
constexpr int ExitCommandFailed = 1; // a command failed, or a result could not be written
constexpr int ExitUnusable = 2;      // the module, the device or the command line could not be used

#endif // VELTHOST_EXIT_CODES_H
