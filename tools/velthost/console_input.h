// velthost's command lines from standard input: whether a person types them at a terminal,
// one line at a time (through libedit when built with it), and the prompt.
#ifndef VELTHOST_CONSOLE_INPUT_H
#define VELTHOST_CONSOLE_INPUT_H

#include <string>

// True when standard input is a terminal, that is when a person types the commands.
bool InputIsTerminal();
// True when standard error is a terminal, where a person can read a question asked there.
bool ErrorIsTerminal();

// The next command line without its line end; on a terminal after a prompt on standard
// error. False at the end of input, on a read error and once a session-ending signal
// arrived. A UTF-8 byte-order mark before the first line is skipped.
bool ReadCommandLine(std::string& line, bool prompt);

// Ends the prompt's line at the end of an interactive session.
void FinishPrompt();

#endif // VELTHOST_CONSOLE_INPUT_H
