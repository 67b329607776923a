// Where velthost's results go: a duplicate of the original standard output, while descriptor
// 1 points at standard error so that whatever a module prints lands among the messages.
#ifndef VELTHOST_RESULT_OUTPUT_H
#define VELTHOST_RESULT_OUTPUT_H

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

#endif // VELTHOST_RESULT_OUTPUT_H
