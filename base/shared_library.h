// Loading a shared library (a .so or a DLL) at run time, finding its functions by name, and the
// system's words for why either failed: one unit for the driver loader and the module loader.
#ifndef VELT_SHARED_LIBRARY_H
#define VELT_SHARED_LIBRARY_H

#include "fixed_text.h"

#include <string_view>

// A handle to a loaded library. Nothing here allocates, and the object is trivially destroyed
// (a static one costs a module nothing at load): Close gives the library back.
class SharedLibrary {
public:
    // Where Windows looks for a library named without a folder; elsewhere the system's own
    // search applies either way.
    enum class Search {
        Usual,        // as LoadLibrary searches: the program's folder, the system folders, PATH
        SystemFolder, // the system folder alone: a copy planted anywhere else never loads
    };

    // Loads path (closing a library held before); false when the system refuses it. On Windows
    // a missing file or dependency comes back as a failure, never as a dialog that a host
    // without a console cannot answer.
    bool Open(const char* path, Search search = Search::Usual) noexcept;
    bool IsOpen() const noexcept { return handle != nullptr; }
    // The address of the named function, or null (also while no library is open).
    void* Find(const char* function) noexcept;
    void Close() noexcept;

    // Appends why the last Open or Find of this thread failed, in the system's words: on Windows
    // "error N: message", elsewhere dlerror's text, without its leading "library: " when it
    // names the library given (a caller that names it itself passes it; null keeps the text).
    static void AppendFailure(FixedText& text, const char* library) noexcept;

private:
    void* handle = nullptr;
};

// The plain text work of the Windows branches, apart so that it is tested on every platform.
namespace SharedLibraryText {

// LoadLibrary wants backslashes; paths from a build system or a user often have slashes.
void MendSlashes(char* path) noexcept;

// "error N", then ": " and the system's message without the line break and blanks it ends
// with, when anything of it is left.
void AppendSystemError(FixedText& text, unsigned long code, std::string_view message) noexcept;

} // namespace SharedLibraryText

#endif // VELT_SHARED_LIBRARY_H
