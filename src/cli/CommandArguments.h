#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The words typed after a command's name, split into the options it knows and the rest in
// order. Every word that starts with "-" is taken for an option until a "--", after which a
// profile may be called "--yes" too. An option's value follows it as the next word or after
// "=" in the same word: "--from staging" or "--from=staging".
class CommandArguments
{
public:
    struct Options
    {
        QSet<QString> flags;      // options that stand alone, such as "--yes"
        QSet<QString> withValues; // options followed by one word, such as "--from"
    };

    CommandArguments(const QStringList& words, const Options& options);

    // What the words break, as a line to print; none when they are fine.
    const std::optional<QString>& error() const { return m_error; }
    // What the words break, as a line to print: an option, or a number of names outside least
    // to most, which `countWhy` explains; none when they are fine.
    std::optional<QString> misuse(qsizetype least, qsizetype most, const QString& countWhy) const;
    const QStringList& positional() const { return m_positional; }
    bool has(const QString& option) const { return m_given.contains(option); }
    std::optional<QString> value(const QString& option) const;

private:
    void takeJoinedValue(const QString& option, const QString& value, const Options& options);

    QStringList m_positional;
    QHash<QString, QString> m_given;
    std::optional<QString> m_error;
};
