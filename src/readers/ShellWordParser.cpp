/*
 * Turns the characters of one shell word into a Word in the pool: a run of parts, each literal
 * text or a parameter still to be expanded. readTopWord() drives the work and readCharacter()
 * picks the reader for quotes, escapes and expansions; a braced expansion reads the word inside it
 * with the same helpers, so they recurse. A reader that cannot go on records the reason through
 * fail(), and its callers return at once. Nothing is expanded or run here: a command substitution
 * leaves only flags behind.
 */
#include "ShellWordParser.h"

#include <QList>
#include <algorithm>

namespace DotEnv::ShellModel {

// Returns the word's index, or -1 after a failure, whose reason is then in m_failure. If a
// delimiter comes first, the result is a word without parts and with begin equal to end.
int ShellWordParser::readTopWord()
{
    const int index = newWord();
    // Cleared for each top word and copied into it at the end, so a substitution nested inside
    // "${…}" marks the outer word too.
    m_printed = false;
    m_pool[std::size_t(index)].begin = m_lexer.position();
    for (;;) {
        const qsizetype before = m_lexer.position();
        const int c = m_lexer.take();
        // 2.3 Token Recognition: an unquoted blank, line break or operator character delimits the
        // word.
        if (c == endOfText || c == '\n' || isBlank(c) || isOperator(c)) {
            // The delimiter stays unread for the caller, which has to see the line break or
            // operator itself.
            m_lexer.rewind(before);
            break;
        }
        if (!readCharacter(index, c, false)) {
            return -1;
        }
    }
    m_pool[std::size_t(index)].end = m_lexer.position();
    m_pool[std::size_t(index)].printed = m_printed;
    return index;
}

// Hands out an index because that stays good when the pool grows, while a reference to a Word may
// not.
int ShellWordParser::newWord()
{
    m_pool.push_back({});
    return int(m_pool.size()) - 1;
}

// Extends the last part only if it is literal text quoted the same way, so ab'c'd becomes three
// parts: "ab", quoted "c", "d". The shell needs that border, as quoted and unquoted text expand
// differently.
void ShellWordParser::append(int index, QChar c, bool quoted)
{
    std::vector<Part>& parts = word(index).parts;
    if (parts.empty() || parts.back().parameter || parts.back().quoted != quoted) {
        parts.push_back({QString(), quoted});
    }
    parts.back().text += c;
}

// Keeps the first reason and returns false, so that a reader can fail and return in one statement.
bool ShellWordParser::fail(Failure failure)
{
    if (m_failure == Failure::none) {
        m_failure = failure;
    }
    return false;
}

// nested is true inside "${…}"; it matters only to double quotes, where "\}" then stands for "}".
bool ShellWordParser::readCharacter(int index, int c, bool nested)
{
    switch (c) {
    // 2.2.2 Single-Quotes
    case '\'':
        return readSingleQuoted(index);
    // 2.2.3 Double-Quotes
    case '"':
        return readDoubleQuoted(index, nested);
    // 2.2.1 Escape Character (Backslash)
    case '\\':
        return readEscape(index);
    // 2.6 Word Expansions: parameter expansion or command substitution
    case '$':
        return readDollar(index, false);
    // 2.6.3 Command Substitution, the backquoted form
    case '`':
        return readBackquoted(index);
    default:
        append(index, QChar(char16_t(c)), false);
        return true;
    }
}

// Adds an empty quoted part when none is open, so that '' or "" still leaves a trace in the word.
// Adjacent quotes share a part: 'a''b' gives one part "ab" but two quote pairs.
void ShellWordParser::noteQuote(int index)
{
    ++word(index).quotePairs;
    std::vector<Part>& parts = word(index).parts;
    if (parts.empty() || parts.back().parameter || !parts.back().quoted) {
        parts.push_back({QString(), true});
    }
}

bool ShellWordParser::readSingleQuoted(int index)
{
    noteQuote(index);
    for (;;) {
        const int c = m_lexer.take();
        // 2.2.2 Single-Quotes: nothing ends the quote but another one; left open, a syntax error.
        if (c == endOfText) {
            return fail(Failure::syntax);
        }
        if (c == '\'') {
            return true;
        }
        append(index, QChar(char16_t(c)), true);
    }
}

bool ShellWordParser::readDoubleQuoted(int index, bool nested)
{
    noteQuote(index);
    for (;;) {
        const int c = m_lexer.take();
        switch (c) {
        case endOfText:
            return fail(Failure::syntax);
        case '"':
            return true;
        // 2.2.3 Double-Quotes: the backslash keeps its meaning only before a few characters.
        case '\\':
            if (!readDoubleQuotedEscape(index, nested)) {
                return false;
            }
            break;
        // 2.2.3 Double-Quotes: "$" keeps its meaning, expansions happen inside.
        case '$':
            if (!readDollar(index, true)) {
                return false;
            }
            break;
        // 2.2.3 Double-Quotes: the backquote keeps its meaning.
        case '`':
            if (!readBackquoted(index)) {
                return false;
            }
            break;
        default:
            append(index, QChar(char16_t(c)), true);
        }
    }
}

// Called with the backslash already taken. "\$" yields "$", while "\n" written as two characters
// keeps both, since "n" is not escapable here.
bool ShellWordParser::readDoubleQuotedEscape(int index, bool nested)
{
    const int c = m_lexer.take();
    if (c == endOfText) {
        return fail(Failure::syntax);
    }
    // 2.2.3 Double-Quotes: a backslash-newline is removed, a line continuation.
    if (c == '\n') {
        word(index).escape = true;
        return true;
    }
    const bool escapes = among(escapedInDoubleQuotes, c) || (nested && c == '}');
    if (escapes) {
        word(index).escape = true;
    } else {
        append(index, u'\\', true);
    }
    append(index, QChar(char16_t(c)), true);
    return true;
}

bool ShellWordParser::readEscape(int index)
{
    const int c = m_lexer.take();
    // 2.2.1 Escape Character (Backslash): with nothing after it, the backslash stays.
    if (c == endOfText) {
        append(index, u'\\', false);
        return true;
    }
    word(index).escape = true;
    // 2.2.1 Escape Character (Backslash): the character after it is quoted, but a newline is
    // removed with it, a line continuation.
    if (c != '\n') {
        append(index, QChar(char16_t(c)), true);
    }
    return true;
}

// Called with the "$" already taken.
bool ShellWordParser::readDollar(int index, bool inDoubleQuotes)
{
    const qsizetype before = m_lexer.position();
    const int c = m_lexer.takeJoined();
    // 2.6.4 Arithmetic Expansion starts with "$((" and is not modelled; 2.6.3 Command Substitution.
    if (c == '(') {
        return m_lexer.peek() == '(' ? fail(Failure::notModelled) : readCommandSubstitution(index);
    }
    // 2.6.2 Parameter Expansion, the braced form
    if (c == '{') {
        return readBraced(index, inDoubleQuotes);
    }
    Part part;
    part.parameter = true;
    part.quoted = inDoubleQuotes;
    // 2.5 Parameters and Variables: the longest name that follows
    if (isNameStart(c)) {
        part.text += QChar(char16_t(c));
        // The unbraced form takes a whole name but only one digit: $10 is parameter 1 followed by
        // the literal text "0".
        readNameRest(part.text);
    } else if (isSpecialParameter(c)) {
        // 2.5.2 Special Parameters, and a single-digit 2.5.1 Positional Parameter
        part.text += QChar(char16_t(c));
    } else {
        // The "$" is literal here, also at the end of the text. Going back lets the caller read
        // what follows by its own rules, so that a quote after "$" still opens a quote.
        m_lexer.rewind(before);
        append(index, u'$', inDoubleQuotes);
        return true;
    }
    word(index).expansion = true;
    word(index).parts.push_back(part);
    return true;
}

void ShellWordParser::readNameRest(QString& name)
{
    for (;;) {
        const qsizetype before = m_lexer.position();
        const int c = m_lexer.takeJoined();
        if (!isNameCharacter(c)) {
            // Goes back to before any line continuation that was skipped on the way to the
            // character that ends the name.
            m_lexer.rewind(before);
            return;
        }
        name += QChar(char16_t(c));
    }
}

void ShellWordParser::readDigitsRest(QString& name)
{
    for (;;) {
        const qsizetype before = m_lexer.position();
        const int c = m_lexer.takeJoined();
        if (!isDigit(c)) {
            m_lexer.rewind(before);
            return;
        }
        name += QChar(char16_t(c));
    }
}

// Counts the "${" that are open around this one; a level beyond maximumNesting fails instead of
// recursing further.
bool ShellWordParser::readBraced(int index, bool inDoubleQuotes)
{
    if (++m_depth > maximumNesting) {
        return fail(Failure::notModelled);
    }
    const bool read = readBracedAt(index, inDoubleQuotes);
    --m_depth;
    return read;
}

bool ShellWordParser::readBracedAt(int index, bool inDoubleQuotes)
{
    Part part;
    part.parameter = true;
    part.quoted = inDoubleQuotes;
    // A bad form is no failure yet. Its text is still read up to the closing brace, so that the
    // parser keeps its place, and the error waits until the part is expanded.
    if (!readBracedName(part)) {
        part.op = Operator::bad;
    }
    word(index).expansion = true;
    // For a plain ${NAME} the closing brace is already taken, so there is no inner word to read.
    if (part.op == Operator::none && !part.colon) {
        word(index).parts.push_back(part);
        return true;
    }
    // The inner word enters the pool while the outer one is unfinished; part is a local until then
    // and is added only once the brace is closed.
    part.word = newWord();
    const bool closed =
        inDoubleQuotes ? readInnerDoubleQuoted(part.word) : readInnerUnquoted(part.word);
    if (!closed) {
        return false;
    }
    word(index).parts.push_back(part);
    return true;
}

// Reads the name and the operator after it, leaving the lexer where the inner word begins. c is
// always one character ahead, and beforeC is the position to go back to when c must be read again.
// False means a bad form.
bool ShellWordParser::readBracedName(Part& part)
{
    bool length = false;
    qsizetype beforeC = m_lexer.position();
    int c = m_lexer.takeJoined();
    for (;;) {
        if (isNameStart(c) || isDigit(c)) {
            // Here a number takes all its digits, so ${10} is parameter 10, unlike $10.
            const bool name = isNameStart(c);
            part.text += QChar(char16_t(c));
            beforeC = m_lexer.position();
            c = m_lexer.takeJoined();
            while (name ? isNameCharacter(c) : isDigit(c)) {
                part.text += QChar(char16_t(c));
                beforeC = m_lexer.position();
                c = m_lexer.takeJoined();
            }
            break;
        }
        if (c == '}' || c == endOfText) {
            // Puts the brace back, so that for "${}" the inner word ends at once.
            m_lexer.rewind(beforeC);
            return false;
        }
        int special = c;
        qsizetype beforeSpecial = beforeC;
        beforeC = m_lexer.position();
        // "#" is either the length operator or the parameter "#" itself, and only the characters
        // after it tell which.
        c = m_lexer.takeJoined();
        // 2.6.2 Parameter Expansion: ${#parameter}, String Length
        if (!length && special == '#') {
            length = true;
            if (isNameCharacter(c)) {
                continue;
            }
            special = c;
            beforeSpecial = beforeC;
            beforeC = m_lexer.position();
            c = m_lexer.takeJoined();
            // A special parameter followed directly by "}" is measured: ${#?} is the length of
            // "$?". In ${#} and ${#-w} the "#" is the parameter, so the lookahead is undone and
            // "}" or "-" becomes the operator character again.
            if (special == '}' || c != '}') {
                m_lexer.rewind(beforeC);
                length = false;
                c = special;
                beforeC = beforeSpecial;
                special = '#';
            }
        }
        if (!isSpecialParameter(special)) {
            m_lexer.rewind(beforeC);
            return false;
        }
        part.text += QChar(char16_t(special));
        break;
    }
    if (length) {
        // The brace goes back to be taken by the inner word, which stays empty for a well-formed
        // length. With anything else after the name, the form is bad.
        m_lexer.rewind(beforeC);
        part.op = Operator::length;
        return c == '}';
    }
    return readOperator(part, c);
}

// c is the character after the name, already taken. A false result makes the form bad, as in
// ${NAME:#w}.
bool ShellWordParser::readOperator(Part& part, int c)
{
    // 2.6.2 Parameter Expansion: with the colon, a parameter that is null counts as unset too.
    if (c == ':') {
        part.colon = true;
        c = m_lexer.takeJoined();
    }
    switch (c) {
    case '}':
        part.op = Operator::none;
        return true;
    // 2.6.2 Parameter Expansion: Use Default Values
    case '-':
        part.op = Operator::useDefault;
        return true;
    // 2.6.2 Parameter Expansion: Assign Default Values
    case '=':
        part.op = Operator::assignDefault;
        return true;
    // 2.6.2 Parameter Expansion: Use Alternative Value
    case '+':
        part.op = Operator::useAlternative;
        return true;
    // 2.6.2 Parameter Expansion: Indicate Error if Null or Unset
    case '?':
        part.op = Operator::failIfUnset;
        return true;
    // 2.6.2 Parameter Expansion: Remove Smallest or Largest Prefix or Suffix Pattern; these take no
    // colon.
    case '#':
    case '%':
        if (part.colon) {
            return false;
        }
        readTrim(part, c);
        return true;
    default:
        return false;
    }
}

void ShellWordParser::readTrim(Part& part, int c)
{
    const qsizetype afterFirst = m_lexer.position();
    const bool twice = m_lexer.takeJoined() == c;
    if (!twice) {
        // The second character belongs to the pattern: ${NAME#%w} trims the prefix "%w".
        m_lexer.rewind(afterFirst);
    }
    if (c == '#') {
        part.op = twice ? Operator::trimLargestPrefix : Operator::trimSmallestPrefix;
    } else {
        part.op = twice ? Operator::trimLargestSuffix : Operator::trimSmallestSuffix;
    }
}

// Blanks, line breaks and operator characters are plain text here; only a bare "}" ends the word.
// A quoted or escaped one, or that of a nested "${…}", is consumed by its own reader. end lies
// after the brace.
bool ShellWordParser::readInnerUnquoted(int index)
{
    word(index).begin = m_lexer.position();
    for (;;) {
        const int c = m_lexer.take();
        if (c == endOfText) {
            return fail(Failure::syntax);
        }
        if (c == '}') {
            word(index).end = m_lexer.position();
            return true;
        }
        if (!readCharacter(index, c, true)) {
            return false;
        }
    }
}

// Inside outer double quotes a single quote is ordinary text, and a double quote only switches
// whether "}" is literal: in "${X:-"}"}" the first brace is text and the second closes. All
// literal text counts as quoted.
bool ShellWordParser::readInnerDoubleQuoted(int index)
{
    word(index).begin = m_lexer.position();
    bool innerQuote = false;
    for (;;) {
        const int c = m_lexer.take();
        switch (c) {
        case endOfText:
            return fail(Failure::syntax);
        case '}':
            if (!innerQuote) {
                word(index).end = m_lexer.position();
                return true;
            }
            append(index, u'}', true);
            break;
        case '"':
            innerQuote = !innerQuote;
            // Counts a pair when it opens, not again when it closes.
            word(index).quotePairs += innerQuote ? 1 : 0;
            break;
        case '\\':
            if (!readDoubleQuotedEscape(index, true)) {
                return false;
            }
            break;
        case '$':
            if (!readDollar(index, true)) {
                return false;
            }
            break;
        case '`':
            if (!readBackquoted(index)) {
                return false;
            }
            break;
        default:
            append(index, QChar(char16_t(c)), true);
        }
    }
}

bool ShellWordParser::readBackquoted(int index)
{
    QString command;
    for (;;) {
        int c = m_lexer.take();
        if (c == endOfText) {
            return fail(Failure::syntax);
        }
        if (c == '`') {
            break;
        }
        // 2.6.3 Command Substitution: inside backquotes a backslash quotes the character after it.
        if (c == '\\') {
            c = m_lexer.take();
            if (c == endOfText) {
                return fail(Failure::syntax);
            }
        }
        // An escaped backquote does not end the command but lands in its text, where
        // printsNothing() finds it and gives up on the command.
        command += QChar(char16_t(c));
    }
    noteCommandOutput(index, command);
    return true;
}

bool ShellWordParser::readCommandSubstitution(int index)
{
    QString command;
    // The opening parenthesis was taken by readDollar(). For "$(a (b) c)" the depth goes 1, 2, 1,
    // 0, and the command is "a (b) c".
    int depth = 1;
    for (;;) {
        const int c = m_lexer.take();
        if (c == endOfText) {
            return fail(Failure::syntax);
        }
        // 2.6.3 Command Substitution: the "$(" form ends at the ")" that pairs with it.
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            break;
        }
        command += QChar(char16_t(c));
        // 2.2 Quoting hides a parenthesis from that search.
        if (c == '\\' || c == '\'' || c == '"') {
            if (!readHidden(c, command)) {
                return false;
            }
        }
    }
    noteCommandOutput(index, command);
    return true;
}

// Copies what a backslash or quote covers into the command; the opening character is already
// there. After a backslash that is one character, after a quote everything through the closing
// one.
bool ShellWordParser::readHidden(int opening, QString& command)
{
    for (;;) {
        const int c = m_lexer.take();
        if (c == endOfText) {
            return fail(Failure::syntax);
        }
        command += QChar(char16_t(c));
        if (opening == '\\' || c == opening) {
            return true;
        }
        // Takes the escaped character along, so that \" does not close the quote. In single quotes
        // a backslash has no such effect.
        if (opening == '"' && c == '\\') {
            const int escaped = m_lexer.take();
            if (escaped == endOfText) {
                return fail(Failure::syntax);
            }
            command += QChar(char16_t(escaped));
        }
    }
}

// No part is added and the command's text is dropped; the word only learns that it holds an
// expansion, and m_printed that the output is unknown.
void ShellWordParser::noteCommandOutput(int index, const QString& command)
{
    word(index).expansion = true;
    if (!printsNothing(command)) {
        m_printed = true;
    }
}

// True only for plain words whose lines each start with no builtin or reserved word: "date"
// passes, since commands are not found, while "echo hi" does not. Quotes, expansions, comments and
// operators are not analysed, so they count as printing.
bool ShellWordParser::printsNothing(const QString& commands)
{
    const bool plain = std::none_of(commands.begin(), commands.end(), [](QChar c) {
        return operatorCharacters.contains(c) || c == u'`' || c == u'$' || c == u'\\' ||
               c == u'"' || c == u'\'' || c == u'#';
    });
    if (!plain) {
        return false;
    }
    for (const QStringView line : QStringView(commands).split(u'\n')) {
        // 2.9.1 Simple Commands: a built-in is found before PATH is searched, and may print.
        if (isBuiltinOrReserved(firstWord(line))) {
            return false;
        }
    }
    return true;
}

// Gives an empty view for a blank line, which matches no builtin. The result points into the
// caller's text, which must outlive it.
QStringView ShellWordParser::firstWord(QStringView line)
{
    while (!line.isEmpty() && among(wordBlanks, line.front().unicode())) {
        line = line.sliced(1);
    }
    qsizetype length = 0;
    while (length < line.size() && !among(wordBlanks, line[length].unicode())) {
        ++length;
    }
    return line.first(length);
}

} // namespace DotEnv::ShellModel
