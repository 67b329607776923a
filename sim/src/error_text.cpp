#include "error_text.h"

#include "ascii_text.h"

namespace nicaiu {
namespace {

// Per thread, as the driver keeps it: a failure on one thread leaves another thread's
// explanation alone.
thread_local std::string latestError;

} // namespace

std::string FormatError(std::string_view sentence, std::initializer_list<ErrorDetail> details,
                        std::string_view taskName, DAQmxInt32 status)
{
    std::string text(sentence);
    for (const auto& [key, value] : details) {
        text += '\n';
        text += key;
        text += ": ";
        text += value;
    }
    if (!taskName.empty()) {
        text += "\n\nTask Name: ";
        text += taskName;
    }
    text += "\n\nStatus Code: ";
    AppendNumber(text, status);
    return text;
}

DAQmxInt32 SetLatestError(DAQmxInt32 status, std::string text)
{
    latestError = std::move(text);
    return status;
}

const std::string& LatestError() { return latestError; }

void ClearLatestError() { latestError.clear(); }

} // namespace nicaiu
