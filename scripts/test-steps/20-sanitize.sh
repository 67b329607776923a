# The whole suite again, in build/sanitize, with AddressSanitizer and UndefinedBehaviorSanitizer
# (GCC): the first report ends the program and fails its test. Then the test of two threads
# under ThreadSanitizer.
#
# The module, the simulated driver and every test program are instrumented, and the fuzz
# targets' seeds and fixed findings replayed; the sanitizers' options are built into every
# program (cmake/sanitizer_options.c).
need_build_packages || exit 1
# The same tools as the plain suite: clang and MinGW's headers for the layout check, a
# comma locale for the locale test.
need_packages clang g++-mingw-w64-x86-64-posix || exit 1
need_locale de_DE.UTF-8 || exit 1
started=$SECONDS
cmake --workflow --preset sanitize || exit 1
echo "sanitized suite passed in $((SECONDS - started)) s"
# Two devices driven from two threads at once, the module's first use of the driver included,
# under ThreadSanitizer (build/tsan: only the module, the simulator and that test).
started=$SECONDS
cmake --workflow --preset tsan || exit 1
echo "ThreadSanitizer test passed in $((SECONDS - started)) s"
