#include "ShellModel.h"

#include "Assignment.h"
#include "TextRules.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

namespace DotEnv::ShellModel {

namespace {

// The rules of a POSIX shell (Debian's dash) reading `set -a; . ./.env`, as far as .env lines
// use them. Everything the table does not name is ordinary text: CR, no-break space, "{", "=".
//
// Words and lines
constexpr QStringView wordBlanks = u" \t";  // separate words; nothing else does
constexpr char16_t commandSeparator = u';'; // ends a command as a line break does
// End a word; but ";" and a lone "&", they begin what is not modelled: lists, pipes,
// redirections, subshells.
constexpr QStringView operatorCharacters = u";&|<>()";
// Runs the command before it in a subshell of its own: what it assigns is not kept, "$!" is a
// process id, the status is 0, and the shell goes on with what follows.
constexpr char16_t backgroundOperator = u'&';
constexpr char16_t commentStart = u'#'; // only where a word would begin
// Quotes: '…' takes everything literally, also line breaks; "…" too, except that a backslash
// escapes only these (and vanishes with a following line break); outside quotes a backslash
// escapes any character, and a backslash with its line break vanishes. A quote left open at the
// end of the text is a syntax error: the shell exits and nothing is loaded.
constexpr QStringView escapedInDoubleQuotes = u"$`\"\\";
// Assignments: NAME=word before the command word; NAME is [A-Za-z_][A-Za-z0-9_]*, unquoted. The
// value is neither split into fields nor matched against files. `set -a` exports every variable
// assigned. Assignments before a command that is not a special builtin are the command's own.
// Expansion: $NAME, ${NAME}, ${NAME-w} ${NAME:-w} ${NAME=w} ${NAME:=w} ${NAME+w} ${NAME:+w}
// ${NAME?w} ${NAME:?w} (an error: the shell exits), ${#NAME} (length in bytes),
// ${NAME#w} ${NAME##w} ${NAME%w} ${NAME%%w} with literal patterns. "~" at the start of a value or
// after ":" in it is $HOME. The special parameters the sourcing shell shows:
struct SpecialParameter
{
    char16_t name;
    const char16_t* value; // nullptr: unset
};
constexpr SpecialParameter specialParameters[] = {
    {u'#', u"0"},  {u'-', u"a"}, {u'0', u"sh"},   {u'!', u""},
    {u'@', u""},   {u'*', u""},  {u'1', nullptr}, // and every other positional parameter
    {u'$', u"$$"}, // the process id, which no model can know: kept as written
};
constexpr QStringView specialParameterNames = u"!#$*-?@0123456789";
constexpr const char16_t* shellVariables[][2] = {{u"IFS", u" \t\n"}, {u"OPTIND", u"1"}};
// Commands: PATH leads nowhere, so any word that is not a builtin is "not found" (status 127)
// and its assignments vanish with it. Builtins that a random line could hit:
constexpr QStringView declarationBuiltins[] = {u"export", u"readonly"}; // assign their arguments
constexpr QStringView keepingBuiltins[] = {u":"}; // special: keep the assignments before them
constexpr QStringView trueBuiltin = u"true";      // status 0; the assignments before it vanish
constexpr QStringView falseBuiltin = u"false";    // status 1; the same
// A command substitution, `…` or "$(…)", whose command is plain words that are no builtin prints
// nothing. Any other prints what no model knows: a value made with it is set, to a value unknown,
// and so is one made with such a value, "$?" after it or "$!" after "&".
// Not modelled, read as a failure of the whole text: the operators above, "$((", reserved words
// at the start of a command (but "!"), other builtins, patterns with "*", "?" or "[" in trims, a
// command word or a field made with a value unknown. "~user" stays as written.
constexpr QStringView reservedWords[] = {u"{",    u"}",    u"case", u"do",    u"done",
                                         u"elif", u"else", u"esac", u"fi",    u"for",
                                         u"if",   u"in",   u"then", u"until", u"while"};
constexpr QStringView otherBuiltins[] = {
    u".",       u"[",        u"alias", u"bg",      u"break", u"cd",     u"chdir",
    u"command", u"continue", u"echo",  u"eval",    u"exec",  u"exit",   u"fg",
    u"getopts", u"hash",     u"jobs",  u"kill",    u"local", u"printf", u"pwd",
    u"read",    u"return",   u"set",   u"shift",   u"test",  u"times",  u"trap",
    u"type",    u"ulimit",   u"umask", u"unalias", u"unset", u"wait"};

constexpr int endOfText = -1;

// Whether c is one of the few characters of a rule; by hand, as this runs for every character.
bool among(QStringView characters, int c)
{
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (characters[i].unicode() == c) {
            return true;
        }
    }
    return false;
}

// Deeper nesting of "${" is not followed, so that no text can exhaust the stack.
constexpr int maximumNesting = 100;

template <typename List> bool listed(const List& list, QStringView word)
{
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

bool isBuiltinOrReserved(QStringView word)
{
    return listed(reservedWords, word) || listed(otherBuiltins, word) ||
           listed(declarationBuiltins, word) || listed(keepingBuiltins, word) ||
           word == trueBuiltin || word == falseBuiltin || word == u"!";
}

bool isNameStart(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameCharacter(int c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool isName(QStringView text)
{
    return !text.isEmpty() && isNameStart(text[0].unicode()) &&
           std::all_of(text.begin(), text.end(),
                       [](QChar c) { return isNameCharacter(c.unicode()); });
}

bool isSpecialParameter(int c)
{
    return among(specialParameterNames, c);
}

enum class Failure
{
    none,
    syntax,      // a quote or "${" left open, a reserved word out of place
    expansion,   // ${NAME?}, a bad substitution, an assignment to a readonly name
    keyForm,     // export or readonly of a word that is not a name
    notModelled, // a construct this model does not follow
};

enum class Operator
{
    none, // $NAME, ${NAME}
    useDefault,
    assignDefault,
    useAlternative,
    failIfUnset,
    length,
    trimSmallestPrefix,
    trimLargestPrefix,
    trimSmallestSuffix,
    trimLargestSuffix,
    bad, // a form the shell reports as a bad substitution when it expands it
};

struct Part
{
    QString text; // literal text, or the parameter's name
    bool quoted = false;
    bool parameter = false;
    Operator op = Operator::none;
    bool colon = false;
    int word = -1; // the word inside ${…}, an index into the word pool
};

struct Word
{
    std::vector<Part> parts;
    qsizetype begin = 0;
    qsizetype end = 0;
    int quotePairs = 0;
    bool escape = false;
    bool expansion = false;
    bool notModelled = false;
    bool printed = false; // holds what a command substitution printed
};

struct Expanded
{
    QString text;
    std::vector<bool> splittable;
    bool quoted = false;
};

// Reads the text as the shell's lexer does, one character at a time; NUL characters are dropped
// on reading, as the shell drops them.
class Lexer
{
public:
    explicit Lexer(QStringView text) : m_text(text) {}

    qsizetype position() const { return m_position; }
    void rewind(qsizetype position) { m_position = position; }

    int peek()
    {
        skipNul();
        return m_position < m_text.size() ? m_text[m_position].unicode() : endOfText;
    }

    int take()
    {
        const int c = peek();
        if (c != endOfText) {
            ++m_position;
        }
        return c;
    }

    // As take(), with every backslash-newline pair before the character skipped.
    int takeJoined()
    {
        for (;;) {
            const qsizetype before = m_position;
            if (take() == '\\' && peek() == '\n') {
                take();
                continue;
            }
            m_position = before;
            return take();
        }
    }

private:
    void skipNul()
    {
        while (m_position < m_text.size() && m_text[m_position].unicode() == 0) {
            ++m_position;
        }
    }

    QStringView m_text;
    qsizetype m_position = 0;
};

class WordParser
{
public:
    WordParser(Lexer& lexer, std::vector<Word>& pool) : m_lexer(lexer), m_pool(pool) {}

    Failure failure() const { return m_failure; }

    // A word of the command, from the lexer's position to the next blank, line break, operator
    // or the end; -1 after a failure.
    int readTopWord()
    {
        const int index = newWord();
        m_printed = false;
        m_pool[std::size_t(index)].begin = m_lexer.position();
        for (;;) {
            const qsizetype before = m_lexer.position();
            const int c = m_lexer.take();
            if (c == endOfText || c == '\n' || isBlank(c) || isOperator(c)) {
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

private:
    static bool isBlank(int c) { return among(wordBlanks, c); }
    static bool isOperator(int c) { return among(operatorCharacters, c); }

    int newWord()
    {
        m_pool.push_back({});
        return int(m_pool.size()) - 1;
    }

    Word& word(int index) { return m_pool[std::size_t(index)]; }

    void append(int index, QChar c, bool quoted)
    {
        std::vector<Part>& parts = word(index).parts;
        if (parts.empty() || parts.back().parameter || parts.back().quoted != quoted) {
            parts.push_back({QString(), quoted});
        }
        parts.back().text += c;
    }

    bool fail(Failure failure)
    {
        if (m_failure == Failure::none) {
            m_failure = failure;
        }
        return false;
    }

    // One character outside quotes (inside "${…}" when nested): quotes, escapes, expansions.
    bool readCharacter(int index, int c, bool nested)
    {
        switch (c) {
        case '\'':
            return readSingleQuoted(index);
        case '"':
            return readDoubleQuoted(index, nested);
        case '\\':
            return readEscape(index);
        case '$':
            return readDollar(index, false);
        case '`':
            return readBackquoted(index);
        default:
            append(index, QChar(char16_t(c)), false);
            return true;
        }
    }

    // An empty pair of quotes still makes a (quoted, empty) field.
    void noteQuote(int index)
    {
        ++word(index).quotePairs;
        std::vector<Part>& parts = word(index).parts;
        if (parts.empty() || parts.back().parameter || !parts.back().quoted) {
            parts.push_back({QString(), true});
        }
    }

    bool readSingleQuoted(int index)
    {
        noteQuote(index);
        for (;;) {
            const int c = m_lexer.take();
            if (c == endOfText) {
                return fail(Failure::syntax);
            }
            if (c == '\'') {
                return true;
            }
            append(index, QChar(char16_t(c)), true);
        }
    }

    bool readDoubleQuoted(int index, bool nested)
    {
        noteQuote(index);
        for (;;) {
            const int c = m_lexer.take();
            switch (c) {
            case endOfText:
                return fail(Failure::syntax);
            case '"':
                return true;
            case '\\':
                if (!readDoubleQuotedEscape(index, nested)) {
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

    bool readDoubleQuotedEscape(int index, bool nested)
    {
        const int c = m_lexer.take();
        if (c == endOfText) {
            return fail(Failure::syntax);
        }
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

    bool readEscape(int index)
    {
        const int c = m_lexer.take();
        if (c == endOfText) {
            append(index, u'\\', false);
            return true;
        }
        word(index).escape = true;
        if (c != '\n') {
            append(index, QChar(char16_t(c)), true);
        }
        return true;
    }

    // After "$": a parameter, or a literal "$" when no name follows.
    bool readDollar(int index, bool inDoubleQuotes)
    {
        const qsizetype before = m_lexer.position();
        const int c = m_lexer.takeJoined();
        if (c == '(') {
            return m_lexer.peek() == '(' ? fail(Failure::notModelled)
                                         : readCommandSubstitution(index);
        }
        if (c == '{') {
            return readBraced(index, inDoubleQuotes);
        }
        Part part;
        part.parameter = true;
        part.quoted = inDoubleQuotes;
        if (isNameStart(c)) {
            part.text += QChar(char16_t(c));
            readNameRest(part.text);
        } else if (isSpecialParameter(c)) {
            part.text += QChar(char16_t(c));
        } else {
            m_lexer.rewind(before);
            append(index, u'$', inDoubleQuotes);
            return true;
        }
        word(index).expansion = true;
        word(index).parts.push_back(part);
        return true;
    }

    void readNameRest(QString& name)
    {
        for (;;) {
            const qsizetype before = m_lexer.position();
            const int c = m_lexer.takeJoined();
            if (!isNameCharacter(c)) {
                m_lexer.rewind(before);
                return;
            }
            name += QChar(char16_t(c));
        }
    }

    void readDigitsRest(QString& name)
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

    // "${": the name, then the operator, then the word up to the closing brace, as the shell's
    // parser takes them apart (a form it cannot use still parses, and fails when expanded).
    bool readBraced(int index, bool inDoubleQuotes)
    {
        if (++m_depth > maximumNesting) {
            return fail(Failure::notModelled);
        }
        const bool read = readBracedAt(index, inDoubleQuotes);
        --m_depth;
        return read;
    }

    bool readBracedAt(int index, bool inDoubleQuotes)
    {
        Part part;
        part.parameter = true;
        part.quoted = inDoubleQuotes;
        if (!readBracedName(part)) {
            part.op = Operator::bad;
        }
        word(index).expansion = true;
        if (part.op == Operator::none && !part.colon) {
            word(index).parts.push_back(part);
            return true;
        }
        part.word = newWord();
        const bool closed =
            inDoubleQuotes ? readInnerDoubleQuoted(part.word) : readInnerUnquoted(part.word);
        if (!closed) {
            return false;
        }
        word(index).parts.push_back(part);
        return true;
    }

    // Reads the name and the operator of "${…"; false for a form that is a bad substitution.
    bool readBracedName(Part& part)
    {
        bool length = false;
        qsizetype beforeC = m_lexer.position();
        int c = m_lexer.takeJoined();
        for (;;) {
            if (isNameStart(c) || isDigit(c)) {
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
                m_lexer.rewind(beforeC);
                return false;
            }
            int special = c;
            qsizetype beforeSpecial = beforeC;
            beforeC = m_lexer.position();
            c = m_lexer.takeJoined();
            if (!length && special == '#') {
                length = true;
                if (isNameCharacter(c)) {
                    continue;
                }
                special = c;
                beforeSpecial = beforeC;
                beforeC = m_lexer.position();
                c = m_lexer.takeJoined();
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
            m_lexer.rewind(beforeC);
            part.op = Operator::length;
            return c == '}';
        }
        return readOperator(part, c);
    }

    // The operator after the name in "${NAME…", c its first character, already taken.
    bool readOperator(Part& part, int c)
    {
        if (c == ':') {
            part.colon = true;
            c = m_lexer.takeJoined();
        }
        switch (c) {
        case '}':
            part.op = Operator::none;
            return true;
        case '-':
            part.op = Operator::useDefault;
            return true;
        case '=':
            part.op = Operator::assignDefault;
            return true;
        case '+':
            part.op = Operator::useAlternative;
            return true;
        case '?':
            part.op = Operator::failIfUnset;
            return true;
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

    void readTrim(Part& part, int c)
    {
        const qsizetype afterFirst = m_lexer.position();
        const bool twice = m_lexer.takeJoined() == c;
        if (!twice) {
            m_lexer.rewind(afterFirst);
        }
        if (c == '#') {
            part.op = twice ? Operator::trimLargestPrefix : Operator::trimSmallestPrefix;
        } else {
            part.op = twice ? Operator::trimLargestSuffix : Operator::trimSmallestSuffix;
        }
    }

    // The word of "${NAME-word}" outside double quotes: blanks and line breaks are text in it,
    // quotes work as outside, a double-quoted stretch hides "}".
    bool readInnerUnquoted(int index)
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

    // The word of "${NAME-word}" inside double quotes: a double quote toggles a stretch in which
    // "}" does not close; single quotes are text.
    bool readInnerDoubleQuoted(int index)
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

    // A command substitution runs in a subshell whose commands PATH cannot find: its output is
    // empty. One that could reach a builtin, which might print, is not modelled.
    bool readBackquoted(int index)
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
            if (c == '\\') {
                c = m_lexer.take();
                if (c == endOfText) {
                    return fail(Failure::syntax);
                }
            }
            command += QChar(char16_t(c));
        }
        noteCommandOutput(index, command);
        return true;
    }

    // "$(" up to the ")" that closes it, as the shell's parser finds it: quotes and backslashes
    // hide parentheses, nested ones pair up. Left open, it is a syntax error.
    bool readCommandSubstitution(int index)
    {
        QString command;
        int depth = 1;
        for (;;) {
            const int c = m_lexer.take();
            if (c == endOfText) {
                return fail(Failure::syntax);
            }
            if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                break;
            }
            command += QChar(char16_t(c));
            if (c == '\\' || c == '\'' || c == '"') {
                if (!readHidden(c, command)) {
                    return false;
                }
            }
        }
        noteCommandOutput(index, command);
        return true;
    }

    // What a backslash or an opening quote inside "$(…)" hides from the search for its ")".
    bool readHidden(int opening, QString& command)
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
            if (opening == '"' && c == '\\') {
                const int escaped = m_lexer.take();
                if (escaped == endOfText) {
                    return fail(Failure::syntax);
                }
                command += QChar(char16_t(escaped));
            }
        }
    }

    void noteCommandOutput(int index, const QString& command)
    {
        word(index).expansion = true;
        if (!printsNothing(command)) {
            m_printed = true;
        }
    }

    // Plain words on each line, the first of them no builtin: every line is "not found".
    static bool printsNothing(const QString& commands)
    {
        const bool plain = std::none_of(commands.begin(), commands.end(), [](QChar c) {
            return operatorCharacters.contains(c) || c == u'`' || c == u'$' || c == u'\\' ||
                   c == u'"' || c == u'\'' || c == u'#';
        });
        if (!plain) {
            return false;
        }
        for (const QStringView line : QStringView(commands).split(u'\n')) {
            if (isBuiltinOrReserved(firstWord(line))) {
                return false;
            }
        }
        return true;
    }

    static QStringView firstWord(QStringView line)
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

    Lexer& m_lexer;
    std::vector<Word>& m_pool;
    Failure m_failure = Failure::none;
    int m_depth = 0;
    bool m_printed = false; // the top word being read holds what a command printed
};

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

class Shell
{
public:
    Shell(QStringView text, const Environment& environment) : m_text(text), m_lexer(text)
    {
        for (const auto& variable : shellVariables) {
            m_variables.insert(QString::fromUtf16(variable[0]), QString::fromUtf16(variable[1]));
        }
        for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
            m_variables.insert(it.key(), it.value());
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n') {
                m_lineStarts.push_back(i + 1);
            }
        }
        m_reading.entries.reserve(qsizetype(m_lineStarts.size()));
    }

    Reading run()
    {
        while (m_failure == Failure::none) {
            m_pool.clear();
            const std::optional<Command> command = readCommand();
            if (!command) {
                break;
            }
            if (!command->words.empty()) {
                execute(*command);
            }
        }
        if (m_failure != Failure::none) {
            m_reading.failed = true;
            m_reading.unfollowed = m_failure == Failure::notModelled;
            m_reading.entries.append(failureEntry());
        }
        return std::move(m_reading);
    }

private:
    qsizetype lineStartOf(qsizetype offset) const
    {
        const auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
        return *(after - 1);
    }

    // The next command up to a line break or the end; none at the end of the text.
    std::optional<Command> readCommand()
    {
        Command command;
        command.begin = -1;
        WordParser parser(m_lexer, m_pool);
        for (;;) {
            const int c = m_lexer.peek();
            if (c == endOfText) {
                if (command.begin < 0) {
                    return std::nullopt;
                }
                return command;
            }
            if (c == ' ' || c == '\t') {
                m_lexer.take();
                continue;
            }
            if (c == '\n') {
                m_lexer.take();
                if (command.begin < 0) {
                    continue;
                }
                return command;
            }
            if (c == '\\' && joinsLines()) {
                continue;
            }
            if (c == commentStart) {
                skipComment();
                command.comment = command.begin >= 0;
                continue;
            }
            if (c == commandSeparator) {
                return endedBySeparator(command);
            }
            if (c == backgroundOperator) {
                return endedByBackground(command);
            }
            if (among(operatorCharacters, c)) {
                return failWith(Failure::notModelled, command);
            }
            if (command.begin < 0) {
                command.begin = m_lexer.position();
            }
            const int index = parser.readTopWord();
            if (index < 0) {
                m_failure = parser.failure();
                m_failureAt = command.begin;
                return std::nullopt;
            }
            command.words.push_back(index);
            command.end = m_pool[std::size_t(index)].end;
        }
    }

    // ";" ends a command as a line break does; with no command before it, or doubled, it is a
    // syntax error.
    std::optional<Command> endedBySeparator(const Command& command)
    {
        m_lexer.take();
        if (command.begin < 0 || m_lexer.peek() == commandSeparator) {
            return failWith(Failure::syntax, command);
        }
        return command;
    }

    // A lone "&" ends a command as ";" does and runs it in the background; "&&" is not
    // modelled.
    std::optional<Command> endedByBackground(Command command)
    {
        m_lexer.take();
        if (m_lexer.peek() == backgroundOperator) {
            return failWith(Failure::notModelled, command);
        }
        if (command.begin < 0) {
            return failWith(Failure::syntax, command);
        }
        command.background = true;
        return command;
    }

    std::optional<Command> failWith(Failure failure, const Command& command)
    {
        m_failure = failure;
        m_failureAt = command.begin >= 0 ? command.begin : m_lexer.position();
        return std::nullopt;
    }

    bool joinsLines()
    {
        const qsizetype before = m_lexer.position();
        m_lexer.take();
        if (m_lexer.peek() == '\n') {
            m_lexer.take();
            return true;
        }
        m_lexer.rewind(before);
        return false;
    }

    void skipComment()
    {
        while (m_lexer.peek() != '\n' && m_lexer.peek() != endOfText) {
            m_lexer.take();
        }
    }

    const Word& word(int index) const { return m_pool[std::size_t(index)]; }

    // The name of an assignment word: leading unquoted name characters and "=".
    std::optional<QString> assignedName(int index) const
    {
        const Word& w = word(index);
        if (w.parts.empty() || w.parts.front().parameter || w.parts.front().quoted) {
            return std::nullopt;
        }
        const QString& text = w.parts.front().text;
        const qsizetype equals = text.indexOf(u'=');
        if (equals <= 0 || !isName(QStringView(text).first(equals))) {
            return std::nullopt;
        }
        return text.first(equals);
    }

    void execute(Command command)
    {
        m_commandEnd = command.end;
        m_currentKey.clear();
        if (command.background) {
            runInBackground(command);
            return;
        }
        m_substitutionPrinted = false;
        if (!startsCommandWell(command)) {
            return;
        }
        std::size_t firstCommandWord = 0;
        while (firstCommandWord < command.words.size() &&
               assignedName(command.words[firstCommandWord])) {
            ++firstCommandWord;
        }
        if (firstCommandWord == command.words.size()) {
            assignAll(command, command.words.size());
            setAssignmentStatus(command);
            return;
        }
        runCommand(command, firstCommandWord);
    }

    // "!" before a command inverts its status; a reserved word begins a compound command,
    // which is not modelled.
    bool startsCommandWell(Command& command)
    {
        const Word& first = word(command.words.front());
        const bool plain = first.parts.size() == 1 && !first.parts.front().parameter &&
                           !first.parts.front().quoted;
        if (!plain) {
            return true;
        }
        const QString& text = first.parts.front().text;
        if (text == u"!") {
            command.negated = true;
            command.words.erase(command.words.begin());
            if (command.words.empty()) {
                failAt(Failure::syntax, command.begin);
                return false;
            }
            return startsCommandWell(command);
        }
        if (listed(reservedWords, text)) {
            failAt(Failure::notModelled, command.begin);
            return false;
        }
        return true;
    }

    // Nothing a background command does reaches this shell: it is not even expanded here.
    void runInBackground(const Command& command)
    {
        std::size_t firstCommandWord = 0;
        for (; firstCommandWord < command.words.size(); ++firstCommandWord) {
            const int index = command.words[firstCommandWord];
            const std::optional<QString> name = assignedName(index);
            if (!name) {
                break;
            }
            ReadEntry entry = entryFor(command, index, *name, rulesOfValue(command, index));
            entry.outcome = ReadOutcome::command;
            entry.end = command.end;
            entry.rules |= ReadingRule::command;
            m_reading.entries.append(std::move(entry));
        }
        if (firstCommandWord == 0) {
            ReadEntry entry = commandEntry(command);
            entry.rules |= ReadingRule::command;
            m_reading.entries.append(std::move(entry));
        }
        m_status = 0;
        m_statusUnknown = false;
        m_backgroundStarted = true;
    }

    void failAt(Failure failure, qsizetype offset)
    {
        if (m_failure == Failure::none) {
            m_failure = failure;
            m_failureAt = offset;
            m_failureEnd = m_commandEnd;
            m_failureKey = m_currentKey;
        }
    }

    void assignAll(const Command& command, std::size_t count)
    {
        for (std::size_t i = 0; i < count && m_failure == Failure::none; ++i) {
            const int index = command.words[i];
            const QString name = *assignedName(index);
            m_currentKey = name;
            const QString value = expandValue(index, name.size() + 1, command.begin);
            if (m_failure != Failure::none) {
                return;
            }
            ReadEntry entry = entryFor(command, index, name, rulesOfValue(command, index));
            markExpanded(index, entry);
            assign(name, value, entry);
        }
    }

    // What the value's expansion did that its word does not show: "~" made the home folder; what
    // a command printed went in, so the shell sets the key to what no model knows, and "$?" is
    // that command's status.
    void markExpanded(int index, ReadEntry& entry)
    {
        if (m_tildeExpanded) {
            entry.rules |= ReadingRule::expansion;
        }
        if (m_usedUnknown) {
            entry.outcome = ReadOutcome::printed;
            entry.rules |= ReadingRule::command;
        }
        if (word(index).printed) {
            m_substitutionPrinted = true;
        }
    }

    void assign(const QString& name, const QString& value, ReadEntry entry)
    {
        if (m_readonly.contains(name)) {
            failAt(Failure::expansion, entry.start);
            return;
        }
        m_variables.insert(name, value);
        if (entry.outcome == ReadOutcome::printed) {
            m_printedNames.insert(name);
            m_reading.entries.append(std::move(entry));
            return;
        }
        m_printedNames.remove(name);
        entry.value = value;
        if (!value.isEmpty() &&
            (isBlankForOthers(value.front()) || isBlankForOthers(value.back()))) {
            entry.rules |= ReadingRule::blanks;
        }
        m_reading.entries.append(std::move(entry));
    }

    // Characters that a reader trimming values or breaking lines elsewhere takes away.
    static bool isBlankForOthers(QChar c)
    {
        return TextRules::isTrimmable(c.unicode()) || TextRules::isNewline(c.unicode());
    }

    ReadEntry entryFor(const Command& command, int index, const QString& key,
                       ReadingRules rules) const
    {
        ReadEntry entry;
        entry.start = lineStartOf(word(index).begin);
        entry.end = word(index).end;
        entry.key = key;
        entry.rules = rules;
        if (command.comment) {
            entry.rules |= ReadingRule::inlineComment;
        }
        return entry;
    }

    ReadingRules rulesOfValue(const Command& command, int index) const
    {
        const Word& w = word(index);
        ReadingRules rules;
        if (w.escape) {
            rules |= ReadingRule::escape;
        }
        if (w.expansion) {
            rules |= ReadingRule::expansion;
        }
        if (m_text.sliced(w.begin, w.end - w.begin).contains(u'\n')) {
            rules |= ReadingRule::multiLine;
        }
        if (w.quotePairs > 0 && !wholeValueQuoted(index)) {
            rules |= ReadingRule::quoteKept;
        }
        if (command.words.size() > 1 && !isLoneExport(command)) {
            rules |= ReadingRule::shellWords;
        }
        return rules;
    }

    bool isLoneExport(const Command& command) const
    {
        if (command.words.size() != 2) {
            return false;
        }
        const Word& first = word(command.words.front());
        return first.parts.size() == 1 && first.parts.front().text == u"export";
    }

    // One quoted stretch that is the whole value, as a reader that removes outer quotes reads it.
    bool wholeValueQuoted(int index) const
    {
        const Word& w = word(index);
        if (w.quotePairs != 1) {
            return false;
        }
        const QStringView source = m_text.sliced(w.begin, w.end - w.begin);
        const qsizetype equals = source.indexOf(u'=');
        const QStringView value = source.sliced(equals + 1);
        return value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
               value.back() == value.front();
    }

    void runCommand(const Command& command, std::size_t firstCommandWord)
    {
        const QStringList first = fields(command.words[firstCommandWord]);
        if (m_failure != Failure::none) {
            return;
        }
        const QString name = first.value(0);
        if (first.isEmpty() && firstCommandWord + 1 == command.words.size()) {
            assignAll(command, firstCommandWord);
            setAssignmentStatus(command);
            return;
        }
        if (listed(declarationBuiltins, name) && first.size() == 1) {
            declare(command, firstCommandWord, name == u"readonly");
            return;
        }
        std::vector<QStringList> arguments;
        for (std::size_t i = firstCommandWord + 1; i < command.words.size(); ++i) {
            arguments.push_back(fields(command.words[i]));
        }
        if (m_failure != Failure::none) {
            return;
        }
        const QString commandName = first.isEmpty() ? firstField(arguments) : name;
        if (first.isEmpty() && commandName.isNull()) {
            assignAll(command, firstCommandWord);
            setAssignmentStatus(command);
            return;
        }
        if (listed(otherBuiltins, commandName) || listed(declarationBuiltins, commandName)) {
            failAt(Failure::notModelled, command.begin);
            return;
        }
        if (listed(keepingBuiltins, commandName)) {
            assignAll(command, firstCommandWord);
            setStatus(command, 0);
            return;
        }
        runNotKept(command, firstCommandWord);
        const bool isTrue = commandName == trueBuiltin;
        const bool isFalse = commandName == falseBuiltin;
        setStatus(command, isTrue ? 0 : isFalse ? 1 : 127);
    }

    static QString firstField(const std::vector<QStringList>& arguments)
    {
        for (const QStringList& fields : arguments) {
            if (!fields.isEmpty()) {
                return fields.front();
            }
        }
        return {};
    }

    void setStatus(const Command& command, int status)
    {
        m_status = command.negated ? (status == 0 ? 1 : 0) : status;
        m_statusUnknown = false;
    }

    // Assignments alone leave the status of their last command substitution.
    void setAssignmentStatus(const Command& command)
    {
        m_status = command.negated ? 1 : 0;
        m_statusUnknown = m_substitutionPrinted;
    }

    // The assignments before a command that is not a special builtin: expanded, and gone after.
    void runNotKept(const Command& command, std::size_t firstCommandWord)
    {
        for (std::size_t i = 0; i < firstCommandWord && m_failure == Failure::none; ++i) {
            const int index = command.words[i];
            const QString name = *assignedName(index);
            m_currentKey = name;
            expandValue(index, name.size() + 1, command.begin);
            if (m_failure != Failure::none) {
                return;
            }
            ReadEntry entry = entryFor(command, index, name, rulesOfValue(command, index));
            entry.outcome = ReadOutcome::command;
            entry.end = command.end;
            entry.rules |= ReadingRule::shellWords;
            if (word(index).end - word(index).begin == name.size() + 1) {
                entry.rules |= ReadingRule::blanks; // "KEY= value"
            }
            m_reading.entries.append(std::move(entry));
        }
        if (firstCommandWord == 0) {
            m_reading.entries.append(commandEntry(command));
        }
    }

    ReadEntry commandEntry(const Command& command) const
    {
        ReadEntry entry;
        entry.start = lineStartOf(command.begin);
        entry.end = command.end;
        entry.outcome = ReadOutcome::command;
        entry.key = writtenKey(command);
        if (!isName(entry.key)) {
            entry.rules |= ReadingRule::keyForm;
        }
        if (command.words.size() > 1) {
            entry.rules |= ReadingRule::shellWords;
            if (m_text[word(command.words[1]).begin] == u'=') {
                entry.rules |= ReadingRule::blanks; // "KEY =value"
            }
        }
        if (command.comment) {
            entry.rules |= ReadingRule::inlineComment;
        }
        return entry;
    }

    // The key as a reader of plain lines would take it, so that both readings meet on one key.
    QString writtenKey(const Command& command) const
    {
        QStringView line = m_text.sliced(command.begin, command.end - command.begin);
        const qsizetype lineEnd = line.indexOf(u'\n');
        if (lineEnd >= 0) {
            line = line.first(lineEnd);
        }
        if (const auto key = Assignment::definedKey(line)) {
            return key->toString();
        }
        return line.toString();
    }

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
    void declare(const Command& command, std::size_t firstCommandWord, bool readonly)
    {
        std::vector<Declared> arguments;
        for (std::size_t i = firstCommandWord + 1; i < command.words.size(); ++i) {
            Declared argument;
            argument.index = command.words[i];
            argument.name = assignedName(argument.index);
            if (argument.name) {
                argument.value =
                    expandValue(argument.index, argument.name->size() + 1, command.begin);
                argument.printed = m_usedUnknown;
                argument.tildeExpanded = m_tildeExpanded;
            } else {
                argument.fields = fields(argument.index);
            }
            arguments.push_back(argument);
        }
        if (m_failure != Failure::none) {
            return;
        }
        assignAll(command, firstCommandWord);
        for (const Declared& argument : arguments) {
            if (argument.name) {
                m_currentKey = *argument.name;
                ReadEntry entry = entryFor(command, argument.index, *argument.name,
                                           rulesOfValue(command, argument.index));
                m_usedUnknown = argument.printed;
                m_tildeExpanded = argument.tildeExpanded;
                markExpanded(argument.index, entry);
                assign(*argument.name, argument.value, entry);
                markReadonly(readonly, *argument.name);
                continue;
            }
            for (const QString& field : argument.fields) {
                declareField(command, argument.index, field, readonly);
            }
        }
        setStatus(command, m_failure == Failure::none ? 0 : 2);
    }

    void declareField(const Command& command, int index, const QString& field, bool readonly)
    {
        if (m_failure != Failure::none) {
            return;
        }
        const qsizetype equals = field.indexOf(u'=');
        const QString name = equals < 0 ? field : field.first(equals);
        m_currentKey = name;
        if (!isName(name)) {
            failAt(field.startsWith(u'-') ? Failure::notModelled : Failure::keyForm, command.begin);
            return;
        }
        const ReadingRules rules = rulesOfValue(command, index);
        if (equals >= 0) {
            assign(name, field.sliced(equals + 1), entryFor(command, index, name, rules));
        } else if (m_variables.contains(name)) {
            ReadEntry entry = entryFor(command, index, name, rules);
            m_usedUnknown = m_printedNames.contains(name);
            m_tildeExpanded = false;
            markExpanded(index, entry);
            assign(name, m_variables.value(name), entry);
        } else {
            ReadEntry entry = entryFor(command, index, name, rules);
            entry.outcome = ReadOutcome::ignored;
            m_reading.entries.append(std::move(entry));
        }
        markReadonly(readonly, name);
    }

    void markReadonly(bool readonly, const QString& name)
    {
        if (readonly && m_failure == Failure::none) {
            m_readonly.insert(name);
        }
    }

    // The value of an assignment word after "NAME=": no field splitting, "~" after ":" too.
    QString expandValue(int index, qsizetype skip, qsizetype commandBegin)
    {
        m_usedUnknown = word(index).printed;
        m_tildeExpanded = false;
        Expanded expanded;
        expandParts(word(index).parts, expanded, true, false, commandBegin, skip);
        return expanded.text;
    }

    QStringList fields(int index)
    {
        m_usedUnknown = word(index).printed;
        Expanded expanded;
        expandParts(word(index).parts, expanded, false, false, word(index).begin);
        if (m_usedUnknown) {
            failAt(Failure::notModelled, word(index).begin);
        }
        return split(expanded);
    }

    QStringList split(const Expanded& expanded) const
    {
        const QString separators = m_variables.value(QStringLiteral("IFS"));
        QStringList result;
        QString field;
        bool inField = false;
        for (qsizetype i = 0; i < expanded.text.size(); ++i) {
            const QChar c = expanded.text[i];
            if (expanded.splittable[std::size_t(i)] && separators.contains(c)) {
                if (inField) {
                    result.append(field);
                    field.clear();
                    inField = false;
                }
                continue;
            }
            field += c;
            inField = true;
        }
        if (inField || (result.isEmpty() && expanded.quoted)) {
            result.append(field);
        }
        return result;
    }

    void appendText(Expanded& expanded, const QString& text, bool splittable)
    {
        expanded.text += text;
        expanded.splittable.insert(expanded.splittable.end(), std::size_t(text.size()), splittable);
    }

    // Literal text outside quotes inside "${…}" splits into fields as an expansion does.
    // skip: characters of the first part already read ("NAME=").
    void expandParts(const std::vector<Part>& parts, Expanded& expanded, bool assignment,
                     bool nested, qsizetype at, qsizetype skip = 0)
    {
        for (std::size_t i = 0; i < parts.size() && m_failure == Failure::none; ++i) {
            const Part& part = parts[i];
            if (part.quoted) {
                expanded.quoted = true;
            }
            if (part.parameter) {
                expandParameter(part, expanded, at);
                continue;
            }
            const bool more = i + 1 < parts.size();
            const QString literal = i == 0 && skip > 0 ? part.text.sliced(skip) : part.text;
            const QString text =
                part.quoted ? literal : withTildes(literal, assignment, i == 0, more);
            appendText(expanded, text, nested && !part.quoted);
        }
    }

    // "~" at the start of a word, and after every ":" in an assignment, is the home folder when
    // an unquoted "/" or ":" or the end follows it.
    QString withTildes(const QString& text, bool assignment, bool wordStart, bool more) const
    {
        if (!text.contains(u'~')) {
            return text;
        }
        QString result;
        qsizetype i = 0;
        bool atStart = wordStart;
        while (i < text.size()) {
            if (atStart && text[i] == u'~') {
                qsizetype end = i + 1;
                while (end < text.size() && text[end] != u'/' &&
                       !(assignment && text[end] == u':')) {
                    ++end;
                }
                const bool complete = end < text.size() || !more;
                const QString home = m_variables.value(QStringLiteral("HOME"));
                if (end == i + 1 && complete && m_variables.contains(QStringLiteral("HOME"))) {
                    m_tildeExpanded = true;
                    result += home;
                    i = end;
                    atStart = false;
                    continue;
                }
            }
            atStart = assignment && text[i] == u':';
            result += text[i];
            ++i;
        }
        return result;
    }

    std::optional<QString> lookup(const QString& name) const
    {
        if (name.size() == 1 && !isNameStart(name[0].unicode())) {
            const char16_t c = name[0].unicode();
            if (c == u'?') {
                m_usedUnknown = m_usedUnknown || m_statusUnknown;
                return QString::number(m_status);
            }
            if (c == u'!') {
                m_usedUnknown = m_usedUnknown || m_backgroundStarted;
            }
            for (const SpecialParameter& parameter : specialParameters) {
                if (parameter.name == c) {
                    return parameter.value ? std::optional(QString::fromUtf16(parameter.value))
                                           : std::nullopt;
                }
            }
            return std::nullopt;
        }
        if (isDigit(name[0].unicode())) {
            return name == u"0" ? std::optional(QStringLiteral("sh")) : std::nullopt;
        }
        m_usedUnknown = m_usedUnknown || m_printedNames.contains(name);
        const auto found = m_variables.constFind(name);
        return found == m_variables.cend() ? std::nullopt : std::optional(found.value());
    }

    // The word inside "${…}", expanded into what is being built.
    void expandWord(int index, Expanded& expanded, qsizetype at)
    {
        // Expanding assigns variables but adds no words: the pool stays where it is.
        expandParts(word(index).parts, expanded, false, true, at);
    }

    QString expandWordText(int index, qsizetype at)
    {
        Expanded expanded;
        expandWord(index, expanded, at);
        return expanded.text;
    }

    void expandParameter(const Part& part, Expanded& expanded, qsizetype at)
    {
        if (part.op == Operator::bad) {
            failAt(Failure::expansion, at);
            return;
        }
        const std::optional<QString> value = lookup(part.text);
        const bool present = value && !(part.colon && value->isEmpty());
        const bool splittable = !part.quoted;
        switch (part.op) {
        case Operator::none:
            appendText(expanded, value.value_or(QString()), splittable);
            if (part.colon) {
                expandWord(part.word, expanded, at);
            }
            return;
        case Operator::useDefault:
            present ? appendText(expanded, *value, splittable)
                    : expandWord(part.word, expanded, at);
            return;
        case Operator::useAlternative:
            if (present) {
                expandWord(part.word, expanded, at);
            }
            return;
        case Operator::assignDefault:
            appendText(expanded, present ? *value : assignDefault(part, at), splittable);
            return;
        case Operator::failIfUnset:
            if (!present) {
                failAt(Failure::expansion, at);
                return;
            }
            appendText(expanded, *value, splittable);
            return;
        case Operator::length:
            appendText(expanded, QString::number(value.value_or(QString()).toUtf8().size()),
                       splittable);
            return;
        case Operator::trimSmallestPrefix:
        case Operator::trimLargestPrefix:
        case Operator::trimSmallestSuffix:
        case Operator::trimLargestSuffix:
            appendText(expanded, trimmed(part, value.value_or(QString()), at), splittable);
            return;
        case Operator::bad:
            failAt(Failure::expansion, at);
            return;
        }
    }

    QString assignDefault(const Part& part, qsizetype at)
    {
        const QString value = expandWordText(part.word, at);
        if (m_usedUnknown) {
            failAt(Failure::notModelled, at);
        }
        if (m_failure != Failure::none) {
            return {};
        }
        if (!isName(part.text)) {
            failAt(Failure::expansion, at);
            return {};
        }
        ReadEntry entry;
        entry.start = lineStartOf(at);
        entry.end = word(part.word).end;
        entry.key = part.text;
        entry.rules = ReadingRule::expansion;
        assign(part.text, value, entry);
        return value;
    }

    // Only a pattern without "*", "?" or "[" is modelled: it matches itself.
    QString trimmed(const Part& part, const QString& value, qsizetype at)
    {
        const Word& patternWord = word(part.word);
        for (const Part& piece : patternWord.parts) {
            const bool glob = !piece.quoted && !piece.parameter &&
                              (piece.text.contains(u'*') || piece.text.contains(u'?') ||
                               piece.text.contains(u'['));
            if (glob || piece.parameter) {
                failAt(Failure::notModelled, at);
                return {};
            }
        }
        const QString pattern = expandWordText(part.word, at);
        const bool prefix =
            part.op == Operator::trimSmallestPrefix || part.op == Operator::trimLargestPrefix;
        if (prefix && value.startsWith(pattern)) {
            return value.sliced(pattern.size());
        }
        if (!prefix && value.endsWith(pattern)) {
            return value.first(value.size() - pattern.size());
        }
        return value;
    }

    QString keyOfLineAt(qsizetype start) const
    {
        QStringView line = m_text.sliced(start);
        const qsizetype lineEnd = line.indexOf(u'\n');
        const auto key = Assignment::definedKey(lineEnd < 0 ? line : line.first(lineEnd));
        return key ? key->toString() : QString();
    }

    ReadEntry failureEntry() const
    {
        ReadEntry entry;
        entry.start = lineStartOf(std::min(m_failureAt, m_text.size()));
        entry.end =
            m_failure == Failure::syntax ? m_text.size() : std::max(m_failureEnd, entry.start);
        entry.key = m_failureKey.isEmpty() ? keyOfLineAt(entry.start) : m_failureKey;
        entry.outcome = ReadOutcome::error;
        switch (m_failure) {
        case Failure::syntax:
            entry.rules = ReadingRule::multiLine;
            break;
        case Failure::expansion:
            entry.rules = ReadingRule::expansion;
            break;
        case Failure::keyForm:
            entry.rules = ReadingRule::keyForm;
            break;
        case Failure::notModelled:
            entry.rules = ReadingRule::command;
            break;
        case Failure::none:
            break;
        }
        return entry;
    }

    QStringView m_text;
    Lexer m_lexer;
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

} // namespace

Reading read(QStringView text, const Environment& environment)
{
    return Shell(text, environment).run();
}

} // namespace DotEnv::ShellModel
