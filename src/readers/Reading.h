#pragma once

#include <QFlags>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace DotEnv {

// The rules of another program that made it read a line otherwise than as its plain text.
enum class ReadingRule : unsigned
{
    inlineComment = 1u << 0, // a "#" after the value began a comment
    escape = 1u << 1,        // a backslash sequence was decoded, or kept where it is decoded
    expansion = 1u << 2,     // "$NAME" or "${…}" was replaced
    multiLine = 1u << 3,     // a quote went on over following lines
    shellWords = 1u << 4,    // unquoted blanks split the line into words of a command
    quoteKept = 1u << 5,     // quotes stayed in the value, or quotes inside it were taken out
    blanks = 1u << 6,        // blanks at the ends of the key or value were read otherwise
    keyForm = 1u << 7,       // the key is not one this reader takes as written
    command = 1u << 8,       // a shell runs a command: in the background, or for the value
};
Q_DECLARE_FLAGS(ReadingRules, ReadingRule)

enum class ReadOutcome
{
    value,   // the key gets the value
    ignored, // the reader skips the line without a word
    error,   // the reader reports the line as an error and goes on without it
    command, // a shell runs the line as a command; the key is not set afterwards
    printed, // the key gets what a command prints, which no model can know
};

// What one reader makes of one assignment (or of one line it skips).
struct ReadEntry
{
    qsizetype start = 0; // offset in the text of the line the entry begins on
    qsizetype end = 0;   // offset just past the last character it took, before a line break
    QString key;         // may be empty for an ignored line
    ReadOutcome outcome = ReadOutcome::value;
    QString value;      // only for ReadOutcome::value
    ReadingRules rules; // why the value is not the plain text, when it is not

    friend bool operator==(const ReadEntry&, const ReadEntry&) = default;
};

// The environment a reader sees for expansions: names and values, nothing else.
using Environment = QHash<QString, QString>;

struct Reading
{
    QList<ReadEntry> entries; // in text order
    bool failed = false;      // the program stops with an error: nothing of the text is loaded
    // The model cannot follow the program past the error entry, which is where it runs what is
    // not modelled: whether the program stops there is not known.
    bool unfollowed = false;

    // The variables a program ends up with: the value entries, a later one replacing an earlier
    // one. Empty when the reading failed.
    QHash<QString, QString> values() const;
    // The keys whose last assignment took what a command printed: set, to a value unknown.
    QSet<QString> printedKeys() const;
};

} // namespace DotEnv

Q_DECLARE_OPERATORS_FOR_FLAGS(DotEnv::ReadingRules)
