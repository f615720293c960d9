#pragma once

#include <QStringView>
#include <algorithm>
#include <iterator>

namespace DotEnv::ShellModel {

// The rules of a POSIX shell (Debian's dash) reading `set -a; . ./.env`, as far as .env lines
// use them. Everything the table does not name is ordinary text: CR, no-break space, "{", "=".
//
// Words and lines
inline constexpr QStringView wordBlanks = u" \t";  // separate words; nothing else does
inline constexpr char16_t commandSeparator = u';'; // ends a command as a line break does
// End a word; but ";" and a lone "&", they begin what is not modelled: lists, pipes,
// redirections, subshells.
inline constexpr QStringView operatorCharacters = u";&|<>()";
// Runs the command before it in a subshell of its own: what it assigns is not kept, "$!" is a
// process id, the status is 0, and the shell goes on with what follows.
inline constexpr char16_t backgroundOperator = u'&';
inline constexpr char16_t commentStart = u'#'; // only where a word would begin
// Quotes: '…' takes everything literally, also line breaks; "…" too, except that a backslash
// escapes only these (and vanishes with a following line break); outside quotes a backslash
// escapes any character, and a backslash with its line break vanishes. A quote left open at the
// end of the text is a syntax error: the shell exits and nothing is loaded.
inline constexpr QStringView escapedInDoubleQuotes = u"$`\"\\";
// Assignments: NAME=word before the command word; NAME is [A-Za-z_][A-Za-z0-9_]*, unquoted. The
// value is neither split into fields nor matched against files. `set -a` exports every variable
// assigned. Assignments before a command that is not a special builtin are the command's own.
// Expansion: $NAME, ${NAME}, ${NAME-w} ${NAME:-w} ${NAME=w} ${NAME:=w} ${NAME+w} ${NAME:+w}
// ${NAME?w} ${NAME:?w} (an error: the shell exits), ${#NAME} (length in bytes),
// ${NAME#w} ${NAME##w} ${NAME%w} ${NAME%%w} with literal patterns. "~" at the start of a value or
// after ":" in it is $HOME. The special parameters the sourcing shell shows (2.5.2 Special
// Parameters):
struct SpecialParameter
{
    char16_t name;
    const char16_t* value; // nullptr: unset
};
inline constexpr SpecialParameter specialParameters[] = {
    {u'#', u"0"},  {u'-', u"a"}, {u'0', u"sh"},   {u'!', u""},
    {u'@', u""},   {u'*', u""},  {u'1', nullptr}, // and every other positional parameter
    {u'$', u"$$"}, // the process id, which no model can know: kept as written
};
inline constexpr QStringView specialParameterNames = u"!#$*-?@0123456789";
inline constexpr const char16_t* shellVariables[][2] = {{u"IFS", u" \t\n"}, {u"OPTIND", u"1"}};
// Commands: PATH leads nowhere, so any word that is not a builtin is "not found" (status 127)
// and its assignments vanish with it. Builtins that a random line could hit:
// Assign their arguments; 2.14 Special Built-In Utilities.
inline constexpr QStringView declarationBuiltins[] = {u"export", u"readonly"};
// Special built-ins too: the assignments before them stay.
inline constexpr QStringView keepingBuiltins[] = {u":"};
inline constexpr QStringView trueBuiltin = u"true";   // status 0; the assignments before it vanish
inline constexpr QStringView falseBuiltin = u"false"; // status 1; the same
// A command substitution, `…` or "$(…)", whose command is plain words that are no builtin prints
// nothing. Any other prints what no model knows: a value made with it is set, to a value unknown,
// and so is one made with such a value, "$?" after it or "$!" after "&".
// Not modelled, read as a failure of the whole text: the operators above, "$((", reserved words
// at the start of a command (but "!"), other builtins, patterns with "*", "?" or "[" in trims, a
// command word or a field made with a value unknown. "~user" stays as written.
// 2.4 Reserved Words
inline constexpr QStringView reservedWords[] = {u"{",    u"}",    u"case", u"do",    u"done",
                                                u"elif", u"else", u"esac", u"fi",    u"for",
                                                u"if",   u"in",   u"then", u"until", u"while"};
inline constexpr QStringView otherBuiltins[] = {
    u".",       u"[",        u"alias", u"bg",      u"break", u"cd",     u"chdir",
    u"command", u"continue", u"echo",  u"eval",    u"exec",  u"exit",   u"fg",
    u"getopts", u"hash",     u"jobs",  u"kill",    u"local", u"printf", u"pwd",
    u"read",    u"return",   u"set",   u"shift",   u"test",  u"times",  u"trap",
    u"type",    u"ulimit",   u"umask", u"unalias", u"unset", u"wait"};

inline constexpr int endOfText = -1;

// Whether c is one of the few characters of a rule; by hand, as this runs for every character.
inline bool among(QStringView characters, int c)
{
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (characters[i].unicode() == c) {
            return true;
        }
    }
    return false;
}

// Deeper nesting of "${" is not followed, so that no text can exhaust the stack.
inline constexpr int maximumNesting = 100;

template <typename List> bool listed(const List& list, QStringView word)
{
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

inline bool isBuiltinOrReserved(QStringView word)
{
    return listed(reservedWords, word) || listed(otherBuiltins, word) ||
           listed(declarationBuiltins, word) || listed(keepingBuiltins, word) ||
           word == trueBuiltin || word == falseBuiltin || word == u"!";
}

inline bool isNameStart(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool isNameCharacter(int c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

inline bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

inline bool isName(QStringView text)
{
    return !text.isEmpty() && isNameStart(text[0].unicode()) &&
           std::all_of(text.begin(), text.end(),
                       [](QChar c) { return isNameCharacter(c.unicode()); });
}

inline bool isSpecialParameter(int c)
{
    return among(specialParameterNames, c);
}

} // namespace DotEnv::ShellModel
