// The extended error texts of the simulator, laid out as the driver lays out its own, with
// the driver's sentence for each status in one table, and the calling thread's latest text,
// which DAQmxGetExtendedErrorInfo hands out.
#ifndef NICAIU_ERROR_TEXT_H
#define NICAIU_ERROR_TEXT_H

#include "daqmx_api.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nicaiu {

// "Key: value" lines of a text; keys are literals.
using ErrorDetails = std::vector<std::pair<std::string_view, std::string>>;

// A refused call as its text tells it: the status, whose sentence comes from the table, the
// details after the sentence, and the task concerned (empty for none).
struct Failure {
    DAQmxInt32 status = 0;
    ErrorDetails details;
    std::string taskName;
};

// The driver's sentence for a status the simulator returns of its own; empty for another.
std::string_view SentenceFor(DAQmxInt32 status);
// The sentences for a status a fault rule scripted, which may be any number.
constexpr std::string_view kScriptedFailureSentence = "Simulated failure requested by a fault rule.";
constexpr std::string_view kScriptedWarningSentence = "Simulated warning requested by a fault rule.";

// Layout: the sentence, one "Key: value" line per detail, then "\n\nTask Name: NAME" when a
// task is named, then "\n\nStatus Code: STATUS". For example
// "Device identifier is invalid.\nDevice Specified: Dev7\n\nTask Name: _unnamedTask<0>\n\nStatus Code: -200220".
std::string FormatError(std::string_view sentence, const ErrorDetails& details, std::string_view taskName,
                        DAQmxInt32 status);
// The text of a failure: its status's sentence, then as above.
std::string ErrorText(const Failure& failure);

// Keeps text as the calling thread's latest error and returns status, so that a refusal is
// recorded and answered in one expression: "return SetLatestError(status, text);".
DAQmxInt32 SetLatestError(DAQmxInt32 status, std::string text);
const std::string& LatestError();
void ClearLatestError();

} // namespace nicaiu

#endif // NICAIU_ERROR_TEXT_H
