#pragma once

#include <QStringView>

namespace DotEnv::ShellModel {

// Reads the text as the shell's lexer does, one character at a time; NUL characters are dropped
// on reading, as the shell drops them.
class ShellLexer
{
public:
    explicit ShellLexer(QStringView text) : m_text(text) {}

    qsizetype position() const { return m_position; }
    void rewind(qsizetype position) { m_position = position; }

    int peek();
    int take();

    // As take(), with every backslash-newline pair before the character skipped: 2.2.1 Escape
    // Character (Backslash) makes such a pair a line continuation, even inside a name.
    int takeJoined();

private:
    void skipNul();

    QStringView m_text;
    qsizetype m_position = 0;
};

} // namespace DotEnv::ShellModel
