/*
 * Asks once on a freshly opened terminal and reduces the reply to a bool.
 */
#include "TerminalQuestion.h"

#include "TerminalConversation.h"

using namespace Qt::StringLiterals;

std::optional<bool> askOnTerminal(const QString& question)
{
    TerminalConversation terminal;
    if (!terminal.open()) {
        return std::nullopt;
    }
    const std::optional<QString> answer = terminal.ask(question + u" [y/N] "_s, true);
    // A missing answer becomes empty text and so false; none means only that opening failed.
    const QString word = answer.value_or(QString()).trimmed().toLower();
    return word == u"y"_s || word == u"yes"_s;
}
