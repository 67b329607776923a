/* The sanitizers' run-time options, built into every program of a sanitized or fuzzing build
   (VeltSanitizers.cmake), so that CTest, the fuzz step and a finding replayed by hand all run
   with the same ones. Options in ASAN_OPTIONS, UBSAN_OPTIONS or TSAN_OPTIONS come after these
   and win. Each runtime asks for its own function and ignores the others. */

#define VELT_SANITIZER_EXPORT __attribute__((visibility("default")))

VELT_SANITIZER_EXPORT const char* __asan_default_options(void);
VELT_SANITIZER_EXPORT const char* __ubsan_default_options(void);
VELT_SANITIZER_EXPORT const char* __tsan_default_options(void);

/* Every report ends the program and shows where it came from: a test that only printed one
   would pass. */

const char* __asan_default_options(void)
{
    return "halt_on_error=1:detect_leaks=1:print_stacktrace=1:strict_string_checks=1:check_initialization_order=1";
}

const char* __ubsan_default_options(void) { return "halt_on_error=1:print_stacktrace=1:report_error_type=1"; }

const char* __tsan_default_options(void) { return "halt_on_error=1:second_deadlock_stack=1"; }
