# Format and static analysis: clang-format leaves every C and C++ file as it is, and
# clang-tidy (.clang-tidy) finds nothing in the library, the simulated driver and the tools.
need_build_packages
need_packages clang-format clang-tidy
# clang-tidy reads the compile commands of the default build, which step 10 configured.
[ -f build/default/compile_commands.json ] || cmake --preset default
mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp')
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"
mapfile -t checked < <(git ls-files 'base/*.cpp' 'framework/*.cpp' 'daqmx/*.cpp' 'device/*.cpp' 'module/*.cpp' 'sim/*.cpp' 'sim/*.c' 'tools/*.cpp')
echo "clang-tidy: ${#checked[@]} files"
run-clang-tidy -p build/default -j 2 -quiet "${checked[@]}" > build/default/clang-tidy.log 2>&1 || {
    grep -E 'warning:|error:' build/default/clang-tidy.log | sed 's/\x1b\[[0-9;]*m//g' | sort -u
    echo "clang-tidy found the above (whole output: build/default/clang-tidy.log)"
    false
}
echo "clang-tidy: no findings"
