#include "console_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#  include <io.h>
#else
#  include <unistd.h>
#endif

#if defined(_WIN32)
#  define VELTHOST_DUP _dup
#  define VELTHOST_DUP2 _dup2
#  define VELTHOST_FDOPEN _fdopen
#else
#  define VELTHOST_DUP dup
#  define VELTHOST_DUP2 dup2
#  define VELTHOST_FDOPEN fdopen
#endif

namespace {

std::FILE* results = nullptr;
bool writeFailed = false;

std::FILE* Results() { return results != nullptr ? results : stdout; }

} // namespace

void SeparateResultsFromModuleOutput()
{
    // Nothing of ours is buffered there yet; a failure would show on the results stream.
    static_cast<void>(std::fflush(stdout));
    const int original = VELTHOST_DUP(1);
    if (original < 0)
        return; // no standard output at all: results fail to write and say so
    std::FILE* stream = VELTHOST_FDOPEN(original, "w");
    if (stream == nullptr || VELTHOST_DUP2(2, 1) < 0) {
        // Unused and unwritten: closing it cannot lose anything.
        if (stream != nullptr)
            static_cast<void>(std::fclose(stream));
        return;
    }
    results = stream;
    // Unbuffered, a module's printf reaches standard error at once, in order with our
    // messages.
    // Should that fail, the lines still arrive, only perhaps later than ours.
    static_cast<void>(std::setvbuf(stdout, nullptr, _IONBF, 0));
}

void WriteResultLine(const std::string& text)
{
    std::FILE* stream = Results();
    // A failed write sets the stream's error flag, which FlushResults reports once.
    static_cast<void>(std::fwrite(text.data(), 1, text.size(), stream));
    static_cast<void>(std::fputc('\n', stream));
}

void FlushResults()
{
    std::FILE* stream = Results();
    errno = 0;
    if (std::fflush(stream) == 0 && !std::ferror(stream))
        return;
    const int error = errno;
    std::clearerr(stream);
    if (writeFailed)
        return;
    writeFailed = true;
    WriteMessage(std::string("velthost: cannot write results to standard output: ") +
                 (error != 0 ? std::strerror(error) : "write error") + "\n");
}

bool ResultWriteFailed() { return writeFailed; }

void WriteMessage(const std::string& text)
{
    // Standard error is the last resort: a message that cannot be written there has nowhere
    // left to go, and the exit code still tells whether the command failed.
    static_cast<void>(std::fputs(text.c_str(), stderr));
    static_cast<void>(std::fflush(stderr));
}
