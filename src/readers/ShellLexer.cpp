/*
 * Walks a cursor over the text: peek() moves it past NULs, and take() and takeJoined() read
 * through peek().
 */
#include "ShellLexer.h"

#include "ShellRules.h"

namespace DotEnv::ShellModel {

int ShellLexer::peek()
{
    skipNul();
    return m_position < m_text.size() ? m_text[m_position].unicode() : endOfText;
}

int ShellLexer::take()
{
    const int c = peek();
    if (c != endOfText) {
        ++m_position;
    }
    return c;
}

int ShellLexer::takeJoined()
{
    for (;;) {
        const qsizetype before = m_position;
        if (take() == '\\' && peek() == '\n') {
            take();
            continue;
        }
        // The pair test consumes a character, so "\a" must go back to the backslash.
        m_position = before;
        return take();
    }
}

void ShellLexer::skipNul()
{
    while (m_position < m_text.size() && m_text[m_position].unicode() == 0) {
        ++m_position;
    }
}

} // namespace DotEnv::ShellModel
