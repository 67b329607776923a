// dlopen and dlsym, or LoadLibrary and GetProcAddress, behind one small interface, and the
// failure texts in the system's words.
#include "shared_library.h"

#include <cstring>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace SharedLibraryText {

void MendSlashes(char* path) noexcept
{
    for (char* c = path; *c != '\0'; ++c) {
        if (*c == '/')
            *c = '\\';
    }
}

void AppendSystemError(FixedText& text, unsigned long code, std::string_view message) noexcept
{
    // System messages end with a line break; the caller puts the text into its own line.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.remove_suffix(1);
    text.Append("error ").Number(static_cast<std::int64_t>(code));
    if (!message.empty())
        text.Append(": ").Append(message);
}

} // namespace SharedLibraryText

bool SharedLibrary::Open(const char* path, Search search) noexcept
{
    Close();
#if defined(_WIN32)
    DWORD previousMode = 0;
    const BOOL modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    handle = search == Search::SystemFolder
                 ? reinterpret_cast<void*>(LoadLibraryExA(path, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
                 : reinterpret_cast<void*>(LoadLibraryA(path));
    // Restoring the mode must not hide why the load failed.
    const DWORD error = GetLastError();
    if (modeSet)
        SetThreadErrorMode(previousMode, nullptr);
    SetLastError(error);
#else
    static_cast<void>(search);
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
    return handle != nullptr;
}

void* SharedLibrary::Find(const char* function) noexcept
{
    if (handle == nullptr)
        return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), function));
#else
    // A null symbol is told apart from a failure only by dlerror: clear what an earlier call left.
    static_cast<void>(dlerror());
    return dlsym(handle, function);
#endif
}

void SharedLibrary::Close() noexcept
{
    if (handle == nullptr)
        return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
    handle = nullptr;
}

void SharedLibrary::AppendFailure(FixedText& text, const char* library) noexcept
{
#if defined(_WIN32)
    static_cast<void>(library);
    const DWORD code = GetLastError();
    char message[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        message, sizeof message, nullptr);
    SharedLibraryText::AppendSystemError(text, code, std::string_view(message, length));
#else
    const char* message = dlerror();
    if (message == nullptr) {
        text.Append("unknown failure");
        return;
    }
    if (library != nullptr) {
        const std::size_t nameLength = std::strlen(library);
        if (std::strncmp(message, library, nameLength) == 0 && std::strncmp(message + nameLength, ": ", 2) == 0)
            message += nameLength + 2;
    }
    text.Append(message);
#endif
}
