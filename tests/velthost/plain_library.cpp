// A shared library that is no device module: it exports a function, but none of the eight.
#if defined(_WIN32)
#  define PLAIN_EXPORT __declspec(dllexport)
#else
#  define PLAIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" PLAIN_EXPORT int PlainLibraryAnswer() { return 42; }
