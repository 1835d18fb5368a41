@echo off
rem tl.cmd: Trelvane in cmd.exe. Runs tl.exe beside this file with a batch
rem file of its own for the run and, after exit code 0, reads that file as
rem data, never as a batch file: "@PATH=" and a text sets PATH to the text
rem without its trailing blanks, "@exit" leaves PATH as it is. Returns the
rem program's exit code, or 2 when it refuses the new PATH.
rem
rem A stored path may hold & | < > ^ %% ! or "&echo PWNED", which cmd would
rem run as commands if it ran the file or parsed the text. The text comes
rem in through a FOR variable (substituted after the line is parsed), and
rem is then only expanded inside double quotes, where none of these count;
rem a text that holds a double quote itself is refused. It is never echoed.
rem SET /P is not used: it reads at most 1023 characters of a line.

rem In a caller with delayed expansion on, a "!" in the new PATH would be
rem taken for a variable when PATH is set.
if "!!"=="" (
  setlocal EnableExtensions DisableDelayedExpansion
  set "tl_caller_delays=1"
) else (
  setlocal EnableExtensions DisableDelayedExpansion
  set "tl_caller_delays="
)

rem A folder of this run's own in TEMP, made only if no other run has it
rem (MKDIR sets ERRORLEVEL only when it fails, hence the "(call )").
set "tl_temp=%TEMP%"
if not defined tl_temp set "tl_temp=%TMP%"
if not defined tl_temp (
  >&2 echo tl: PATH unchanged: neither TEMP nor TMP names a folder for the batch file
  endlocal & exit /b 2
)
set /a "tl_tries=0"
:claim
set /a "tl_tries+=1"
set "tl_folder=%tl_temp%\trelvane-%RANDOM%%RANDOM%"
(call )
mkdir "%tl_folder%" 2>nul
if not errorlevel 1 goto claimed
if %tl_tries% lss 100 goto claim
>&2 echo tl: PATH unchanged: no folder for the batch file could be made in TEMP
endlocal & exit /b 2
:claimed
set "TRELVANE_BATCH=%tl_folder%\do.bat"
rem F1 finds PATH.HLP beside tl.exe, wherever the user stands.
set "TRELVANE_HELP_DIR=%~dp0"

"%~dp0tl.exe" %*
set "tl_code=%errorlevel%"
if not "%tl_code%"=="0" goto finish

if not exist "%TRELVANE_BATCH%" (
  >&2 echo tl: PATH unchanged: the program left no batch file
  goto refuse
)
set "tl_lines=0"
set "tl_line="
for /f "usebackq delims=" %%L in ("%TRELVANE_BATCH%") do (
  set /a "tl_lines+=1"
  set "tl_line=%%L"
)
if not "%tl_lines%"=="1" (
  >&2 echo tl: PATH unchanged: the batch file does not hold one line
  goto refuse
)
rem The system's FIND, not another of that name on the PATH: ERRORLEVEL 0
rem when it found a double quote, 1 when there is none.
"%SystemRoot%\System32\find.exe" """" < "%TRELVANE_BATCH%" >nul 2>nul
if errorlevel 2 (
  >&2 echo tl: PATH unchanged: the batch file could not be searched with the system's FIND
  goto refuse
)
if not errorlevel 1 (
  >&2 echo tl: PATH unchanged: the batch file holds a double quote, which cmd cannot be handed safely
  goto refuse
)

if "%tl_line%"=="@exit" goto finish
if not "%tl_line:~0,6%"=="@PATH=" (
  >&2 echo tl: PATH unchanged: the batch file holds neither "@exit" nor "@PATH="
  goto refuse
)
set "tl_value=%tl_line:~6%"

rem The blanks that pad a stored path (70) or the quick edit's text (150):
rem runs of 64, then 32, 16, 8, 4, 2 and 1.
set "tl_blanks=                                                                "
:trim
if not defined tl_value goto trimmed
if "%tl_value:~-64%"=="%tl_blanks%" (
  set "tl_value=%tl_value:~0,-64%"
  goto trim
)
if "%tl_value:~-32%"=="%tl_blanks:~-32%" set "tl_value=%tl_value:~0,-32%"
if not defined tl_value goto trimmed
if "%tl_value:~-16%"=="%tl_blanks:~-16%" set "tl_value=%tl_value:~0,-16%"
if not defined tl_value goto trimmed
if "%tl_value:~-8%"=="%tl_blanks:~-8%" set "tl_value=%tl_value:~0,-8%"
if not defined tl_value goto trimmed
if "%tl_value:~-4%"=="%tl_blanks:~-4%" set "tl_value=%tl_value:~0,-4%"
if not defined tl_value goto trimmed
if "%tl_value:~-2%"=="%tl_blanks:~-2%" set "tl_value=%tl_value:~0,-2%"
if not defined tl_value goto trimmed
if "%tl_value:~-1%"==" " set "tl_value=%tl_value:~0,-1%"
:trimmed

if not defined tl_value (
  >&2 echo tl: PATH unchanged: the new PATH would be empty
  goto refuse
)
rem "?" is no character of a Windows path: it stands where the DOS program,
rem which knows only code page 437, could not keep a character.
if not "%tl_value:?=%"=="%tl_value%" (
  >&2 echo tl: PATH unchanged: the new PATH holds "?" where a character was lost
  goto refuse
)
if defined tl_caller_delays if not "%tl_value:!=%"=="%tl_value%" (
  >&2 echo tl: PATH unchanged: the new PATH holds "!", which delayed expansion here would change
  goto refuse
)

rem The new PATH is expanded as this line is read, before ENDLOCAL, and set
rem in the caller's scope.
del /f /q "%TRELVANE_BATCH%" 2>nul
rd "%tl_folder%" 2>nul
endlocal & set "PATH=%tl_value%" & exit /b 0

:refuse
set "tl_code=2"
:finish
del /f /q "%TRELVANE_BATCH%" 2>nul
rd "%tl_folder%" 2>nul
endlocal & exit /b %tl_code%
