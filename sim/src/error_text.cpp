/*
 * Builds the text that explains a failed call and keeps the latest one for each thread. A status
 * is looked up in a table of sentences, and the sentence is joined with the details, the task name
 * and the status code. The finished text is then stored in a string that belongs to the calling
 * thread, where it stays until that thread replaces or clears it.
 */
#include "error_text.h"

#include "ascii_text.h"
#include "device_model.h"

namespace nicaiu {
namespace {

// Per thread, as the driver keeps it: a failure on one thread leaves another thread's
// explanation alone.
thread_local std::string latestError;

// The text can be a view because the table holds string literals, which live as long as the
// program.
struct Sentence {
    DAQmxInt32 status;
    std::string_view text;
};

// A status added to the device model needs a row here too, or its error text starts without a
// sentence.
constexpr Sentence kSentences[] = {
    {status::kResourceReserved,
     "The specified resource is reserved. The operation could not be completed as specified."},
    {status::kInvalidValue, "Requested value is not a supported value for this parameter."},
    {status::kInvalidTask, "Task specified is invalid or does not exist."},
    {status::kDuplicateTaskName, "Task cannot be created, because a task with the same name already exists."},
    {status::kPhysicalChannelMissing, "Physical channel specified does not exist on this device.\n"
                                      "Refer to the documentation for channels available on this device."},
    {status::kDeviceInvalid, "Device identifier is invalid."},
    {status::kBufferTooSmall, "Buffer is too small to fit the string."},
    {status::kReadBufferTooSmall, "Buffer is too small to fit read data."},
    {status::kNoOutputChannels,
     "Write cannot be performed, because there are no output channels in this task to which data can be written."},
    {status::kNoInputChannels,
     "Read cannot be performed, because there are no input channels in this task from which data can be read."},
    {status::kNoChannelsInTask, "Specified operation cannot be performed when there are no channels in the task."},
    {status::kTaskRunning, "Specified operation cannot be performed while the task is running."},
    {status::kChannelAlreadyInTask,
     "Specified channel cannot be added to the task, because a channel with the same name is already in the task."},
    {status::kMixedChannelTypes,
     "Task cannot contain a channel with the specified channel type, because the task already contains channels "
     "with a different channel type.\nCreate one task for each type of channel."},
    {status::kInvalidLineValue, "Data written to a digital line must be 0 or 1."},
    {status::kNullPointer, "Null pointer passed for a required parameter."},
    {status::kWriteNotRunning,
     "Write cannot be performed when the auto start input to DAQmx Write is false, task is not running, and timing "
     "for the task is not configured or Timing Type is set to On Demand.\n"
     "Set auto start to true, start the task, or configure timing and specify Timing Type other than On Demand."},
    {status::kDeviceCannotBeAccessed, "Device cannot be accessed."},
};

} // namespace

std::string_view SentenceFor(DAQmxInt32 status)
{
    for (const auto& sentence : kSentences)
        if (sentence.status == status)
            return sentence.text;
    // With no sentence, no details and no task, the text FormatError builds is just "\n\nStatus
    // Code: " and the number.
    return {};
}

// Takes the sentence from the caller instead of looking it up, so that a scripted status, which
// may be missing from the table, can be given one of the scripted sentences.
std::string FormatError(std::string_view sentence, const ErrorDetails& details, std::string_view taskName,
                        DAQmxInt32 status)
{
    std::string text(sentence);
    // The details keep the order they were given in. Each brings its line end in front, so none is
    // left over after the last.
    for (const auto& [key, value] : details) {
        text += '\n';
        text += key;
        text += ": ";
        text += value;
    }
    // Without a task the whole block is left out, rather than shown with an empty name.
    if (!taskName.empty()) {
        text += "\n\nTask Name: ";
        text += taskName;
    }
    text += "\n\nStatus Code: ";
    AppendNumber(text, status);
    return text;
}

std::string ErrorText(const Failure& failure)
{
    return FormatError(SentenceFor(failure.status), failure.details, failure.taskName, failure.status);
}

DAQmxInt32 SetLatestError(DAQmxInt32 status, std::string text)
{
    latestError = std::move(text);
    return status;
}

// The reference is to the calling thread's own string: a later set or clear on that thread changes
// what it shows, so copy the text to keep it.
const std::string& LatestError() { return latestError; }

void ClearLatestError() { latestError.clear(); }

} // namespace nicaiu
