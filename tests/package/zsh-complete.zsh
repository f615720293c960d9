# Completes a line in a real interactive zsh under zpty, with the packaged _quorvel found
# through fpath, and prints every match once a line.
# usage: zsh -f zsh-complete.zsh <folder of _quorvel> <line typed before Tab>
zmodload zsh/zpty || exit 77
setup=$(mktemp) out=$(mktemp)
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
zpty quorvel zsh -f -i
# zsh drops what was typed ahead of its prompt: each step waits for the one before.
zpty -w quorvel "source ${(q)setup}; PS1='READY%# '"
zpty -r quorvel reply '*READY[%#] *'
zpty -w -n quorvel "$2"$'\t'
zpty -w quorvel $'\C-u'"print END''OF''MATCHES"
zpty -r quorvel reply '*ENDOFMATCHES*'
zpty -d quorvel
sort -u $out
rm -f $setup $out
