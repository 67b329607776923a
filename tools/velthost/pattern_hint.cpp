#include "pattern_hint.h"

#include "host_text.h"
#include "session.h"
#include "usb6501.h"

std::string EmptyPatternHint(DeviceSession& session)
{
    if (!DrivesUsb6501(session.Name()))
        return "";
    // The line properties are the pattern itself: "Value" keeps bits that drive nothing (256).
    for (int line = 0; line < 8; ++line) {
        HostText level;
        const std::string name = "Direct Digital Out " + std::to_string(line);
        if (session.Device().ReadProperty(name.c_str(), level.data()) != Velt::DeviceOk || level.str() != "0")
            return "";
    }
    return "the pattern drives no line, so every line stays low; set Value first (e.g. set Value 255 for all eight)";
}
