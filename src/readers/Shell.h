#pragma once

#include "Reading.h"
#include "ShellLexer.h"
#include "ShellWord.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace DotEnv::ShellModel {

class Shell
{
public:
    Shell(QStringView text, const Environment& environment);
    Reading run();

private:
    // One simple command as read: its words, where it began and ended, a comment after it.
    struct Command
    {
        std::vector<int> words;
        qsizetype begin = 0;
        qsizetype end = 0;
        bool comment = false;
        bool negated = false;
        bool background = false; // ended by a lone "&"
    };

    struct Expanded
    {
        QString text;
        std::vector<bool> splittable;
        bool quoted = false;
    };

    qsizetype lineStartOf(qsizetype offset) const;

    // The next command up to a line break or the end; none at the end of the text.
    std::optional<Command> readCommand();

    // ";" ends a command as a line break does; with no command before it, or doubled, it is a
    // syntax error.
    std::optional<Command> endedBySeparator(const Command& command);

    // A lone "&" ends a command as ";" does and runs it in the background; "&&" is not
    // modelled.
    std::optional<Command> endedByBackground(Command command);
    std::optional<Command> failWith(Failure failure, const Command& command);
    bool joinsLines();
    void skipComment();

    const Word& word(int index) const { return m_pool[std::size_t(index)]; }

    // The name of an assignment word: leading unquoted name characters and "=".
    std::optional<QString> assignedName(int index) const;
    void execute(Command command);

    // "!" before a command inverts its status; a reserved word begins a compound command,
    // which is not modelled.
    bool startsCommandWell(Command& command);

    // Nothing a background command does reaches this shell: it is not even expanded here.
    void runInBackground(const Command& command);
    void failAt(Failure failure, qsizetype offset);
    void assignAll(const Command& command, std::size_t count);

    // What the value's expansion did that its word does not show: "~" made the home folder; what
    // a command printed went in, so the shell sets the key to what no model knows, and "$?" is
    // that command's status.
    void markExpanded(int index, ReadEntry& entry);
    void assign(const QString& name, const QString& value, ReadEntry entry);

    // Characters that a reader trimming values or breaking lines elsewhere takes away.
    static bool isBlankForOthers(QChar c);
    ReadEntry entryFor(const Command& command, int index, const QString& key,
                       ReadingRules rules) const;
    ReadingRules rulesOfValue(const Command& command, int index) const;
    bool isLoneExport(const Command& command) const;

    // One quoted stretch that is the whole value, as a reader that removes outer quotes reads it.
    bool wholeValueQuoted(int index) const;
    void runCommand(const Command& command, std::size_t firstCommandWord);
    static QString firstField(const std::vector<QStringList>& arguments);
    void setStatus(const Command& command, int status);

    // Assignments alone leave the status of their last command substitution.
    void setAssignmentStatus(const Command& command);

    // The assignments before a command that is not a special builtin: expanded, and gone after.
    void runNotKept(const Command& command, std::size_t firstCommandWord);
    ReadEntry commandEntry(const Command& command) const;

    // The key as a reader of plain lines would take it, so that both readings meet on one key.
    QString writtenKey(const Command& command) const;

    struct Declared
    {
        int index = -1;
        std::optional<QString> name; // an assignment word
        QString value;
        bool printed = false; // the value holds what a command printed
        bool tildeExpanded = false;
        QStringList fields; // any other word
    };

    // export and readonly: their assignment words assign, other fields name variables. Every
    // argument is expanded before the first one is assigned.
    void declare(const Command& command, std::size_t firstCommandWord, bool readonly);
    void declareField(const Command& command, int index, const QString& field, bool readonly);
    void markReadonly(bool readonly, const QString& name);

    // The value of an assignment word after "NAME=": no field splitting, "~" after ":" too.
    QString expandValue(int index, qsizetype skip, qsizetype commandBegin);
    QStringList fields(int index);
    QStringList split(const Expanded& expanded) const;
    void appendText(Expanded& expanded, const QString& text, bool splittable);

    // Literal text outside quotes inside "${…}" splits into fields as an expansion does.
    // skip: characters of the first part already read ("NAME=").
    void expandParts(const std::vector<Part>& parts, Expanded& expanded, bool assignment,
                     bool nested, qsizetype at, qsizetype skip = 0);

    // "~" at the start of a word, and after every ":" in an assignment, is the home folder when
    // an unquoted "/" or ":" or the end follows it.
    QString withTildes(const QString& text, bool assignment, bool wordStart, bool more) const;
    std::optional<QString> lookup(const QString& name) const;

    // The word inside "${…}", expanded into what is being built.
    void expandWord(int index, Expanded& expanded, qsizetype at);
    QString expandWordText(int index, qsizetype at);
    void expandParameter(const Part& part, Expanded& expanded, qsizetype at);
    QString assignDefault(const Part& part, qsizetype at);

    // Only a pattern without "*", "?" or "[" is modelled: it matches itself.
    QString trimmed(const Part& part, const QString& value, qsizetype at);
    QString keyOfLineAt(qsizetype start) const;
    ReadEntry failureEntry() const;

    QStringView m_text;
    ShellLexer m_lexer;
    std::vector<qsizetype> m_lineStarts{0};
    std::vector<Word> m_pool;
    QHash<QString, QString> m_variables;
    QSet<QString> m_readonly;
    QSet<QString> m_printedNames; // set to what a command printed
    int m_status = 0;
    bool m_statusUnknown = false;         // "$?" is the status of a command substitution
    bool m_substitutionPrinted = false;   // the command under way holds one that printed
    bool m_backgroundStarted = false;     // "$!" is a process id
    mutable bool m_usedUnknown = false;   // the expansion under way took a value unknown
    mutable bool m_tildeExpanded = false; // the expansion under way made "~" the home folder
    Reading m_reading;
    Failure m_failure = Failure::none;
    qsizetype m_failureAt = 0;
    qsizetype m_failureEnd = 0;
    qsizetype m_commandEnd = 0;
    QString m_failureKey;
    QString m_currentKey;
};

} // namespace DotEnv::ShellModel
