// The one table of the result codes' texts, and its lookup.
#include "error_texts.h"

#include "velt_device.h"

#include <array>
#include <cstddef>

namespace {

// Turns a result code into its fixed English text by binary search over a constant table. The
// order the search relies on is checked while compiling, so a misplaced row stops the build
// instead of making lookups miss. Nothing here changes at run time, so lookups share no mutable
// state and need no setup call.
struct ErrorTextEntry {
    int code;
    // Points at a string literal, so a pointer handed out by the lookup stays valid for the whole
    // run and must not be freed.
    const char* text;
};

// Ordered by code for binary search. The two blanks after the first full stop of codes 14
// and 30 and the spelling of code 41 are the texts hosts know; they stay as they are.
constexpr std::array<ErrorTextEntry, 26> ErrorTexts{{
    {Velt::DeviceError, "Unknown error in the device"},
    {Velt::InvalidPropertyName, "Invalid property name encountered"},
    {Velt::InvalidPropertyValue, "Invalid property value"},
    {Velt::DuplicateProperty, "Duplicate property names are not allowed"},
    {Velt::InvalidPropertyType, "Invalid property type"},
    {Velt::NativeModuleLoadFailed, "Native module failed to load"},
    {Velt::UnsupportedDataFormat, "Unsupported data format encountered"},
    {Velt::AdapterInconsistent, "Device adapter inconsistent with the actual device"},
    {Velt::DeviceNotSupported, "Device not supported by the adapter"},
    {Velt::LabelNotDefined, "Label not defined"},
    {Velt::UnsupportedCommand, "Unsupported device command"},
    {Velt::InvalidStateRequested, "Invalid state (position) requested"},
    {Velt::SerialCommandFailed, "Serial command failed.  Is the device connected to the serial port?"},
    {Velt::UnexpectedSerialResponse,
     "Unexpected response from serial port. Is the device connected to the correct serial port?"},
    {Velt::PositionLabelInUse, "Position label already in use"},
    {Velt::ChannelNotDefined, "Requested channel is not defined."},
    {Velt::InvalidPropertyLimits, "Specified property limits are not valid. Either the property already has a "
                                  "set of discrete values, or the range is invalid"},
    {Velt::CameraBusy, "Camera is busy acquiring images.  Stop camera activity before changing this property"},
    {Velt::PropertyNotSettableNow, "The device can not set this property at this moment"},
    {Velt::ToBeDefined, "t.b.d."},
    {Velt::CommunicationFailed, "Unable to communicate with the device."},
    {Velt::ParentHubUnavailable, "Parent module (Hub) is not available or defined for this device!"},
    {Velt::DuplicateLibraryName, "Duplicate Device Library Name"},
    {Velt::NotSequenceable, "This property is not sequenceable"},
    {Velt::SequenceTooLarge, "Sequence is too large for this device"},
    {Velt::CommandNotImplemented, "This command has not yet been implemented for this devce."},
}};

// Comparing neighbours is enough, since order carries over from row to row; equality fails too,
// which rules out a code listed twice.
constexpr bool ErrorTextsAreOrdered()
{
    for (std::size_t i = 1; i < ErrorTexts.size(); ++i) {
        if (ErrorTexts[i - 1].code >= ErrorTexts[i].code)
            return false;
    }
    return true;
}
static_assert(ErrorTextsAreOrdered(), "error texts must be ordered by code, each code once");

} // namespace

const char* ErrorTextTable::Find(int code) const noexcept
{
    std::size_t low = 0;
    std::size_t high = ErrorTexts.size();
    // Rows before low have smaller codes, rows from high on have equal or larger ones. With 26
    // rows the first middle is 13: a smaller code there moves low to 14, otherwise high becomes
    // 13.
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (ErrorTexts[middle].code < code)
            low = middle + 1;
        else
            high = middle;
    }
    // A code above every row leaves low at the table's size, so the bound is tested before the row
    // is read. A code in a gap stops at the next larger row, and the equality test turns that into
    // null.
    return low < ErrorTexts.size() && ErrorTexts[low].code == code ? ErrorTexts[low].text : nullptr;
}
