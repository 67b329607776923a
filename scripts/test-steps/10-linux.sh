# Builds everything with the default preset and runs the whole suite under CTest.
need_build_packages
need_packages clang
need_locale de_DE.UTF-8
cmake --workflow --preset default
