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
rem Wine's cmd echoes nothing there. Its %%~1 has lost every double quote,
rem so each parameter is text inside the quotes of a SET, and each goes on
rem its own; %%* goes whole when no parameter holds what it would run.
set /a "TRELVANE_ARGUMENT_COUNT=0"
set "tl_plain=1"
:parameter
set "tl_parameter=%~1"
if defined tl_parameter goto take
rem Nothing, or only quotes: the end, or an empty parameter.
set "tl_parameter=%1"
if not defined tl_parameter goto taken
set "tl_parameter="
:take
set /a "TRELVANE_ARGUMENT_COUNT+=1"
if defined tl_parameter set "TRELVANE_ARGUMENT_%TRELVANE_ARGUMENT_COUNT%=%~1"
rem Wine's cmd expands a percent sign in a value once more, pairing it with
rem the next one of the line: the parameter, and a mark after it, is looked
rem at as SET writes it into a file. A second piece between those signs
rem means it holds one.
if not defined tl_parameter goto next
set "tl_marked=%~1_"
>"%tl_folder%\parameter" set tl_marked
for /f "usebackq tokens=1,2 delims=&|<>^" %%a in ("%tl_folder%\parameter") do if not "%%b"=="" set "tl_plain="
del /f /q "%tl_folder%\parameter"
:next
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

rem In the caller's scope (cmd puts in the "%%" of the ENDLOCAL line as it
rem reads it): the answer's names set to its texts, after exit code 0 or 1
rem (a program that did not end by itself may have answered nothing), then
rem the run's file and folder go. (Wine's cmd runs nothing after a FOR
rem that found no line, so each step has its own line.)
endlocal & set "tl_answer=%TRELVANE_BATCH%" & set "tl_folder=%tl_folder%" & set "tl_code=%tl_code%"
if %tl_code% geq 0 if %tl_code% leq 1 for /f "usebackq tokens=1* delims=?" %%a in ("%tl_answer%") do set "%%a=%%b"
del /f /q "%tl_answer%" 2>nul
rd "%tl_folder%" 2>nul
set "tl_answer=" & set "tl_folder=" & set "tl_code=" & exit /b %tl_code%
