# 32-bit Windows (x86), which also runs on 64-bit Windows.
set(VISITLOG_MINGW_TRIPLE i686-w64-mingw32)
set(VISITLOG_MINGW_PROCESSOR x86)
# time_t stays the 32-bit one of the prebuilt runtime libraries: a wider one
# here would not match their struct timespec (std::this_thread::sleep_for
# would not sleep). The program's dates never pass through time_t on Windows.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
