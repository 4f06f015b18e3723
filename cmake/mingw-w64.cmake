# Cross-building for Windows with Debian's mingw-w64 compilers (the -posix
# variants, whose C++ runtime has std::thread). Included by the per-architecture
# toolchain files, which set VISITLOG_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VISITLOG_MINGW_PROCESSOR})

set(CMAKE_C_COMPILER ${VISITLOG_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VISITLOG_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VISITLOG_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VISITLOG_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and the thread library linked in, so the programs
# need nothing beyond the DLLs every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine on the build host (ctest and gtest discovery).
find_program(VISITLOG_WINE wine)
if(VISITLOG_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VISITLOG_WINE})
endif()
