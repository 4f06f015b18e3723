# cmake -DINPUT=... -DOUTPUT=... [-DGROFF=groff] -P text-for-windows.cmake
# Writes INPUT as a Windows text file (CR LF line ends, as Notepad and the
# board's own files have them); with GROFF set, INPUT is a manual page and
# its formatted text is written.
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${INPUT}
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not format ${INPUT}")
  endif()
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
