// Reading commands from standard input and stopping on Ctrl-C: the handler only raises a
// flag, and a read blocked on standard input returns, so the session still ends cleanly.
#ifndef VELTHOST_CONSOLE_INPUT_H
#define VELTHOST_CONSOLE_INPUT_H

#include <string>

// Catches Ctrl-C (SIGINT on POSIX, the console control handler on Windows) from now on,
// and on POSIX lets a closed output pipe fail writes instead of ending the process.
void CatchInterrupt();

// True once Ctrl-C was pressed.
bool Interrupted();

// True when standard input is a terminal, that is when a person types the commands.
bool InputIsTerminal();

// The next line of standard input without its line end. False at the end of input, on a
// read error and once interrupted.
bool ReadInputLine(std::string& line);

#endif // VELTHOST_CONSOLE_INPUT_H
