#include "timing_commands.h"

#include "input.h"
#include "platform.h"

#include <iterator>

namespace {

void Sleep(DeviceSession&, const Words& words, CommandResult& result)
{
    const std::optional<int> milliseconds = ParseInteger(words[1]);
    if (!milliseconds || *milliseconds < 0) {
        Fail(result, "sleep: '" + Printable(words[1]) + "' is not a whole number of milliseconds");
        return;
    }
    if (!SleepUnlessInterrupted(*milliseconds))
        Fail(result, Echo(words) + ": interrupted by signal " + std::to_string(EndingSignal()));
}

// clang-format off
constexpr Command Commands[] = {
    {"sleep", "MS", 1, 1, "wait MS milliseconds (Ctrl-C cuts it short)", "sleep 500", Sleep},
};
// clang-format on

} // namespace

const CommandGroup TimingCommands{Commands, std::size(Commands)};
