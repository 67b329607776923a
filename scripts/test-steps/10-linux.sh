# Builds everything with the default preset and runs the whole suite under CTest.
need_build_packages
need_packages clang
# MinGW's C++ headers stand in for the Microsoft target's in the vtable layout check.
need_packages g++-mingw-w64-x86-64-posix
need_locale de_DE.UTF-8
cmake --workflow --preset default
