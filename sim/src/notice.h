// The simulator's lines on standard error: the call log, settings left out and a dump cut
// short, each as "nicaiu-sim: TEXT".
#ifndef NICAIU_NOTICE_H
#define NICAIU_NOTICE_H

#include <string_view>

namespace nicaiu {

// Prints "nicaiu-sim: " text and a line end in one write.
void PrintNotice(std::string_view text);

} // namespace nicaiu

#endif // NICAIU_NOTICE_H
