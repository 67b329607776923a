# Cross-builds the 64-bit Windows DLL, the simulated driver, the console host and the tests
# with mingw-w64, the Microsoft-ABI test host with clang and lld-link, and runs the suite under
# Wine, in build/windows (no display needed).
need_build_packages
need_packages g++-mingw-w64-x86-64-posix wine wine64 clang lld
# The tests set their own Wine prefix and quiet, dialog-free settings; nothing here may
# reach for a display.
unset DISPLAY WAYLAND_DISPLAY
cmake --workflow --preset windows
