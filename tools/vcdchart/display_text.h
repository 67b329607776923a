// Texts taken from a dump (names, scopes, words it could not read) made safe to show: a
// crafted file must not send escape sequences to a terminal or break the SVG's XML.
#ifndef VCDCHART_DISPLAY_TEXT_H
#define VCDCHART_DISPLAY_TEXT_H

#include <string>
#include <string_view>

// Printable ASCII as it is; control characters, DEL and bytes above 127 as \xNN.
std::string Printable(std::string_view text);

#endif // VCDCHART_DISPLAY_TEXT_H
