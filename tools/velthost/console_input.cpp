#include "console_input.h"

#include "console_output.h"
#include "signals.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#  include <io.h>
#else
#  include <unistd.h>
#endif

#if defined(VELTHOST_HAVE_LIBEDIT)
#  include <editline/readline.h>
#endif

namespace {

constexpr const char* Prompt = "velthost> ";
bool firstLine = true;

bool ReadPlainLine(std::string& line)
{
    line.clear();
    for (;;) {
        if (Interrupted())
            return false;
        errno = 0;
        const int c = std::fgetc(stdin);
        if (c == EOF) {
            if (std::ferror(stdin) && errno == EINTR && !Interrupted()) {
                // Another signal broke the read; nobody asked to stop.
                std::clearerr(stdin);
                continue;
            }
            // A last line without a line end still counts.
            return !std::ferror(stdin) && !Interrupted() && !line.empty();
        }
        if (c == '\n')
            return true;
        line += static_cast<char>(c);
    }
}

#if defined(VELTHOST_HAVE_LIBEDIT)
bool ReadEditedLine(std::string& line)
{
    // The prompt is not a result: it goes where messages go.
    rl_outstream = stderr;
    char* text = readline(Prompt);
    if (text == nullptr || Interrupted()) {
        std::free(text);
        return false;
    }
    line = text;
    if (line.find_first_not_of(" \t") != std::string::npos)
        add_history(text);
    std::free(text);
    return true;
}
#endif

// Whether the stream is a terminal. On Windows _isatty also answers yes for the NUL device
// and, under Wine, for redirected files; only a console has a console mode.
bool IsTerminal(std::FILE* stream)
{
#if defined(_WIN32)
    DWORD mode = 0;
    const int descriptor = _fileno(stream);
    return _isatty(descriptor) != 0 && GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), &mode) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

} // namespace

bool InputIsTerminal() { return IsTerminal(stdin); }

bool ErrorIsTerminal() { return IsTerminal(stderr); }

bool ReadCommandLine(std::string& line, bool prompt)
{
    // A session that is ending takes no more lines: a prompt now would ask for one that is lost.
    if (Interrupted())
        return false;
    bool read = false;
#if defined(VELTHOST_HAVE_LIBEDIT)
    if (prompt)
        read = ReadEditedLine(line);
    else
        read = ReadPlainLine(line);
#else
    if (prompt) {
        // The prompt is not a result: it goes where messages go.
        std::fputs(Prompt, stderr);
        std::fflush(stderr);
    }
    read = ReadPlainLine(line);
#endif
    if (read && firstLine && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
    firstLine = false;
    return read;
}

void FinishPrompt() { WriteMessage("\n"); }
