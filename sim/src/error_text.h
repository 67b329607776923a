// The extended error texts of the simulator, laid out as the driver lays out its own, and the
// calling thread's latest one, which DAQmxGetExtendedErrorInfo hands out.
#ifndef NICAIU_ERROR_TEXT_H
#define NICAIU_ERROR_TEXT_H

#include "daqmx_api.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace nicaiu {

using ErrorDetail = std::pair<std::string_view, std::string_view>;

// Layout: the sentence, one "Key: value" line per detail, then "\n\nTask Name: NAME" when a
// task is named, then "\n\nStatus Code: STATUS". For example
// "Device identifier is invalid.\nDevice Specified: Dev7\n\nTask Name: _unnamedTask<0>\n\nStatus Code: -200220".
std::string FormatError(std::string_view sentence, std::initializer_list<ErrorDetail> details,
                        std::string_view taskName, DAQmxInt32 status);

// Keeps text as the calling thread's latest error and returns status, for "return Fail(...)".
DAQmxInt32 SetLatestError(DAQmxInt32 status, std::string text);
const std::string& LatestError();
void ClearLatestError();

} // namespace nicaiu

#endif // NICAIU_ERROR_TEXT_H
