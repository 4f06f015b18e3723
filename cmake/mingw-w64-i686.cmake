# 32-bit Windows (x86), which also runs on 64-bit Windows.
set(VISITLOG_MINGW_TRIPLE i686-w64-mingw32)
set(VISITLOG_MINGW_PROCESSOR x86)
# A 64-bit time_t, as on 64-bit Windows: dates past 2038 and before 1902.
set(CMAKE_C_FLAGS_INIT "-D__MINGW_USE_VC2005_COMPAT")
set(CMAKE_CXX_FLAGS_INIT "-D__MINGW_USE_VC2005_COMPAT")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
