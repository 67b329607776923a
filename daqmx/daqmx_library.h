// Loads the NI-DAQmx C library at run time and finds its functions by name: the library named
// by VELT_DAQMX_LIBRARY when set, else the platform's usual names in turn.
//
// A tool that needs the driver the way the module reaches it:
//
//     DaqmxLibrary driver;
//     if (!driver.Load())
//         report(driver.Failure()); // what was tried, the system's words, the fix
//     auto getNames = driver.Find<decltype(&DAQmxGetSysDevNames)>("DAQmxGetSysDevNames");
//     if (getNames == nullptr)
//         report(driver.Failure()); // names the library and the missing function
//
// Nothing here allocates: names and the failure text live in fixed buffers, so a failure is
// told even when memory has run out. One object is used from one thread at a time.
#ifndef VELT_DAQMX_LIBRARY_H
#define VELT_DAQMX_LIBRARY_H

#include "shared_library.h"

#include <cstddef>

class DaqmxLibrary {
public:
    // The environment variable that names the driver library: a path or a file name.
    static constexpr const char* EnvironmentVariable = "VELT_DAQMX_LIBRARY";
    // Long enough for every name tried with the system's text for each, and the fix.
    static constexpr std::size_t FailureCapacity = 1024;
    static constexpr std::size_t NameCapacity = 512;

    // Trivially destroyed, so that a static one costs a module nothing at load: the library
    // stays loaded until Unload (or the end of the process).
    DaqmxLibrary() = default;
    DaqmxLibrary(const DaqmxLibrary&) = delete;
    DaqmxLibrary& operator=(const DaqmxLibrary&) = delete;

    // Loads the driver unless it is loaded: the environment variable's library alone when it
    // is set and not empty, else each default name in turn until one loads. False, with
    // Failure() telling why, when none does. A name longer than NameCapacity - 1 is refused
    // as it is, never cut short and never replaced by the default names.
    bool Load();
    bool IsLoaded() const { return library.IsOpen(); }
    // The name the loaded library was asked for ("" while none is loaded).
    const char* Name() const { return name; }

    // The address of the named function of the loaded library, or null (Failure() then names
    // the library and the function).
    void* Find(const char* function);

    template <class Function>
    Function Find(const char* function)
    {
        return reinterpret_cast<Function>(Find(function));
    }

    // Why the last Load or Find failed, ending with what a user can do about it.
    const char* Failure() const { return failure; }

    // Gives the library back to the system; Load may then try again.
    void Unload();

private:
    // Tries one name; on failure appends "NAME: system text" to text. origin is null for a
    // default name (on Windows then looked up in the system folder alone).
    bool TryLoad(FixedText& text, const char* candidate, const char* origin);

    SharedLibrary library;
    char name[NameCapacity] = {};
    char failure[FailureCapacity] = {};
};

#endif // VELT_DAQMX_LIBRARY_H
