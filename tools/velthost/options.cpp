/*
 * Walks the arguments once, left to right, and sorts each into a flag, an action or an operand.
 * Only an unknown option ends the walk early, with its text in the error.
 */
#include "options.h"

#include "printable_text.h"

#include <cstring>

Options ParseOptions(int argc, const char* const* argv)
{
    Options options;
    bool optionsEnded = false;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        // A lone "-" and anything not starting with '-' is an operand; no command does.
        if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
            options.operands.emplace_back(argument);
        } else if (std::strcmp(argument, "--") == 0) {
            // The first "--" is dropped; a second one is kept as an operand, because optionsEnded
            // is tested before it.
            optionsEnded = true;
        } else if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
            // The walk goes on, so a later --version or an unknown option replaces this action.
            options.action = Options::Action::Help;
        } else if (std::strcmp(argument, "--version") == 0) {
            options.action = Options::Action::Version;
        } else if (std::strcmp(argument, "--json") == 0) {
            options.json = true;
        } else if (std::strcmp(argument, "-t") == 0 || std::strcmp(argument, "--timing") == 0) {
            options.timing = true;
        } else if (std::strcmp(argument, "-e") == 0 || std::strcmp(argument, "--stop-on-error") == 0) {
            options.stopOnError = true;
        } else {
            options.action = Options::Action::UsageError;
            options.error = "unknown option '" + Printable(argument) + "'";
            return options;
        }
    }
    return options;
}
