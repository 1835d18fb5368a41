@echo off
rem tl.cmd: Trelvane in cmd, the command tl. Runs trelvane.exe beside this
rem file, which does the command processor's work on a new PATH itself
rem (substitution, refusals, the warning, undo) and answers in a file of
rem this run's own: nothing, or the lines "PATH?" and the new PATH,
rem "tl_undo?" and the undo state. Each name is set to its text as data:
rem FOR /F puts the text in after cmd has parsed the line, so quotes,
rem & | < > ^ %% and "&echo PWNED" stay text. Returns the program's exit
rem code. tl_undo, the caller's own, is what tl --undo steps back through.

rem A caller that expands !NAME! would change a "!" of the new PATH as it
rem is set: the program is told, and refuses one.
if "!!"=="" (
  setlocal EnableExtensions DisableDelayedExpansion
  set "TRELVANE_DELAYED=1"
) else (
  setlocal EnableExtensions DisableDelayedExpansion
  set "TRELVANE_DELAYED="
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
set "TRELVANE_BATCH=%tl_folder%\answer"

rem The arguments, as the caller's cmd handed them over, go to the program
rem in cmd's echo of a REM, whose text cmd never parses: written after the
rem program's name, cmd would read them a second time and run an "&" that
rem the user escaped, or, in quotes, one that the user quoted.
setlocal
set "PROMPT=$G"
(
  echo on
  for %%a in (%%a) do (
    rem #%*#
  )
) >"%TRELVANE_BATCH%"
@echo off
endlocal
for %%F in ("%TRELVANE_BATCH%") do if %%~zF gtr 0 goto handed
rem Wine's cmd echoes nothing there. Its %~1 has lost every double quote,
rem so each parameter is text inside the quotes of a SET, and each goes on
rem its own; %* goes whole when no parameter holds what it would run.
set /a "TRELVANE_ARGUMENT_COUNT=0"
set "tl_plain=1"
:parameter
set "tl_p=%~1"
if defined tl_p goto take
rem Nothing, or only quotes: the end, or an empty parameter.
set "tl_p=%1"
if not defined tl_p goto taken
set "tl_p="
:take
set /a "TRELVANE_ARGUMENT_COUNT+=1"
set "TRELVANE_ARGUMENT_%TRELVANE_ARGUMENT_COUNT%=%tl_p%"
if defined tl_p for /f "delims=&|<>^" %%c in ("x%tl_p%x") do if not "%%c"=="x%tl_p%x" set "tl_plain="
shift
goto parameter
:taken
if not defined tl_plain goto handed
set "TRELVANE_ARGUMENTS=%*"
:handed

rem The undo state after a ".", as a variable is never empty; F1 finds
rem PATH.HLP beside the program, wherever the user stands.
set "TRELVANE_UNDO=.%tl_undo%"
set "TRELVANE_HELP_DIR=%~dp0"
"%~dp0trelvane.exe"
set "tl_code=%errorlevel%"

rem In the caller's scope: the answer's names set to its texts (after exit
rem code 0 or 1; a program that did not end by itself may have answered
rem nothing), the run's file and folder removed. cmd puts in the "%" of
rem this line as it reads it, before ENDLOCAL runs.
endlocal & (if %tl_code% geq 0 if %tl_code% leq 1 for /f "usebackq tokens=1* delims=?" %%a in ("%TRELVANE_BATCH%") do set "%%a=%%b") & del /f /q "%TRELVANE_BATCH%" 2>nul & rd "%tl_folder%" 2>nul & exit /b %tl_code%
