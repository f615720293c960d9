/*
 * Sorts a command's words in one pass from left to right into positional words and given options,
 * and stops at the first error. A value joined with "=" is handed to takeJoinedValue, which
 * records it or sets the error that ends the loop. Callers ask misuse() before they rely on the
 * other results, since a stopped pass leaves the later words unread.
 */
#include "CommandArguments.h"

#include "ControlEscapes.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

CommandArguments::CommandArguments(const QStringList& words, const Options& options)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size() && !m_error; ++i) {
        const QString& word = words[i];
        // A lone "-" counts as a positional word, not as an option.
        if (optionsEnded || !word.startsWith(u'-') || word == u"-"_s) {
            m_positional.append(word);
        } else if (word == u"--"_s) {
            // The "--" itself is not stored; after "run -- --yes" the positional words are "run"
            // and "--yes".
            optionsEnded = true;
        } else if (const qsizetype equals = word.indexOf(u'='); equals > 0) {
            // The split is at the first "=": "--from=a=b" gives "--from" the value "a=b".
            takeJoinedValue(word.first(equals), word.sliced(equals + 1), options);
        } else if (options.flags.contains(word)) {
            m_given.insert(word, QString());
        } else if (options.withValues.contains(word)) {
            if (i + 1 == words.size()) {
                m_error = QCoreApplication::translate("CommandArguments", "%1 needs a value")
                              .arg(escapeControls(word));
            } else {
                // The next word is taken whatever it looks like, so "--from --yes" gives "--from"
                // the value "--yes". A repeated option keeps its last value.
                m_given.insert(word, words[++i]);
            }
        } else {
            m_error = QCoreApplication::translate("CommandArguments", "unknown option %1")
                          .arg(escapeControls(word));
        }
    }
}

// "--format=json" is "--format json" as one word, as getopt_long reads it; the value may be
// empty or hold "=" itself.
void CommandArguments::takeJoinedValue(const QString& option, const QString& value,
                                       const Options& options)
{
    if (options.withValues.contains(option)) {
        m_given.insert(option, value);
    } else if (options.flags.contains(option)) {
        m_error = QCoreApplication::translate("CommandArguments", "%1 takes no value")
                      .arg(escapeControls(option));
    } else {
        m_error = QCoreApplication::translate("CommandArguments", "unknown option %1")
                      .arg(escapeControls(option));
    }
}

std::optional<QString> CommandArguments::value(const QString& option) const
{
    // A flag is stored with a null string, so it comes back as a present but empty value; none
    // means the option was not given.
    const auto found = m_given.constFind(option);
    if (found == m_given.cend()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<QString> CommandArguments::misuse(qsizetype least, qsizetype most,
                                                const QString& countWhy) const
{
    // The option error goes first, because the positional words may be incomplete after it.
    if (m_error) {
        return m_error;
    }
    if (m_positional.size() < least || m_positional.size() > most) {
        return countWhy;
    }
    return std::nullopt;
}
