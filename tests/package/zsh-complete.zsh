# Completes line after line in one real interactive zsh under zpty, with the packaged _quorvel
# found through fpath: compinit takes seconds, so it runs once for all of them.
# usage: zsh -f zsh-complete.zsh <folder of _quorvel>
# Each request is three lines on standard input: an id, the folder to complete in and the line
# typed before Tab. The answer is every match the completion adds, once a line, then a line of
# \037, "done", the id and 0, or 1 when the folder could not be entered.
zmodload zsh/zpty || exit 77
setup=$(mktemp) out=$(mktemp)
trap 'zpty -d quorvel 2>/dev/null; rm -f $setup $out' EXIT
cat >$setup <<SETUP
unsetopt zle_bracketed_paste 2>/dev/null
fpath=(${(q)1} \$fpath)
autoload -Uz compinit && compinit -u -D
# Every match the completion adds is written down as well.
compadd() {
  if [[ " \$* " != *' -'[OAD]' '* ]]; then
    local -a hits
    builtin compadd -O hits "\$@"
    print -rl -- \$hits >>${(q)out}
  fi
  builtin compadd "\$@"
}
SETUP
# zpty -r stops at the end of the output as well, matched or not: an interactive zsh that is gone
# ends the session, saying so, rather than answering with no matches.
await() {
  zpty -r quorvel reply $1 && [[ $reply == $~1 ]] && return
  print -ru2 -- "zsh-complete.zsh: the interactive zsh ended before printing $1"
  exit 1
}
zpty quorvel zsh -f -i
# zsh drops what was typed ahead of its prompt: each step waits for the one before. The prompt
# carries the status of the command before it.
zpty -w quorvel "source ${(q)setup}; PS1='READY%?%# '"
await '*READY<->[%#] *'
while IFS= read -r id && IFS= read -r folder && IFS= read -r line; do
  # Every row starts in its own folder, from an empty line. The echo of what is typed never
  # matches the prompt's pattern.
  zpty -w quorvel "cd -- ${(q)folder}"
  await '*READY<->[%#] *'
  if [[ $reply != *READY0[%#]' '* ]]; then
    print -r -- $'\037'"done $id 1"
    continue
  fi
  : >$out
  zpty -w -n quorvel "$line"$'\t'
  zpty -w quorvel $'\C-u'"print END''OF''MATCHES"
  await '*ENDOFMATCHES*'
  await '*READY<->[%#] *'
  sort -u $out
  print -r -- $'\037'"done $id 0"
done
