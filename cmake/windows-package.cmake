# What the Windows builds install, and their ZIP (cpack in a build directory
# gives visitlog-<version>-win64.zip or -win32.zip). The ZIP holds one
# folder, VISITLOG, which the sysop unpacks into C:\ (the guide calls the
# programs as C:\VISITLOG\...): the programs, the Windows guide and manual,
# the licence and the change list as Windows text files, the demonstration
# batch file and the sample board it runs on.
set(VISITLOG_WINDOWS_ARCH win64)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(VISITLOG_WINDOWS_ARCH win32)
endif()
set(VISITLOG_ZIP_ROOT VISITLOG)

# Text files as Windows keeps them: CR LF line ends, plain ASCII, so that
# Notepad and `type` in any code page show them alike.
set(VISITLOG_WINDOWS_TEXTS
    packaging/windows/README.TXT README.TXT
    packaging/windows/VISITLOG.TXT VISITLOG.TXT
    packaging/windows/BBSVIEW.TXT BBSVIEW.TXT
    packaging/windows/DEMO.BAT DEMO.BAT
    LICENSE LICENSE.TXT)
set(VISITLOG_WINDOWS_DOCS)
while(VISITLOG_WINDOWS_TEXTS)
  list(POP_FRONT VISITLOG_WINDOWS_TEXTS source name)
  set(output ${CMAKE_BINARY_DIR}/windows-texts/${name})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/${source} -DOUTPUT=${output}
            -P ${CMAKE_SOURCE_DIR}/cmake/text-for-windows.cmake
    DEPENDS ${source} cmake/text-for-windows.cmake)
  list(APPEND VISITLOG_WINDOWS_DOCS ${output})
endwhile()
# The changelog as a Windows change list: the versions and what changed,
# without the Debian changelog's fields.
set(output ${CMAKE_BINARY_DIR}/windows-texts/CHANGES.TXT)
add_custom_command(
  OUTPUT ${output}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/packaging/changelog -DOUTPUT=${output}
          -P ${CMAKE_SOURCE_DIR}/cmake/changes-for-windows.cmake
  DEPENDS packaging/changelog cmake/changes-for-windows.cmake)
list(APPEND VISITLOG_WINDOWS_DOCS ${output})
add_custom_target(windows_docs ALL DEPENDS ${VISITLOG_WINDOWS_DOCS})

install(TARGETS visitlog bbsview make_sample_board hold_file RUNTIME DESTINATION ${VISITLOG_ZIP_ROOT})
install(FILES ${VISITLOG_WINDOWS_DOCS} DESTINATION ${VISITLOG_ZIP_ROOT})
# The sample board as make_sample_board writes it (tests/tools keeps the
# two alike); its directories that hold no file yet are made here.
install(DIRECTORY packaging/windows/SAMPLE DESTINATION ${VISITLOG_ZIP_ROOT})
foreach(conference 0 1 2)
  install(DIRECTORY DESTINATION ${VISITLOG_ZIP_ROOT}/SAMPLE/WC/DISPLAY/C${conference})
  install(DIRECTORY DESTINATION ${VISITLOG_ZIP_ROOT}/SAMPLE/WC/BULLETIN/C${conference})
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME visitlog)
set(CPACK_PACKAGE_VENDOR "VISITLOG")
set(CPACK_PACKAGE_FILE_NAME "visitlog-${PROJECT_VERSION}-${VISITLOG_WINDOWS_ARCH}")
# The folder inside is VISITLOG itself, not one named after the ZIP.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
