#include "options.h"

#include "printable_text.h"

#include <cstring>

Options ParseOptions(int argc, char** argv)
{
    Options options;
    int index = 1;
    for (; index < argc; ++index) {
        const char* option = argv[index];
        if (option[0] != '-' || option[1] == '\0')
            break;
        if (std::strcmp(option, "--") == 0) {
            ++index;
            break;
        }
        if (std::strcmp(option, "-h") == 0 || std::strcmp(option, "--help") == 0) {
            options.action = Options::Action::Help;
        } else if (std::strcmp(option, "--version") == 0) {
            options.action = Options::Action::Version;
        } else if (std::strcmp(option, "--json") == 0) {
            options.json = true;
        } else if (std::strcmp(option, "-t") == 0 || std::strcmp(option, "--timing") == 0) {
            options.timing = true;
        } else if (std::strcmp(option, "-e") == 0 || std::strcmp(option, "--stop-on-error") == 0) {
            options.stopOnError = true;
        } else {
            options.action = Options::Action::UsageError;
            options.error = "unknown option '" + Printable(option) + "'";
            return options;
        }
    }
    options.firstOperand = index;
    return options;
}
