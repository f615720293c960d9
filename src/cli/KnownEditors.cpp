#include "KnownEditors.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Options after the vimrc as well as before it, since a vimrc may turn backups and undo files
// back on. -i NONE keeps the viminfo (nvim: shada) file, which holds registers, search patterns
// and command lines, from being read or written; -n keeps the swap file in memory.
const QString vimSettings = u"set noswapfile nobackup nowritebackup noundofile"_s;
const QStringList vimOptions{u"-i"_s,     u"NONE"_s, u"-n"_s,    u"--cmd"_s,
                             vimSettings, u"-c"_s,   vimSettings};
const QString nvimSettings = vimSettings + u" shada="_s;
const QStringList nvimOptions{u"-i"_s,      u"NONE"_s, u"-n"_s,     u"--cmd"_s,
                              nvimSettings, u"-c"_s,   nvimSettings};
// nano writes histories, cursor positions and backups only when a nanorc asks for them.
const QStringList nanoOptions{u"--ignorercfiles"_s};
// Without the init files no package that saves histories, desktops or undo trees is loaded.
const QStringList emacsOptions{
    u"--no-init-file"_s, u"--no-site-file"_s, u"--eval"_s,
    u"(setq make-backup-files nil backup-inhibited t auto-save-default nil "
    u"create-lockfiles nil auto-save-list-file-prefix nil)"_s};

struct Words
{
    QString first;
    QString rest; // from the blank after the first word on
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

Words splitFirstWord(const QString& command)
{
    qsizetype start = 0;
    while (start < command.size() && isBlank(command[start])) {
        ++start;
    }
    qsizetype end = start;
    while (end < command.size() && !isBlank(command[end])) {
        ++end;
    }
    return {command.mid(start, end - start), command.mid(end)};
}

QString baseName(const QString& word)
{
    return word.mid(word.lastIndexOf(u'/') + 1);
}

// By the program's own name: vim.basic and vim.tiny are vim, emacs-nox and emacs-gtk emacs.
QStringList optionsOfProgram(const QString& program)
{
    if (program == u"nvim"_s) {
        return nvimOptions;
    }
    if (program == u"vim"_s || program.startsWith(u"vim."_s)) {
        return vimOptions;
    }
    if (program == u"nano"_s) {
        return nanoOptions;
    }
    if (program == u"emacs"_s || program.startsWith(u"emacs-"_s)) {
        return emacsOptions;
    }
    return {};
}

// vi and editor are whichever program the system gave that name: vim takes vim's options, nvi
// or busybox would refuse them.
QStringList optionsFor(const QString& word)
{
    const QString name = baseName(word);
    if (name != u"vi"_s && name != u"editor"_s) {
        return optionsOfProgram(name);
    }
    const QString found = word.contains(u'/') ? word : QStandardPaths::findExecutable(word);
    return optionsOfProgram(baseName(QFileInfo(found).canonicalFilePath()));
}

// The options are this program's own constants, but go through the shell with the command.
QString shellQuoted(const QString& word)
{
    QString quoted = word;
    quoted.replace(u'\'', u"'\\''"_s);
    return u'\'' + quoted + u'\'';
}

} // namespace

namespace KnownEditors {

QString withoutSideFiles(const QString& command)
{
    const Words words = splitFirstWord(command);
    const QStringList options = optionsFor(words.first);
    if (options.isEmpty()) {
        return command;
    }
    QString started = words.first;
    for (const QString& option : options) {
        started += u' ' + shellQuoted(option);
    }
    return started + words.rest;
}

} // namespace KnownEditors
