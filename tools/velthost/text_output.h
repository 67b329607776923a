// A command's result as lines of text on standard output, as a person reads them.
#ifndef VELTHOST_TEXT_OUTPUT_H
#define VELTHOST_TEXT_OUTPUT_H

#include "command_result.h"

// Writes what the command produced; with timing, its duration on a line of its own.
void WriteTextResult(const CommandResult& result, bool timing);

#endif // VELTHOST_TEXT_OUTPUT_H
