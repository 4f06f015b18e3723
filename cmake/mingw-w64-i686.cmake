# 32-bit Windows (x86), which also runs on 64-bit Windows.
set(VISITLOG_MINGW_TRIPLE i686-w64-mingw32)
set(VISITLOG_MINGW_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
