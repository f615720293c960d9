#pragma once

#include "ShellLexer.h"
#include "ShellRules.h"
#include "ShellWord.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace DotEnv::ShellModel {

class ShellWordParser
{
public:
    ShellWordParser(ShellLexer& lexer, std::vector<Word>& pool) : m_lexer(lexer), m_pool(pool) {}

    Failure failure() const { return m_failure; }

    // A word of the command, from the lexer's position to the next blank, line break, operator
    // or the end; -1 after a failure.
    int readTopWord();

private:
    static bool isBlank(int c) { return among(wordBlanks, c); }
    static bool isOperator(int c) { return among(operatorCharacters, c); }

    int newWord();

    Word& word(int index) { return m_pool[std::size_t(index)]; }

    void append(int index, QChar c, bool quoted);
    bool fail(Failure failure);

    // One character outside quotes (inside "${…}" when nested): quotes, escapes, expansions.
    bool readCharacter(int index, int c, bool nested);

    // An empty pair of quotes still makes a (quoted, empty) field.
    void noteQuote(int index);
    bool readSingleQuoted(int index);
    bool readDoubleQuoted(int index, bool nested);
    bool readDoubleQuotedEscape(int index, bool nested);
    bool readEscape(int index);

    // After "$": a parameter, or a literal "$" when no name follows.
    bool readDollar(int index, bool inDoubleQuotes);
    void readNameRest(QString& name);
    void readDigitsRest(QString& name);

    // "${": the name, then the operator, then the word up to the closing brace, as the shell's
    // parser takes them apart (a form it cannot use still parses, and fails when expanded).
    bool readBraced(int index, bool inDoubleQuotes);
    bool readBracedAt(int index, bool inDoubleQuotes);

    // Reads the name and the operator of "${…"; false for a form that is a bad substitution.
    bool readBracedName(Part& part);

    // The operator after the name in "${NAME…", c its first character, already taken.
    bool readOperator(Part& part, int c);
    void readTrim(Part& part, int c);

    // The word of "${NAME-word}" outside double quotes: blanks and line breaks are text in it,
    // quotes work as outside, a double-quoted stretch hides "}".
    bool readInnerUnquoted(int index);

    // The word of "${NAME-word}" inside double quotes: a double quote toggles a stretch in which
    // "}" does not close; single quotes are text.
    bool readInnerDoubleQuoted(int index);

    // A command substitution runs in a subshell whose commands PATH cannot find: its output is
    // empty. One that could reach a builtin, which might print, is not modelled.
    bool readBackquoted(int index);

    // "$(" up to the ")" that closes it, as the shell's parser finds it: quotes and backslashes
    // hide parentheses, nested ones pair up. Left open, it is a syntax error.
    bool readCommandSubstitution(int index);

    // What a backslash or an opening quote inside "$(…)" hides from the search for its ")".
    bool readHidden(int opening, QString& command);
    void noteCommandOutput(int index, const QString& command);

    // Plain words on each line, the first of them no builtin: every line is "not found".
    static bool printsNothing(const QString& commands);
    static QStringView firstWord(QStringView line);

    ShellLexer& m_lexer;
    std::vector<Word>& m_pool;
    Failure m_failure = Failure::none;
    int m_depth = 0;
    bool m_printed = false; // the top word being read holds what a command printed
};

} // namespace DotEnv::ShellModel
