# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer (GCC):
# the module, the simulated driver and every test program instrumented, the fuzz targets'
# seeds and fixed findings replayed; the first report ends the program and fails its test.
# In build/sanitize; the preset sets ASAN_OPTIONS and UBSAN_OPTIONS for the tests.
need_build_packages || exit 1
# The same tools as the plain suite: clang and MinGW's headers for the layout check, a
# comma locale for the locale test.
need_packages clang g++-mingw-w64-x86-64-posix || exit 1
need_locale de_DE.UTF-8 || exit 1
started=$SECONDS
cmake --workflow --preset sanitize || exit 1
echo "sanitized suite passed in $((SECONDS - started)) s"
