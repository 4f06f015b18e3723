@echo off
rem DEMO.BAT: VISITLOG at work on the sample board in SAMPLE\, beside this
rem file. It writes the sample board afresh (three nodes whose callers have
rem just logged off, three earlier calls of today in the store, one caller
rem in the exclusion list, a dropped carrier on node 2), runs the door on
rem each node as the board does after each call, and shows the display
rem file it wrote. Nothing outside SAMPLE\ is touched.
setlocal
set "HERE=%~dp0"
set "BOARD=%HERE%SAMPLE\WC"

echo == making the sample board %BOARD%
"%HERE%make_sample_board.exe" "%HERE%SAMPLE" >nul
if errorlevel 1 goto cannot_write

for %%n in (1 2 3) do call :node %%n

echo.
echo == the display file the board now shows its callers, as they see it:
echo    %BOARD%\DISPLAY\C0\TODAY.BBS
"%HERE%bbsview.exe" "%BOARD%\DISPLAY\C0\TODAY.BBS"
echo.
echo == the day's calls in the store %BOARD%\DATA\VISITLOG.DAT
"%HERE%bbsview.exe" --store "%BOARD%\DATA\VISITLOG.DAT"
echo.
echo What a run on node 1 would use now, writing nothing:
echo    cd /d %BOARD%\NODES\NODE1
echo    set WCNODEID=1
echo    "%HERE%visitlog.exe" --check TODAY -c:0
goto done

:node
echo == node %1: visitlog TODAY -c:0 -p -q
if not exist "%BOARD%\NODES\NODE%1\" exit /b 0
cd /d "%BOARD%\NODES\NODE%1"
set WCNODEID=%1
"%HERE%visitlog.exe" TODAY -c:0 -p -q
exit /b 0

:cannot_write
echo DEMO.BAT: the sample board could not be written in %HERE%SAMPLE
echo (unpack the ZIP where you may write, such as C:\).

:done
rem Started from Explorer, the window would close at once: wait for a key
rem (cmd.exe /c "...DEMO.BAT" is Explorer's command line).
set "STARTED=%cmdcmdline%"
if defined STARTED if /i not "%STARTED:DEMO.BAT=%"=="%STARTED%" pause
endlocal
