# Toolchain for the 64-bit Windows build with Debian's mingw-w64 cross compilers (posix
# threads), whose programs run under Wine in the test suite.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELT_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread go into every binary, so that a DLL or program
# needs nothing beyond Windows' own DLLs (and the driver's nicaiu.dll). Import libraries
# named by full path, like nicaiu's, still link dynamically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Programs built here run under Wine: CTest and test discovery start them through it.
find_program(VELT_WINE NAMES wine wine64 PATHS /usr/lib/wine DOC "Wine, to run the Windows programs")
if(VELT_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VELT_WINE})
endif()
