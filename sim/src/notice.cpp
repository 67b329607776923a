#include "notice.h"

#include <cstdio>
#include <string>

namespace nicaiu {

void PrintNotice(std::string_view text)
{
    std::string line = "nicaiu-sim: ";
    line += text;
    line += '\n';
    // Standard error is the last resort: a failure there has nowhere left to go.
    static_cast<void>(std::fputs(line.c_str(), stderr));
}

} // namespace nicaiu
