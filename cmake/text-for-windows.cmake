# cmake -DINPUT=... -DOUTPUT=... -P text-for-windows.cmake
# Writes INPUT as a Windows text file: CR LF line ends, as Notepad, `type`
# and the board's own files have them. The Windows texts are plain ASCII,
# so that they read alike in every code page; a file with any other byte
# (or a tab, which Notepad and `type` show at different widths) is refused.
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REGEX MATCH "[^\n -~]" stray "${text}")
if(NOT stray STREQUAL "")
  message(FATAL_ERROR "${INPUT} holds a character other than printable ASCII")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
