/*
 * Writes a call record as one line that reads like the C call and its result. FormatCallRecord
 * chooses the arguments by function number and appends them to a single string through the helpers
 * above it, so the order of the appends is the order in the text. A null argument is recognised by
 * its bit in nullArguments, not by the content of its field.
 */
#include "call_record.h"

#include "ascii_text.h"
#include "driver_functions.h"

namespace nicaiu {
namespace {

bool IsNull(const NicaiuSimCallRecord& record, DAQmxUInt32 bit) { return (record.nullArguments & bit) != 0; }

void AppendText(std::string& out, const char* key, const char* text, bool isNull)
{
    out += key;
    out += '=';
    // The bit keeps a null pointer apart from an empty text, which prints as two quotes.
    if (isNull)
        out += "NULL";
    else
        AppendQuoted(out, text);
}

// Here the handle itself is the argument, so 0 prints as NULL.
void AppendTask(std::string& out, unsigned long long task)
{
    out += "task=";
    if (task == 0)
        out += "NULL";
    else
        AppendUnsigned(out, task);
}

void AppendData(std::string& out, const char* key, const NicaiuSimCallRecord& record)
{
    out += key;
    out += '=';
    if (IsNull(record, NICAIU_SIM_NULL_DATA)) {
        out += "NULL";
        return;
    }
    out += '{';
    // dataCount may exceed what the record stores, so the loop stops at the array's end. With a
    // count of 100 it prints 64 values and then ",+36 more"; with 0 and no null bit it prints
    // "{}".
    const DAQmxUInt32 shown = record.dataCount < NICAIU_SIM_DATA_SIZE ? record.dataCount : NICAIU_SIM_DATA_SIZE;
    for (DAQmxUInt32 i = 0; i < shown; ++i) {
        if (i != 0)
            out += ',';
        AppendUnsigned(out, record.data[i]);
    }
    if (record.dataCount > shown) {
        out += ",+";
        AppendUnsigned(out, record.dataCount - shown);
        out += " more";
    }
    out += '}';
}

} // namespace

std::string FormatCallRecord(const NicaiuSimCallRecord& record)
{
    // The name is null for a number that is no driver function, and a std::string must not be
    // built from null. Such a record prints as "unknown() -> " and its status.
    const char* name = FunctionName(record.function);
    std::string out = name ? name : "unknown";
    out += '(';
    switch (record.function) {
    case NICAIU_SIM_CREATE_TASK:
        AppendText(out, "taskName", record.name, IsNull(record, NICAIU_SIM_NULL_NAME));
        out += ", taskHandle=";
        // NULL means here that the caller gave no place for the new handle. A handle of 0 with a
        // valid pointer prints as 0, unlike in AppendTask.
        if (IsNull(record, NICAIU_SIM_NULL_OUTPUT))
            out += "NULL";
        else
            AppendUnsigned(out, record.task);
        break;
    case NICAIU_SIM_CREATE_DO_CHAN:
    case NICAIU_SIM_CREATE_DI_CHAN:
        AppendTask(out, record.task);
        out += ", ";
        AppendText(out, "lines", record.lines, IsNull(record, NICAIU_SIM_NULL_LINES));
        out += ", ";
        AppendText(out, "nameToAssignToLines", record.name, IsNull(record, NICAIU_SIM_NULL_NAME));
        out += ", lineGrouping=";
        AppendNumber(out, record.lineGrouping);
        break;
    case NICAIU_SIM_WRITE_DIGITAL_LINES:
        AppendTask(out, record.task);
        out += ", numSampsPerChan=";
        AppendNumber(out, record.numSampsPerChan);
        out += ", autoStart=";
        AppendUnsigned(out, record.autoStart);
        out += ", timeout=";
        AppendDouble(out, record.timeout);
        out += ", dataLayout=";
        AppendUnsigned(out, record.dataLayout);
        out += ", ";
        AppendData(out, "writeArray", record);
        break;
    case NICAIU_SIM_READ_DIGITAL_LINES:
        AppendTask(out, record.task);
        out += ", numSampsPerChan=";
        AppendNumber(out, record.numSampsPerChan);
        out += ", timeout=";
        AppendDouble(out, record.timeout);
        out += ", fillMode=";
        AppendUnsigned(out, record.dataLayout);
        out += ", arraySizeInBytes=";
        AppendUnsigned(out, record.bufferSize);
        out += ", ";
        AppendData(out, "readArray", record);
        break;
    case NICAIU_SIM_STOP_TASK:
    case NICAIU_SIM_CLEAR_TASK:
        AppendTask(out, record.task);
        break;
    case NICAIU_SIM_GET_EXTENDED_ERROR_INFO:
        // The pointer is mentioned just when it was null; the record has no field for the error
        // text, so otherwise the size stands alone.
        if (IsNull(record, NICAIU_SIM_NULL_OUTPUT))
            out += "errorString=NULL, ";
        out += "bufferSize=";
        AppendUnsigned(out, record.bufferSize);
        break;
    default:
        break;
    }
    out += ") -> ";
    // Signed, so that a negative error and a positive warning stay distinct.
    AppendNumber(out, record.status);
    return out;
}

} // namespace nicaiu
