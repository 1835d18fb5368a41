# The shell wrappers and the manual page name the places of the program, of
# its help file and of the wrappers themselves. These functions fill them in:
# at configure time for the copies in the build tree, at install time for the
# installed copies (the prefix is only known then), and from a script:
#
#   cmake -DTEMPLATE=tl.sh.in -DOUTPUT=tl.sh -DPROGRAM=/usr/bin/tl
#         -DHELP_DIRECTORY=/usr/share/trelvane [-DWRAPPER_DIRECTORY=...]
#         [-DVERSION=X.Y] -P wrapper_files.cmake   (the project's version by default)

# A text as one word for POSIX shells: in single quotes, each ' as '\''.
function(trelvane_sh_quote out text)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

# A text as one word for fish: in single quotes, \ and ' escaped.
function(trelvane_fish_quote out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "'" "\\'" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

# A text as it is to be printed by roff, also inside a quoted macro
# argument: backslashes, hyphens and double quotes escaped.
function(trelvane_roff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REPLACE "\"" "\\(dq" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A text as one word for tcsh: as for POSIX shells, and each ! escaped,
# which tcsh takes for history even in single quotes.
function(trelvane_tcsh_quote out text)
  string(REPLACE "'" "'\\''" text "${text}")
  string(REPLACE "!" "\\!" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

# A text as one word for elvish: in single quotes, each ' doubled.
function(trelvane_elvish_quote out text)
  string(REPLACE "'" "''" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

# A text as a Python string literal, for xonsh: in single quotes, \ and '
# escaped.
function(trelvane_python_quote out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "'" "\\'" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

# A file name as a user would type it in a POSIX shell or in fish: as it is
# when it holds nothing the shell would take apart, quoted otherwise.
function(trelvane_shell_word out text shell)
  if(text MATCHES "^[-A-Za-z0-9_/.,+@%:=]+$")
    set(${out} "${text}" PARENT_SCOPE)
  elseif(shell STREQUAL "fish")
    trelvane_fish_quote(quoted "${text}")
    set(${out} "${quoted}" PARENT_SCOPE)
  else()
    trelvane_sh_quote(quoted "${text}")
    set(${out} "${quoted}" PARENT_SCOPE)
  endif()
endfunction()

function(trelvane_configure_shell_file template output program help_directory wrapper_directory version)
  trelvane_sh_quote(PROGRAM_QUOTED "${program}")
  trelvane_sh_quote(HELP_DIRECTORY_QUOTED "${help_directory}")
  trelvane_shell_word(TL_SH_WORD "${wrapper_directory}/tl.sh" sh)
  trelvane_shell_word(TL_FISH_WORD "${wrapper_directory}/tl.fish" fish)
  trelvane_shell_word(TL_TCSH_WORD "${wrapper_directory}/tl.tcsh" sh)
  trelvane_shell_word(TL_ELV_WORD "${wrapper_directory}/tl.elv" sh)
  trelvane_shell_word(TL_XSH_WORD "${wrapper_directory}/tl.xsh" sh)
  if(template MATCHES "\\.fish\\.in$")
    trelvane_fish_quote(PROGRAM_QUOTED "${program}")
    trelvane_fish_quote(HELP_DIRECTORY_QUOTED "${help_directory}")
  elseif(template MATCHES "\\.tcsh\\.in$")
    trelvane_tcsh_quote(PROGRAM_QUOTED "${program}")
    trelvane_tcsh_quote(HELP_DIRECTORY_QUOTED "${help_directory}")
    # The alias names tl-call.tcsh inside its own single quotes, and the
    # call names tl-answer.tcsh: in double quotes, which hold any name but
    # one with a quote, a ! or a line end.
    if(wrapper_directory MATCHES "[\"'!\n]")
      message(FATAL_ERROR "tcsh's alias cannot name the folder ${wrapper_directory}")
    endif()
    set(TL_CALL_TCSH "\"${wrapper_directory}/tl-call.tcsh\"")
    set(TL_ANSWER_TCSH "\"${wrapper_directory}/tl-answer.tcsh\"")
  elseif(template MATCHES "\\.elv\\.in$")
    trelvane_elvish_quote(PROGRAM_QUOTED "${program}")
    trelvane_elvish_quote(HELP_DIRECTORY_QUOTED "${help_directory}")
  elseif(template MATCHES "\\.(xsh|py)\\.in$")
    trelvane_python_quote(PROGRAM_QUOTED "${program}")
    trelvane_python_quote(HELP_DIRECTORY_QUOTED "${help_directory}")
    trelvane_python_quote(TL_XONSH_MODULE "${wrapper_directory}/tl_xonsh.py")
    trelvane_python_quote(TL_XONSH_START "${wrapper_directory}/tl_xonsh_start.py")
  endif()
  trelvane_roff_text(PROGRAM_ROFF "${program}")
  trelvane_roff_text(HELP_DIRECTORY_ROFF "${help_directory}")
  trelvane_roff_text(TL_SH_ROFF "${wrapper_directory}/tl.sh")
  trelvane_roff_text(TL_FISH_ROFF "${wrapper_directory}/tl.fish")
  trelvane_roff_text(TL_SH_WORD_ROFF "${TL_SH_WORD}")
  trelvane_roff_text(TL_FISH_WORD_ROFF "${TL_FISH_WORD}")
  trelvane_roff_text(TL_TCSH_WORD_ROFF "${TL_TCSH_WORD}")
  trelvane_roff_text(TL_XSH_WORD_ROFF "${TL_XSH_WORD}")
  set(VERSION "${version}")
  # The date of the build, or of SOURCE_DATE_EPOCH for a reproducible one.
  string(TIMESTAMP MANUAL_DATE "%Y-%m-%d" UTC)
  configure_file("${template}" "${output}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(required TEMPLATE OUTPUT PROGRAM HELP_DIRECTORY)
    if(NOT DEFINED ${required})
      message(FATAL_ERROR "wrapper_files.cmake: ${required} is not given")
    endif()
  endforeach()
  if(NOT DEFINED WRAPPER_DIRECTORY)
    set(WRAPPER_DIRECTORY "${HELP_DIRECTORY}")
  endif()
  if(NOT DEFINED VERSION)
    # The project's one version, from its project() line.
    file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt" project_line REGEX "^project\\(trelvane VERSION ")
    string(REGEX REPLACE "^project\\(trelvane VERSION ([0-9.]+).*" "\\1" VERSION "${project_line}")
  endif()
  trelvane_configure_shell_file("${TEMPLATE}" "${OUTPUT}" "${PROGRAM}" "${HELP_DIRECTORY}"
                                "${WRAPPER_DIRECTORY}" "${VERSION}")
endif()
