# Completion for tl, the Trelvane PATH manager, in fish: fish loads it by
# itself from its vendor_completions.d folder.
#
# The first argument is the command: the options (DOS options in any letter
# case, as the program takes them), and the options of the host and of the
# shell function. The second is the directory argument: any directory after
# /A, an entry of the current PATH after /D. The program looks at the
# command as DOS does, for the first option found anywhere in it, so the
# directory argument is completed only where the program would use it.

# Succeeds when the word being completed is the command argument.
function __tl_completing_command
    test (count (commandline -opc)) -eq 1
end

# Succeeds when the word being completed is the directory argument of the
# command that the command argument names: A or D.
function __tl_completing_directory_of --argument-names wanted
    set -l words (commandline -opc)
    test (count $words) -eq 2; or return 1
    set -l command (string upper -- $words[2])
    # The options tested before /A and /D, and a new path, win.
    string match -qr '[?;\\\\]|/INFO|/SIZE|/Q|/S' -- $command; and return 1
    if string match -q -- '*/A*' $command
        test $wanted = A
    else
        string match -q -- '*/D*' $command; and test $wanted = D
    end
end

complete -c tl -f
complete -c tl -n __tl_completing_command -a /A -d 'Add a directory to the PATH'
complete -c tl -n __tl_completing_command -a /D -d 'Delete a directory from the PATH'
complete -c tl -n __tl_completing_command -a /E -d 'Edit the stored paths'
complete -c tl -n __tl_completing_command -a /Q -d 'Quick edit of the current PATH'
complete -c tl -n __tl_completing_command -a /S -d 'Show the current PATH'
complete -c tl -n __tl_completing_command -a /SIZE -d 'Show the environment size'
complete -c tl -n __tl_completing_command -a /INFO -d 'Pages of information on DOS environments'
complete -c tl -n __tl_completing_command -a --help -d 'The list of commands'
complete -c tl -n __tl_completing_command -a --undo -d 'Put back the PATH from before the last change'
complete -c tl -n __tl_completing_command -a --version -d 'The version'
complete -c tl -n '__tl_completing_directory_of A' -a '(__fish_complete_directories (commandline -ct))'
# In the PATH's own order.
complete -c tl -n '__tl_completing_directory_of D' -k -a '(string match -v -- "" $PATH)' -d 'Entry of the PATH'
