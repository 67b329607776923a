// Texts from a user or a file made safe to show, for every tool: no byte of them can start a
// terminal's escape sequence or break XML, and a long one can be cut to a bounded length.
#ifndef VELT_ESCAPE_TEXT_H
#define VELT_ESCAPE_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

// Printable ASCII as it is; control characters, DEL and bytes above 127 as \xNN. A text longer
// than the limit shows its first limit bytes followed by "... (N bytes)"; by default none is cut.
std::string EscapeText(std::string_view text, std::size_t limit = std::string_view::npos);

#endif // VELT_ESCAPE_TEXT_H
