// Where velthost writes: results on the original standard output, kept apart from what a
// module prints, and messages (failures, hints, usage, the prompt's end) on standard error.
#ifndef VELTHOST_CONSOLE_OUTPUT_H
#define VELTHOST_CONSOLE_OUTPUT_H

#include <string>

// Keeps the original standard output for results and points descriptor 1 (and the C
// runtime's stdout, unbuffered) at standard error. Call before a module is loaded.
void SeparateResultsFromModuleOutput();

// Writes the text and a line end to the results.
void WriteResultLine(const std::string& text);

// Sends buffered results out. The first time writing fails it says so on standard error.
void FlushResults();

// True once a result could not be written (closed pipe, full disk).
bool ResultWriteFailed();

// Writes the text as it is to standard error, at once.
void WriteMessage(const std::string& text);

#endif // VELTHOST_CONSOLE_OUTPUT_H
