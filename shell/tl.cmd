@echo off
rem tl.cmd: Trelvane in cmd.exe, the command tl. Runs trelvane.exe beside
rem this file with a batch file of its own for the run and, after exit code
rem 0, reads that file as data, never as a batch file: "@PATH=" and a text
rem sets PATH to the text without its trailing blanks, with %%NAME%%, %%%%
rem and %%0 to %%9 in it substituted once as the command processor did (by
rem trelvane-expand.exe beside this file); "@exit" leaves PATH as it is.
rem Returns the program's exit code, or 2 when it refuses the new PATH.
rem After a change it names the new entries that are not folders, and "tl
rem --undo" puts back the PATH from before, which it keeps in the caller's
rem tl_undo_path and tl_undo_saved.
rem
rem A stored path may hold & | < > ^ %% ! or "&echo PWNED", which cmd would
rem run as commands if it ran the file or parsed the text. The text comes
rem in through a FOR variable (substituted after the line is parsed), and
rem is then only expanded inside double quotes, where none of these count;
rem a text that holds a double quote itself is refused. It is never echoed.
rem SET /P is not used: it reads at most 1023 characters of a line.
rem
rem cmd reads a line of at most 8,191 characters, so no line here holds a
rem long text more than once. `set "PATH=..."` typed can carry 8,180; the
rem line that sets it here carries a little more, so the longest new PATH
rem is 8,100 characters, and a longer one is refused.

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
set "tl_run=%RANDOM%%RANDOM%"
set "tl_folder=%tl_temp%\trelvane-%tl_run%"
(call )
mkdir "%tl_folder%" 2>nul
if not errorlevel 1 goto claimed
if %tl_tries% lss 100 goto claim
>&2 echo tl: PATH unchanged: no folder for the batch file could be made in TEMP
endlocal & exit /b 2
:claimed
rem The arguments as the caller's cmd handed them over: in quotes, where an
rem "&" that the user escaped with "^" stays text, in TRELVANE_ARGUMENTS,
rem from which the program takes its words; written after the program's
rem name, cmd would read them a second time and run that "&". Arguments
rem that hold a double quote would turn those quotes inside out, and go
rem after the program's name as they came, where an "&" inside their quotes
rem stays text. Whether they hold one, FIND tells from cmd's own echo of a
rem REM, whose text cmd never parses (wine's cmd echoes nothing there, and
rem takes them as holding none).
set "TRELVANE_ARGUMENTS="
set "tl_quoted="
setlocal
set "PROMPT=$G"
(
  echo on
  for %%a in (%%a) do (
    rem #%*#
  )
) >"%tl_folder%\arguments"
@echo off
endlocal
for %%F in ("%tl_folder%\arguments") do set "tl_size=%%~zF"
if "%tl_size%"=="0" goto arguments_read
"%SystemRoot%\System32\find.exe" """" <"%tl_folder%\arguments" >nul 2>nul
if not errorlevel 1 set "tl_quoted=1"
:arguments_read
del /f /q "%tl_folder%\arguments" 2>nul
set "tl_first="
if defined tl_quoted goto arguments_taken
set "TRELVANE_ARGUMENTS=%*"
rem Their first word, from a copy without double quotes.
if defined TRELVANE_ARGUMENTS set "tl_first=%TRELVANE_ARGUMENTS:"=%"
if defined tl_first for /f "tokens=1" %%w in ("%tl_first%") do set "tl_first=%%w"
:arguments_taken
if "%tl_first%"=="--undo" goto undo

rem The PATH from before, for tl --undo, in the console's own code page:
rem SET writes it into a file as text, from where FOR /F hands it over in
rem the end. One too long for FOR /F, or holding a "!" that the caller's
rem delayed expansion would change, is not kept. (The redirection first:
rem wine's SET takes a blank after the name for part of it, and a "2>".)
set "tl_keep=u"
>"%tl_folder%\old" set PATH
for /f "usebackq tokens=1 delims==" %%a in ("%tl_folder%\old") do if /i "%%a"=="PATH" set "tl_keep=s"
for %%F in ("%tl_folder%\old") do if %%~zF gtr 8300 set "tl_keep=n"
if not defined tl_caller_delays goto old_checked
"%SystemRoot%\System32\find.exe" "!" < "%tl_folder%\old" >nul 2>nul
if not errorlevel 1 set "tl_keep=n"
:old_checked
set "TRELVANE_BATCH=%tl_folder%\do.bat"
rem F1 finds PATH.HLP beside the program, wherever the user stands.
set "TRELVANE_HELP_DIR=%~dp0"

rem The program writes the batch file in code page 437, the DOS one, and
rem FOR /F reads a file in the console's code page: for the run the console
rem is switched to 437 and then back ("Active code page: 850." names it).
set "tl_page="
"%SystemRoot%\System32\chcp.com" >"%tl_folder%\page" 2>nul
for /f "usebackq tokens=2 delims=:" %%p in ("%tl_folder%\page") do set "tl_page=%%p"
if defined tl_page set "tl_page=%tl_page: =%"
if defined tl_page set "tl_page=%tl_page:.=%"
if defined tl_page for /f "delims=0123456789" %%x in ("%tl_page%") do set "tl_page="
rem Without a console there is no code page to switch (wine says 0).
if "%tl_page%"=="0" set "tl_page="
if "%tl_page%"=="437" set "tl_page="
if not defined tl_page goto page_set
"%SystemRoot%\System32\chcp.com" 437 >nul 2>nul
if errorlevel 1 set "tl_page="
:page_set

if defined tl_quoted goto run_quoted
"%~dp0trelvane.exe"
goto ran
:run_quoted
"%~dp0trelvane.exe" %*
:ran
set "tl_code=%errorlevel%"
set "tl_expanded="
set "tl_refused="
:read
set "tl_command="
set "tl_lines=0"
set "tl_size=0"
set "tl_v="
set "tl_percent="
if not "%tl_code%"=="0" goto page_back
if not exist "%TRELVANE_BATCH%" goto page_back
for %%F in ("%TRELVANE_BATCH%") do set "tl_size=%%~zF"
rem "@PATH=" and 8,100 characters; FOR /F would cut a longer line.
if %tl_size% gtr 8106 goto page_back
rem Whether the text holds a "%": its first piece between signs is not all
rem of it (or there is no piece: it is all signs).
for /f "usebackq tokens=1* delims==" %%a in ("%TRELVANE_BATCH%") do (
  set /a "tl_lines+=1"
  set "tl_command=%%a"
  set "tl_v=%%b"
  set "tl_percent="
  if not "%%b"=="" (
    set "tl_percent=1"
    for /f "tokens=1 delims=%%" %%c in ("%%b") do if "%%c"=="%%b" set "tl_percent="
  )
)
rem The command processor ran do.bat as a batch file and substituted
rem %NAME%, %% and %0 to %9 in it; cmd cannot do that to a text safely, so
rem trelvane-expand.exe beside this file does it, in the file, once. It
rem sees the environment the program was given, without this file's own
rem tl_ variables.
if defined tl_expanded goto page_back
if not defined tl_percent goto page_back
if not "%tl_lines%"=="1" goto page_back
if not "%tl_command%"=="@PATH" goto page_back
set "tl_expanded=1"
setlocal
for %%n in (tl_temp tl_tries tl_run tl_folder tl_quoted tl_size tl_first tl_keep tl_caller_delays tl_page tl_code tl_command tl_lines tl_v tl_percent tl_expanded tl_refused tl_undo_path tl_undo_saved) do set "%%n="
"%~dp0trelvane-expand.exe"
endlocal & set "tl_refused=%errorlevel%"
if "%tl_refused%"=="0" (
  set "tl_refused="
  goto read
)
:page_back
if defined tl_page "%SystemRoot%\System32\chcp.com" %tl_page% >nul 2>nul
if not "%tl_code%"=="0" goto finish
rem trelvane-expand.exe has said why (2), or did not run.
if defined tl_refused if not "%tl_refused%"=="2" >&2 echo tl: PATH unchanged: trelvane-expand.exe beside tl.cmd ended with exit code %tl_refused%
if defined tl_refused goto refuse

if not exist "%TRELVANE_BATCH%" (
  >&2 echo tl: PATH unchanged: the program left no batch file
  goto refuse
)
if %tl_size% gtr 8106 (
  >&2 echo tl: PATH unchanged: the new PATH is longer than the 8100 characters tl.cmd can set
  goto refuse
)
if not "%tl_lines%"=="1" (
  >&2 echo tl: PATH unchanged: the batch file does not hold one line
  goto refuse
)
rem The system's FIND, not another of that name on the PATH: ERRORLEVEL 0
rem when it found the text, 1 when there is none.
"%SystemRoot%\System32\find.exe" """" < "%TRELVANE_BATCH%" >nul 2>nul
if errorlevel 2 (
  >&2 echo tl: PATH unchanged: the batch file could not be searched with the system's FIND
  goto refuse
)
if not errorlevel 1 (
  >&2 echo tl: PATH unchanged: the batch file holds a double quote, which cmd cannot be handed safely
  goto refuse
)

if "%tl_command%"=="@exit" if not defined tl_v goto finish
if not "%tl_command%"=="@PATH" (
  >&2 echo tl: PATH unchanged: the batch file holds neither "@exit" nor "@PATH="
  goto refuse
)

rem The blanks that pad a stored path (70) or the quick edit's text (150):
rem runs of 64, then 32, 16, 8, 4, 2 and 1.
set "tl_blanks=                                                                "
:trim
if not defined tl_v goto trimmed
if "%tl_v:~-64%"=="%tl_blanks%" (
  set "tl_v=%tl_v:~0,-64%"
  goto trim
)
if "%tl_v:~-32%"=="%tl_blanks:~-32%" set "tl_v=%tl_v:~0,-32%"
if not defined tl_v goto trimmed
if "%tl_v:~-16%"=="%tl_blanks:~-16%" set "tl_v=%tl_v:~0,-16%"
if not defined tl_v goto trimmed
if "%tl_v:~-8%"=="%tl_blanks:~-8%" set "tl_v=%tl_v:~0,-8%"
if not defined tl_v goto trimmed
if "%tl_v:~-4%"=="%tl_blanks:~-4%" set "tl_v=%tl_v:~0,-4%"
if not defined tl_v goto trimmed
if "%tl_v:~-2%"=="%tl_blanks:~-2%" set "tl_v=%tl_v:~0,-2%"
if not defined tl_v goto trimmed
if "%tl_v:~-1%"==" " set "tl_v=%tl_v:~0,-1%"
:trimmed

if not defined tl_v (
  >&2 echo tl: PATH unchanged: the new PATH would be empty
  goto refuse
)
rem "?" is no character of a Windows path: it stands where the DOS program,
rem which knows only code page 437, could not keep a character.
"%SystemRoot%\System32\find.exe" "?" < "%TRELVANE_BATCH%" >nul 2>nul
if not errorlevel 1 (
  >&2 echo tl: PATH unchanged: the new PATH holds "?" where a character was lost
  goto refuse
)
rem (No "&&" after IF: wine's cmd would take it for the IF's own.)
if not defined tl_caller_delays goto bang_checked
"%SystemRoot%\System32\find.exe" "!" < "%TRELVANE_BATCH%" >nul 2>nul
if not errorlevel 1 (
  >&2 echo tl: PATH unchanged: the new PATH holds "!", which delayed expansion here would change
  goto refuse
)
:bang_checked

rem After a change: one line that names the new entries that are not
rem folders, as the batch file's text holds them.
rem (A PATH near cmd's longest would make the FOR line longer than cmd
rem reads; it goes without the warning. The file's size tells, since a
rem substring beyond a text's end is not empty in every cmd.)
set "tl_r="
if %tl_size% leq 8156 set "tl_r=%tl_v%"
rem At most twenty names, then "...": a line that grew with the PATH
rem would pass cmd's longest beside it.
set "tl_missing="
set /a "tl_named=0"
:next_entry
if not defined tl_r goto entries_done
set "tl_entry="
for /f "tokens=1* delims=;" %%a in ("%tl_r%") do (
  set "tl_entry=%%a"
  set "tl_r=%%b"
  if not exist "%%a\*" set /a "tl_named+=1"
  if not exist "%%a\*" if %tl_named% lss 20 set "tl_missing=%tl_missing% '%%a'"
)
if not defined tl_entry set "tl_r="
goto next_entry
:entries_done
if %tl_named% gtr 20 set "tl_missing=%tl_missing% ..."
if defined tl_missing for /f "tokens=* delims=" %%m in ("%tl_missing%") do (
  >&2 echo tl: not directories in the new PATH:%%m; tl --undo puts back the PATH from before
)

rem The new PATH is expanded as this line is read, before ENDLOCAL, and set
rem in the caller's scope, where tl_run carries the run's number and
rem whether the PATH from before was kept (s), unset (u) or not kept (n).
del /f /q "%TRELVANE_BATCH%" "%tl_folder%\page" 2>nul
endlocal&set "PATH=%tl_v%"&set "tl_run=%tl_keep%%tl_run%"&goto tl_kept

rem Puts back the PATH from before the last change tl made in this console,
rem once. Its text comes from SET, through a file, as the new PATH does.
:undo
if not defined tl_undo_saved (
  >&2 echo tl: nothing to undo
  set "tl_code=1"
  goto finish
)
if "%tl_undo_saved%"=="unset" (
  rd "%tl_folder%" 2>nul
  endlocal
  set "PATH="
  set "tl_undo_path="
  set "tl_undo_saved="
  >&2 echo tl: PATH restored: ''
  exit /b 0
)
>"%tl_folder%\old" set tl_undo_path
if not defined tl_caller_delays goto undo_checked
"%SystemRoot%\System32\find.exe" "!" < "%tl_folder%\old" >nul 2>nul
if not errorlevel 1 (
  >&2 echo tl: PATH unchanged: the PATH from before holds "!", which delayed expansion here would change
  goto refuse
)
:undo_checked
endlocal&set "tl_run=r%tl_run%"&goto tl_kept

rem In the caller's scope: the PATH from before, from the run's file, into
rem tl_undo_path (after a change) or PATH (tl --undo); then the file goes.
:tl_kept
set "tl_temp=%TEMP%"
if not defined tl_temp set "tl_temp=%TMP%"
if "%tl_run:~0,1%"=="r" for /f "usebackq tokens=1* delims==" %%a in ("%tl_temp%\trelvane-%tl_run:~1%\old") do if /i "%%a"=="tl_undo_path" (
  set "PATH=%%b"
  >&2 echo tl: PATH restored: '%%b'
)
set "tl_undo_path="
set "tl_undo_saved="
if "%tl_run:~0,1%"=="s" for /f "usebackq tokens=1* delims==" %%a in ("%tl_temp%\trelvane-%tl_run:~1%\old") do if /i "%%a"=="PATH" set "tl_undo_path=%%b"
if "%tl_run:~0,1%"=="s" set "tl_undo_saved=set"
if "%tl_run:~0,1%"=="u" set "tl_undo_saved=unset"
del /f /q "%tl_temp%\trelvane-%tl_run:~1%\old" 2>nul
rd "%tl_temp%\trelvane-%tl_run:~1%" 2>nul
set "tl_temp="
set "tl_run="
exit /b 0

:refuse
set "tl_code=2"
:finish
if defined TRELVANE_BATCH del /f /q "%TRELVANE_BATCH%" 2>nul
del /f /q "%tl_folder%\page" "%tl_folder%\old" 2>nul
rd "%tl_folder%" 2>nul
endlocal & exit /b %tl_code%
