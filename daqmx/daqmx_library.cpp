// Loading the driver library with dlopen or LoadLibrary, finding functions by name, and the
// failure texts that say what was tried and what to do.
#include "daqmx_library.h"

#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace {

constexpr const char* Fix = "install NI-DAQmx, or set VELT_DAQMX_LIBRARY";

#if defined(_WIN32)
const char* const Defaults[] = {"nicaiu.dll"};
#else
// NI's library under its versioned and its plain name, then our simulator.
const char* const Defaults[] = {"libnidaqmx.so.1", "libnidaqmx.so", "libnicaiu.so"};
#endif

// Appends pieces to a fixed, always terminated buffer, cutting what does not fit.
class FixedText {
public:
    FixedText(char* buffer, std::size_t capacity) : buffer(buffer), capacity(capacity) {}

    FixedText& Append(const char* piece)
    {
        // Measured anew each time: several writers may take turns on one buffer.
        std::size_t used = std::strlen(buffer);
        while (*piece != '\0' && used + 1 < capacity)
            buffer[used++] = *piece++;
        buffer[used] = '\0';
        return *this;
    }

    FixedText& Number(unsigned long value)
    {
        char digits[24];
        int at = 23;
        digits[at] = '\0';
        do {
            digits[--at] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        return Append(digits + at);
    }

private:
    char* buffer;
    std::size_t capacity;
};

// The system's text for the last failure, without the library's name when it starts with it
// (dlerror does), since the failure text names it already.
void AppendSystemText(FixedText& text, const char* library)
{
#if defined(_WIN32)
    static_cast<void>(library);
    const DWORD code = GetLastError();
    char message[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, message,
                                  sizeof message, nullptr);
    // System messages end with a line break.
    while (length > 0 && (message[length - 1] == '\n' || message[length - 1] == '\r' || message[length - 1] == ' '))
        message[--length] = '\0';
    text.Append("error ").Number(code);
    if (length > 0)
        text.Append(": ").Append(message);
#else
    const char* message = dlerror();
    if (message == nullptr) {
        text.Append("unknown failure");
        return;
    }
    const std::size_t nameLength = std::strlen(library);
    if (std::strncmp(message, library, nameLength) == 0 && std::strncmp(message + nameLength, ": ", 2) == 0)
        message += nameLength + 2;
    text.Append(message);
#endif
}

} // namespace

bool DaqmxLibrary::Load()
{
    if (handle != nullptr)
        return true;
    failure[0] = '\0';
    FixedText text(failure, sizeof failure);
    text.Append("cannot load the NI-DAQmx driver (tried ");

    char chosen[NameCapacity] = {};
#if defined(_WIN32)
    const DWORD length = GetEnvironmentVariableA(EnvironmentVariable, chosen, sizeof chosen);
    if (length >= sizeof chosen)
        chosen[0] = '\0';
    // LoadLibrary wants backslashes; paths from a build system or a user often have slashes.
    for (char* c = chosen; *c != '\0'; ++c) {
        if (*c == '/')
            *c = '\\';
    }
#else
    if (const char* value = std::getenv(EnvironmentVariable))
        FixedText(chosen, sizeof chosen).Append(value);
#endif
    bool loaded = false;
    if (chosen[0] != '\0') {
        loaded = TryLoad(chosen, EnvironmentVariable);
    } else {
        for (const char* candidate : Defaults) {
            if (candidate != Defaults[0])
                text.Append("; ");
            loaded = TryLoad(candidate, nullptr);
            if (loaded)
                break;
        }
    }
    if (loaded) {
        failure[0] = '\0';
        return true;
    }
    FixedText(failure, sizeof failure).Append("): ").Append(Fix);
    return false;
}

bool DaqmxLibrary::TryLoad(const char* candidate, const char* origin)
{
#if defined(_WIN32)
    // A library that cannot be loaded must come back as a failure, not as a system dialog
    // that a host without a console cannot answer.
    DWORD previousMode = 0;
    const BOOL modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    // NI's driver is installed in the system folder: a default name is looked up there alone, so
    // that a nicaiu.dll planted in the host's folder or the current folder never runs inside the
    // host. A library the user names is searched for as the system searches.
    handle = origin == nullptr
                 ? reinterpret_cast<void*>(LoadLibraryExA(candidate, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
                 : reinterpret_cast<void*>(LoadLibraryA(candidate));
    const DWORD error = GetLastError();
    if (modeSet)
        SetThreadErrorMode(previousMode, nullptr);
    SetLastError(error);
#else
    handle = dlopen(candidate, RTLD_NOW | RTLD_LOCAL);
#endif
    if (handle != nullptr) {
        name[0] = '\0';
        FixedText(name, sizeof name).Append(candidate);
        return true;
    }
    FixedText text(failure, sizeof failure);
    text.Append(candidate);
    if (origin != nullptr)
        text.Append(" from ").Append(origin);
    text.Append(": ");
    AppendSystemText(text, candidate);
    return false;
}

void* DaqmxLibrary::Find(const char* function)
{
    if (handle == nullptr)
        return nullptr;
#if defined(_WIN32)
    void* address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), function));
#else
    static_cast<void>(dlerror());
    void* address = dlsym(handle, function);
#endif
    if (address != nullptr)
        return address;
    failure[0] = '\0';
    FixedText text(failure, sizeof failure);
    text.Append("incomplete NI-DAQmx driver (").Append(name).Append(" has no ").Append(function).Append(": ");
    AppendSystemText(text, name);
    text.Append("): ").Append(Fix);
    return nullptr;
}

void DaqmxLibrary::Unload()
{
    if (handle == nullptr)
        return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
    handle = nullptr;
    name[0] = '\0';
}
