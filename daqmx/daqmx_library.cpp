// Loading the driver library, finding functions by name, and the failure texts that say what
// was tried and what to do.
#include "daqmx_library.h"

#include "fixed_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#endif

namespace {

constexpr const char* Fix = "install NI-DAQmx, or set VELT_DAQMX_LIBRARY";

#if defined(_WIN32)
const char* const Defaults[] = {"nicaiu.dll"};
#else
// NI's library under its versioned and its plain name, then our simulator.
const char* const Defaults[] = {"libnidaqmx.so.1", "libnidaqmx.so", "libnicaiu.so"};
#endif

// The library the environment variable names into chosen ("" when it names none), and the
// length of the name; one that does not fit leaves chosen empty.
std::size_t ReadNamedLibrary(char* chosen, std::size_t capacity)
{
    chosen[0] = '\0';
#if defined(_WIN32)
    const DWORD length =
        GetEnvironmentVariableA(DaqmxLibrary::EnvironmentVariable, chosen, static_cast<DWORD>(capacity));
    if (length >= capacity) {
        // Too long: the answer is the size the name needs, its terminating zero included.
        chosen[0] = '\0';
        return length - 1;
    }
    SharedLibraryText::MendSlashes(chosen);
    return length;
#else
    const char* value = std::getenv(DaqmxLibrary::EnvironmentVariable);
    if (value == nullptr)
        return 0;
    const std::size_t length = std::strlen(value);
    if (length < capacity)
        FixedText(chosen, capacity).Append(value);
    return length;
#endif
}

} // namespace

bool DaqmxLibrary::Load()
{
    if (library.IsOpen())
        return true;
    FixedText text(failure, sizeof failure);
    text.Append("cannot load the NI-DAQmx driver (tried ");

    char chosen[NameCapacity];
    const std::size_t namedLength = ReadNamedLibrary(chosen, sizeof chosen);
    if (namedLength >= sizeof chosen) {
        // A name cut short could load another library than the one named, and the usual names
        // would load one that was not asked for.
        text.Append(EnvironmentVariable).Append(": a name of ").Number(static_cast<std::int64_t>(namedLength));
        text.Append(" characters, longer than the ").Number(NameCapacity - 1).Append(" it may have): ").Append(Fix);
        return false;
    }
    bool loaded = false;
    if (chosen[0] != '\0') {
        loaded = TryLoad(text, chosen, EnvironmentVariable);
    } else {
        for (const char* candidate : Defaults) {
            if (candidate != Defaults[0])
                text.Append("; ");
            loaded = TryLoad(text, candidate, nullptr);
            if (loaded)
                break;
        }
    }
    if (loaded) {
        failure[0] = '\0';
        return true;
    }
    text.Append("): ").Append(Fix);
    return false;
}

bool DaqmxLibrary::TryLoad(FixedText& text, const char* candidate, const char* origin)
{
    // NI's driver is installed in the system folder: a default name is looked up there alone, so
    // that a nicaiu.dll planted in the host's folder or the current folder never runs inside the
    // host. A library the user names is searched for as the system searches.
    if (library.Open(candidate,
                     origin == nullptr ? SharedLibrary::Search::SystemFolder : SharedLibrary::Search::Usual)) {
        FixedText(name, sizeof name).Append(candidate);
        return true;
    }
    text.Append(candidate);
    if (origin != nullptr)
        text.Append(" from ").Append(origin);
    text.Append(": ");
    SharedLibrary::AppendFailure(text, candidate);
    return false;
}

void* DaqmxLibrary::Find(const char* function)
{
    if (!library.IsOpen())
        return nullptr;
    if (void* address = library.Find(function))
        return address;
    FixedText text(failure, sizeof failure);
    text.Append("incomplete NI-DAQmx driver (").Append(name).Append(" has no ").Append(function).Append(": ");
    SharedLibrary::AppendFailure(text, name);
    text.Append("): ").Append(Fix);
    return nullptr;
}

void DaqmxLibrary::Unload()
{
    library.Close();
    name[0] = '\0';
}
