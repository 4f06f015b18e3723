# What the Windows builds install, and their ZIP (cpack in a build directory
# gives visitlog-<version>-win64.zip or -win32.zip): the programs at the top,
# the README and the manual as Windows text files.
set(VISITLOG_WINDOWS_ARCH win64)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(VISITLOG_WINDOWS_ARCH win32)
endif()

find_program(VISITLOG_GROFF groff REQUIRED)
set(VISITLOG_WINDOWS_DOCS ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/visitlog.txt)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/README.txt
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/README.md
          -DOUTPUT=${CMAKE_BINARY_DIR}/README.txt -P ${CMAKE_SOURCE_DIR}/cmake/text-for-windows.cmake
  DEPENDS README.md cmake/text-for-windows.cmake)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/visitlog.txt
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/man/visitlog.1
          -DOUTPUT=${CMAKE_BINARY_DIR}/visitlog.txt -DGROFF=${VISITLOG_GROFF}
          -P ${CMAKE_SOURCE_DIR}/cmake/text-for-windows.cmake
  DEPENDS man/visitlog.1 cmake/text-for-windows.cmake)
add_custom_target(windows_docs ALL DEPENDS ${VISITLOG_WINDOWS_DOCS})

install(TARGETS visitlog RUNTIME DESTINATION .)
install(FILES ${VISITLOG_WINDOWS_DOCS} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME visitlog)
set(CPACK_PACKAGE_VENDOR "VISITLOG")
set(CPACK_PACKAGE_FILE_NAME "visitlog-${PROJECT_VERSION}-${VISITLOG_WINDOWS_ARCH}")
set(CPACK_STRIP_FILES ON)
include(CPack)
