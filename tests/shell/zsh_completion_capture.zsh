# The candidates zsh's completion system offers for a command line, one a
# line, as they would be inserted: an interactive zsh in a pseudo-terminal
# runs compinit with the folder of _tl in $fpath, is typed the line and Tab,
# and reports every match added.
#
# usage: zsh -f zsh_completion_capture.zsh FUNCTION_DIR LINE
# Exit code 77 when zsh lacks its zpty module.

zmodload zsh/zpty 2>/dev/null || exit 77
function_dir=$1 line=$2

zpty capture zsh -f -i
zpty -w capture 'PS1= PS2= RPS1=; unsetopt zle_bracketed_paste 2>/dev/null'
zpty -w capture "fpath=(${(q)function_dir} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w capture 'zstyle ":completion:*" insert-tab false'
# Every match reaches the list through compadd: report each with the
# prefixes it is inserted after, between \x02 and \x03 (bytes the typed
# lines never hold), and the end with \x04.
zpty -w capture 'zmodload zsh/zutil; compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a __hits __before __after; local __hit
  builtin compadd -A __hits "$@"
  zparseopts -E P:=__before p:=__after
  for __hit in $__hits; do
    print -rn -- $'\''\x02'\''$IPREFIX${__before[2]}${__after[2]}$__hit$'\''\x03'\''
  done
  builtin compadd "$@"
}'
zpty -w capture 'finish() { print -rn -- $'\''\x04'\''; exit }; comppostfuncs=(finish)'
zpty -w capture 'bindkey "^I" complete-word'
zpty -n -w capture "$line"$'\t'

output=
while zpty -r capture piece; do
  output+=$piece
  [[ $output == *$'\x04'* ]] && break
done
zpty -d capture
output=${output%%$'\x04'*}
while [[ $output == *$'\x02'*$'\x03'* ]]; do
  output=${output#*$'\x02'}
  print -r -- "${output%%$'\x03'*}"
  output=${output#*$'\x03'}
done
