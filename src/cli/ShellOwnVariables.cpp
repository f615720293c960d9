#include "ShellOwnVariables.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// PATH and HOME are read by the shell too, but a project's .env that sets them means it: a
// tool's own bin folder in front, a home for a test run. They change what the next commands
// find exactly as they change it for `run`, and run nothing by themselves, so they go through.

// The POSIX shell's variables, as dash reads them: prompts, field splitting, the startup file,
// the folders it tracks, mail checks and the option parser's state.
const QSet<QString> posixNames{
    u"CDPATH"_s, u"ENV"_s,    u"FCEDIT"_s, u"HISTFILE"_s,  u"HISTSIZE"_s,
    u"IFS"_s,    u"LINENO"_s, u"MAIL"_s,   u"MAILCHECK"_s, u"MAILPATH"_s,
    u"OLDPWD"_s, u"OPTARG"_s, u"OPTIND"_s, u"PPID"_s,      u"PS1"_s,
    u"PS2"_s,    u"PS3"_s,    u"PS4"_s,    u"PWD"_s,
};

// bash's own, from its manual's shell variables: the ones it sets and keeps (some read-only),
// and the ones it acts on: the prompt command and prompts run code, BASH_ENV and ENV name a file
// that every later bash runs, TMOUT ends the shell, the history ones decide what is kept.
const QSet<QString> bashNames{
    u"_"_s,
    u"BASH"_s,
    u"BASHOPTS"_s,
    u"BASHPID"_s,
    u"CHILD_MAX"_s,
    u"COMPREPLY"_s,
    u"COPROC"_s,
    u"DIRSTACK"_s,
    u"EPOCHREALTIME"_s,
    u"EPOCHSECONDS"_s,
    u"EUID"_s,
    u"EXECIGNORE"_s,
    u"FIGNORE"_s,
    u"FUNCNAME"_s,
    u"FUNCNEST"_s,
    u"GLOBIGNORE"_s,
    u"GROUPS"_s,
    u"HISTCMD"_s,
    u"HISTCONTROL"_s,
    u"HISTFILESIZE"_s,
    u"HISTIGNORE"_s,
    u"HISTTIMEFORMAT"_s,
    u"HOSTFILE"_s,
    u"IGNOREEOF"_s,
    u"INPUTRC"_s,
    u"MAPFILE"_s,
    u"OPTERR"_s,
    u"PIPESTATUS"_s,
    u"POSIXLY_CORRECT"_s,
    u"PROMPT_COMMAND"_s,
    u"PROMPT_DIRTRIM"_s,
    u"PS0"_s,
    u"RANDOM"_s,
    u"REPLY"_s,
    u"SECONDS"_s,
    u"SHELLOPTS"_s,
    u"SHLVL"_s,
    u"SRANDOM"_s,
    u"TIMEFORMAT"_s,
    u"TMOUT"_s,
    u"UID"_s,
    u"auto_resume"_s,
    u"histchars"_s,
};

// zsh's special parameters, from its manual: those it sets (status and history are read-only,
// assigning UID, EUID, GID, EGID or USERNAME as root changes the shell's user), the arrays tied
// to a colon list whose lowercase twin would take the value as something else, the folders it
// loads functions and modules from, and the ones it runs or shows at a prompt.
const QSet<QString> zshNames{
    u"ARGC"_s,
    u"EGID"_s,
    u"ERRNO"_s,
    u"GID"_s,
    u"HISTCHARS"_s,
    u"HISTORY_IGNORE"_s,
    u"KEYBOARD_HACK"_s,
    u"KEYTIMEOUT"_s,
    u"LISTMAX"_s,
    u"LOGCHECK"_s,
    u"MODULE_PATH"_s,
    u"FPATH"_s,
    u"NULLCMD"_s,
    u"PERIOD"_s,
    u"POSTEDIT"_s,
    u"PROMPT"_s,
    u"PROMPT2"_s,
    u"PROMPT3"_s,
    u"PROMPT4"_s,
    u"PROMPT_EOL_MARK"_s,
    u"PSVAR"_s,
    u"READNULLCMD"_s,
    u"REPORTMEMORY"_s,
    u"REPORTTIME"_s,
    u"RPROMPT"_s,
    u"RPROMPT2"_s,
    u"RPS1"_s,
    u"RPS2"_s,
    u"SAVEHIST"_s,
    u"SPROMPT"_s,
    u"STTY"_s,
    u"TIMEFMT"_s,
    u"TMPPREFIX"_s,
    u"TMPSUFFIX"_s,
    u"TRY_BLOCK_ERROR"_s,
    u"TRY_BLOCK_INTERRUPT"_s,
    u"TTY"_s,
    u"TTYIDLE"_s,
    u"USERNAME"_s,
    u"VENDOR"_s,
    u"WATCH"_s,
    u"WATCHFMT"_s,
    u"WORDCHARS"_s,
    u"ZBEEP"_s,
    u"ZDOTDIR"_s,
    u"aliases"_s,
    u"argv"_s,
    u"builtins"_s,
    u"cdpath"_s,
    u"chpwd_functions"_s,
    u"commands"_s,
    u"dirstack"_s,
    u"dis_aliases"_s,
    u"dis_builtins"_s,
    u"dis_functions"_s,
    u"dis_galiases"_s,
    u"dis_patchars"_s,
    u"dis_reswords"_s,
    u"dis_saliases"_s,
    u"epochtime"_s,
    u"errnos"_s,
    u"fignore"_s,
    u"fpath"_s,
    u"funcfiletrace"_s,
    u"funcsourcetrace"_s,
    u"funcstack"_s,
    u"functions"_s,
    u"functrace"_s,
    u"galiases"_s,
    u"histchars"_s,
    u"history"_s,
    u"historywords"_s,
    u"jobdirs"_s,
    u"jobstates"_s,
    u"jobtexts"_s,
    u"keymaps"_s,
    u"langinfo"_s,
    u"mailpath"_s,
    u"manpath"_s,
    u"mapfile"_s,
    u"match"_s,
    u"mbegin"_s,
    u"mend"_s,
    u"MATCH"_s,
    u"MBEGIN"_s,
    u"MEND"_s,
    u"modules"_s,
    u"module_path"_s,
    u"nameddirs"_s,
    u"options"_s,
    u"parameters"_s,
    u"patchars"_s,
    u"path"_s,
    u"periodic_functions"_s,
    u"pipestatus"_s,
    u"precmd_functions"_s,
    u"preexec_functions"_s,
    u"psvar"_s,
    u"reply"_s,
    u"reswords"_s,
    u"saliases"_s,
    u"signals"_s,
    u"status"_s,
    u"sysparams"_s,
    u"termcap"_s,
    u"terminfo"_s,
    u"userdirs"_s,
    u"usergroups"_s,
    u"watch"_s,
    u"widgets"_s,
    u"zsh_eval_context"_s,
    u"zsh_scheduled_events"_s,
    u"zshaddhistory_functions"_s,
    u"zshexit_functions"_s,
};

// Families each shell keeps for itself, present and to come.
const QStringList shPrefixes{u"BASH_"_s, u"COMP_"_s, u"READLINE_"_s, u"ZSH_"_s, u"ZLE_"_s};

// fish's read-only and electric variables, from its manual: status, history, PWD and SHLVL
// refuse a change and end the evaluation there, umask changes the mask every later file is
// made with, CDPATH where cd goes; fish_ names are its settings, among them the folders it
// loads functions from.
const QSet<QString> fishNames{
    u"_"_s,          u"CDPATH"_s, u"CMD_DURATION"_s,      u"FISH_VERSION"_s, u"PWD"_s,
    u"SHLVL"_s,      u"argv"_s,   u"history"_s,           u"hostname"_s,     u"last_pid"_s,
    u"pipestatus"_s, u"status"_s, u"status_generation"_s, u"umask"_s,        u"version"_s,
};

const QStringList fishPrefixes{u"fish_"_s, u"__fish_"_s};

bool hasPrefix(const QString& name, const QStringList& prefixes)
{
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&](const QString& prefix) { return name.startsWith(prefix); });
}

} // namespace

namespace ShellOwnVariables {

bool isOwnedBySh(const QString& name)
{
    return posixNames.contains(name) || bashNames.contains(name) || zshNames.contains(name) ||
           hasPrefix(name, shPrefixes);
}

bool isOwnedByFish(const QString& name)
{
    return fishNames.contains(name) || hasPrefix(name, fishPrefixes);
}

} // namespace ShellOwnVariables
