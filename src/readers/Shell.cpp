/*
 * Runs a text command by command as a sourcing POSIX shell would, and records what becomes of each
 * assignment. A command is read into a pool of words and then executed: its assignments change the
 * shell, are declared, or are recorded as belonging to a command that is run. Expansion reads and
 * changes the same variable table, so the order of the steps decides the values. A failure is kept
 * in m_failure, which the loops and callers test before they go on. Expansion also leaves
 * m_usedUnknown and m_tildeExpanded behind, to be read before the next word is expanded.
 */
#include "Shell.h"

#include "Assignment.h"
#include "ShellRules.h"
#include "ShellWordParser.h"
#include "TextRules.h"

#include <algorithm>

namespace DotEnv::ShellModel {

Shell::Shell(QStringView text, const Environment& environment) : m_text(text), m_lexer(text)
{
    // The shell's own variables go in first, because insert() replaces: a variable of the same
    // name in the environment then wins.
    for (const auto& variable : shellVariables) {
        m_variables.insert(QString::fromUtf16(variable[0]), QString::fromUtf16(variable[1]));
    }
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        m_variables.insert(it.key(), it.value());
    }
    // Adds the start of each line after a newline: for "A=1\nB=2" the newline at 3 adds 4. The
    // start of the first line is not found here, yet lineStartOf() needs it in the list.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            m_lineStarts.push_back(i + 1);
        }
    }
    m_reading.entries.reserve(qsizetype(m_lineStarts.size()));
}

Reading Shell::run()
{
    while (m_failure == Failure::none) {
        // Words are named by their index in the pool, so an index is good for one command and must
        // not be kept for the next.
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
        // Entries made before the failure stay in the list ahead of this one; it is the failed
        // flag that says their values are not loaded.
        m_reading.entries.append(failureEntry());
    }
    // The entries are moved out, so run() is good for one call on a Shell.
    return std::move(m_reading);
}

qsizetype Shell::lineStartOf(qsizetype offset) const
{
    // Finds the first line start past the offset; the one before it is the line sought. With
    // starts 0 and 4, offset 4 gives 4, while offset 3, the newline itself, gives 0.
    const auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    return *(after - 1);
}

// Collects words until something ends the command. No command is returned both at the end of the
// text and on a failure, so run() has to look at m_failure to tell them apart. While begin is -1
// no word has begun, which is how an empty line is skipped and not returned as a command.
std::optional<Shell::Command> Shell::readCommand()
{
    Command command;
    command.begin = -1;
    ShellWordParser parser(m_lexer, m_pool);
    for (;;) {
        const int c = m_lexer.peek();
        if (c == endOfText) {
            if (command.begin < 0) {
                return std::nullopt;
            }
            return command;
        }
        // 2.3 Token Recognition: blanks between words are discarded.
        if (c == ' ' || c == '\t') {
            m_lexer.take();
            continue;
        }
        // 2.9.3 Lists: a newline ends the command, as ";" does.
        if (c == '\n') {
            m_lexer.take();
            if (command.begin < 0) {
                continue;
            }
            return command;
        }
        // 2.2.1 Escape Character (Backslash): a backslash-newline joins the lines.
        if (c == '\\' && joinsLines()) {
            continue;
        }
        // 2.3 Token Recognition: a "#" where a word would begin starts a comment to the end of the
        // line.
        if (c == commentStart) {
            skipComment();
            // A comment with no word before it belongs to no command. The loop goes on to the
            // newline that skipComment() left, and that ends the command: "A=1 # x" is returned
            // with the flag set.
            command.comment = command.begin >= 0;
            continue;
        }
        // 2.9.3 Lists: Sequential Lists
        if (c == commandSeparator) {
            return endedBySeparator(command);
        }
        // 2.9.3 Lists: Asynchronous Lists
        if (c == backgroundOperator) {
            return endedByBackground(command);
        }
        // 2.7 Redirection, 2.9.2 Pipelines, 2.9.4 Compound Commands and the other lists: not
        // modelled.
        if (among(operatorCharacters, c)) {
            return failWith(Failure::notModelled, command);
        }
        if (command.begin < 0) {
            command.begin = m_lexer.position();
        }
        const int index = parser.readTopWord();
        if (index < 0) {
            // The failure is placed at the beginning of the command, not at the word that could
            // not be read.
            m_failure = parser.failure();
            m_failureAt = command.begin;
            return std::nullopt;
        }
        command.words.push_back(index);
        command.end = m_pool[std::size_t(index)].end;
    }
}

// A separator needs a command before it: "; A=1" and "A=1;;" are syntax errors. In "A=1; ;" the
// first call succeeds and the next one fails, as it meets the second ";" with no word read.
std::optional<Shell::Command> Shell::endedBySeparator(const Command& command)
{
    m_lexer.take();
    if (command.begin < 0 || m_lexer.peek() == commandSeparator) {
        return failWith(Failure::syntax, command);
    }
    return command;
}

// Takes the command by value to mark it. In "A=1 & B=2" it is returned with the one word "A=1",
// and "B=2" is left for the next call.
std::optional<Shell::Command> Shell::endedByBackground(Command command)
{
    m_lexer.take();
    // 2.9.3 Lists: AND Lists
    if (m_lexer.peek() == backgroundOperator) {
        return failWith(Failure::notModelled, command);
    }
    if (command.begin < 0) {
        return failWith(Failure::syntax, command);
    }
    command.background = true;
    return command;
}

// For failures met while reading, before any key is being assigned: unlike failAt() it stores no
// key and no end, so failureEntry() looks for the key in the text. Returning none lets a caller
// pass the result straight on.
std::optional<Shell::Command> Shell::failWith(Failure failure, const Command& command)
{
    m_failure = failure;
    m_failureAt = command.begin >= 0 ? command.begin : m_lexer.position();
    return std::nullopt;
}

// Takes the backslash to see what follows it. Unless that is a newline the lexer is put back, so
// that the caller still finds the backslash and reads it as the beginning of a word.
bool Shell::joinsLines()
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

// Stops before the newline. If it were taken here, the words of the next line would join the
// command in front of the comment.
void Shell::skipComment()
{
    while (m_lexer.peek() != '\n' && m_lexer.peek() != endOfText) {
        m_lexer.take();
    }
}

// Looks at the first part alone, which must be unquoted literal text holding the "=": "A=$B" gives
// "A", while "$A=1", "=1" and a quoted name give none. assignAll() and runNotKept() use the result
// without a test, so they may be given just words that have passed here.
std::optional<QString> Shell::assignedName(int index) const
{
    const Word& w = word(index);
    if (w.parts.empty() || w.parts.front().parameter || w.parts.front().quoted) {
        return std::nullopt;
    }
    const QString& text = w.parts.front().text;
    const qsizetype equals = text.indexOf(u'=');
    // 2.10.2 Shell Grammar Rules, rule 7: a word before the command name is an assignment when
    // what precedes its first "=" is a valid name.
    if (equals <= 0 || !isName(QStringView(text).first(equals))) {
        return std::nullopt;
    }
    return text.first(equals);
}

void Shell::execute(Command command)
{
    // Both are kept for failAt(), which copies them into the failure: the end of this command, and
    // the key in work once there is one.
    m_commandEnd = command.end;
    m_currentKey.clear();
    if (command.background) {
        runInBackground(command);
        return;
    }
    // Raised by markExpanded() and read by setAssignmentStatus(), so it has to start afresh with
    // each command.
    m_substitutionPrinted = false;
    if (!startsCommandWell(command)) {
        return;
    }
    // Counts the assignments in front: "A=1 B=2 cmd C=3" stops at 2, and "C=3" is an argument of
    // the command.
    std::size_t firstCommandWord = 0;
    while (firstCommandWord < command.words.size() &&
           assignedName(command.words[firstCommandWord])) {
        ++firstCommandWord;
    }
    // 2.9.1 Simple Commands: with no command name, the assignments change the shell itself.
    if (firstCommandWord == command.words.size()) {
        assignAll(command, command.words.size());
        setAssignmentStatus(command);
        return;
    }
    runCommand(command, firstCommandWord);
}

// Has to run before the assignments are counted, since it removes a leading "!" from the words: "!
// A=1" becomes the assignment "A=1" with negated set. A "!" with nothing after it is a syntax
// error.
bool Shell::startsCommandWell(Command& command)
{
    const Word& first = word(command.words.front());
    // A word with a quoted part or a parameter is an ordinary word, even if its text reads like a
    // reserved one.
    const bool plain =
        first.parts.size() == 1 && !first.parts.front().parameter && !first.parts.front().quoted;
    if (!plain) {
        return true;
    }
    const QString& text = first.parts.front().text;
    // 2.9.2 Pipelines: "!" inverts the exit status.
    if (text == u"!") {
        command.negated = true;
        command.words.erase(command.words.begin());
        if (command.words.empty()) {
            failAt(Failure::syntax, command.begin);
            return false;
        }
        return startsCommandWell(command);
    }
    // 2.4 Reserved Words begin compound commands.
    if (listed(reservedWords, text)) {
        failAt(Failure::notModelled, command.begin);
        return false;
    }
    return true;
}

// Expands and assigns nothing. Each assignment in front gets an entry of its own with the outcome
// command; without one, the command as a whole gets a single entry.
void Shell::runInBackground(const Command& command)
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
        // The entry reaches to the end of the command, past the assignment word that entryFor()
        // ended it at.
        entry.end = command.end;
        entry.rules |= ReadingRule::command;
        m_reading.entries.append(std::move(entry));
    }
    // 2.9.3 Lists: an asynchronous list runs in a subshell, so nothing it does reaches this one.
    if (firstCommandWord == 0) {
        ReadEntry entry = commandEntry(command);
        entry.rules |= ReadingRule::command;
        m_reading.entries.append(std::move(entry));
    }
    // Starting the command counts as success, so "$?" is 0 and known. From now on lookup() treats
    // "$!" as unknown.
    m_status = 0;
    m_statusUnknown = false;
    m_backgroundStarted = true;
}

// Keeps the first failure: a later one met on the way out must not hide the cause. The key and the
// end are copied now, as m_currentKey and m_commandEnd stand at this moment.
void Shell::failAt(Failure failure, qsizetype offset)
{
    if (m_failure == Failure::none) {
        m_failure = failure;
        m_failureAt = offset;
        m_failureEnd = m_commandEnd;
        m_failureKey = m_currentKey;
    }
}

// Works from left to right and assigns each value before the next is expanded, so in "A=1 B=$A" B
// gets 1.
void Shell::assignAll(const Command& command, std::size_t count)
{
    for (std::size_t i = 0; i < count && m_failure == Failure::none; ++i) {
        const int index = command.words[i];
        const QString name = *assignedName(index);
        // Set before the expansion, so that a failure inside the value is reported under this key.
        m_currentKey = name;
        // The name and its "=" are skipped: for "A=1" the name has 1 character, 2 are skipped and
        // "1" is left.
        const QString value = expandValue(index, name.size() + 1, command.begin);
        // A failed expansion returns what it had built so far, which must not reach the variable.
        if (m_failure != Failure::none) {
            return;
        }
        ReadEntry entry = entryFor(command, index, name, rulesOfValue(command, index));
        markExpanded(index, entry);
        assign(name, value, entry);
    }
}

// Reads the flags that the last expansion left, so no other word may be expanded in between. A
// value is unknown also when it was taken from an unknown variable.
void Shell::markExpanded(int index, ReadEntry& entry)
{
    if (m_tildeExpanded) {
        entry.rules |= ReadingRule::expansion;
    }
    if (m_usedUnknown) {
        entry.outcome = ReadOutcome::printed;
        entry.rules |= ReadingRule::command;
    }
    // The exit status becomes unknown just when the word's own printed flag is set; a copy of an
    // unknown variable does not change it.
    if (word(index).printed) {
        m_substitutionPrinted = true;
    }
}

void Shell::assign(const QString& name, const QString& value, ReadEntry entry)
{
    // 2.8.1 Consequences of Shell Errors: assigning a readonly variable is a variable assignment
    // error, and the shell exits.
    if (m_readonly.contains(name)) {
        failAt(Failure::expansion, entry.start);
        return;
    }
    // An unknown value is stored too, so that later lookups find the variable set; m_printedNames
    // then tells that its text does not count.
    m_variables.insert(name, value);
    if (entry.outcome == ReadOutcome::printed) {
        m_printedNames.insert(name);
        m_reading.entries.append(std::move(entry));
        return;
    }
    // A known value makes a name known again that an earlier assignment had made unknown.
    m_printedNames.remove(name);
    entry.value = value;
    // The shell keeps blanks and newlines at the ends of a value, where other readers may trim
    // them, so the entry is marked.
    if (!value.isEmpty() && (isBlankForOthers(value.front()) || isBlankForOthers(value.back()))) {
        entry.rules |= ReadingRule::blanks;
    }
    m_reading.entries.append(std::move(entry));
}

bool Shell::isBlankForOthers(QChar c)
{
    return TextRules::isTrimmable(c.unicode()) || TextRules::isNewline(c.unicode());
}

// The entry starts with the line, not with the word: in "A=1 B=2" at the beginning of the text
// both entries start at 0, and they end at 3 and 7.
ReadEntry Shell::entryFor(const Command& command, int index, const QString& key,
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

// Judges the word as it is written in the source; what the expansion found out is added by
// markExpanded().
ReadingRules Shell::rulesOfValue(const Command& command, int index) const
{
    const Word& w = word(index);
    ReadingRules rules;
    if (w.escape) {
        rules |= ReadingRule::escape;
    }
    if (w.expansion) {
        rules |= ReadingRule::expansion;
    }
    // The source is searched, not the value, so lines joined by a backslash inside the word count
    // as well as a quote that runs over lines.
    if (m_text.sliced(w.begin, w.end - w.begin).contains(u'\n')) {
        rules |= ReadingRule::multiLine;
    }
    // Quotes around the whole value are usual and not marked; those in A=a"b"c are.
    if (w.quotePairs > 0 && !wholeValueQuoted(index)) {
        rules |= ReadingRule::quoteKept;
    }
    if (command.words.size() > 1 && !isLoneExport(command)) {
        rules |= ReadingRule::shellWords;
    }
    return rules;
}

// "export A=1" is two words to the shell, yet it is a usual way to write one assignment, so it is
// not marked as split into words.
bool Shell::isLoneExport(const Command& command) const
{
    if (command.words.size() != 2) {
        return false;
    }
    const Word& first = word(command.words.front());
    return first.parts.size() == 1 && first.parts.front().text == u"export";
}

bool Shell::wholeValueQuoted(int index) const
{
    const Word& w = word(index);
    // Looking at the ends is not enough: A="a""b" also begins and ends with a quote, but has two
    // pairs.
    if (w.quotePairs != 1) {
        return false;
    }
    const QStringView source = m_text.sliced(w.begin, w.end - w.begin);
    // Without a "=" this is -1, and the whole word is then taken as the value.
    const qsizetype equals = source.indexOf(u'=');
    const QStringView value = source.sliced(equals + 1);
    return value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
           value.back() == value.front();
}

// The command word and its arguments are expanded before the assignments in front of them are
// made: in "A=1 $A" the command word sees the old A. Where expansion leaves no command name, those
// assignments change the shell after all.
void Shell::runCommand(const Command& command, std::size_t firstCommandWord)
{
    const QStringList first = fields(command.words[firstCommandWord]);
    if (m_failure != Failure::none) {
        return;
    }
    const QString name = first.value(0);
    // 2.9.1 Simple Commands: a command word that expands to no field leaves no command name.
    if (first.isEmpty() && firstCommandWord + 1 == command.words.size()) {
        assignAll(command, firstCommandWord);
        setAssignmentStatus(command);
        return;
    }
    // 2.14 Special Built-In Utilities: export and readonly
    if (listed(declarationBuiltins, name) && first.size() == 1) {
        // Called before the arguments are expanded as fields below: "export A=$B" must keep the
        // value whole, where fields() would split it at the blanks that B holds.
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
    // When the command word expands to nothing, the first field of the arguments takes its place:
    // "$E true" with an empty E runs "true".
    const QString commandName = first.isEmpty() ? firstField(arguments) : name;
    if (first.isEmpty() && commandName.isNull()) {
        assignAll(command, firstCommandWord);
        setAssignmentStatus(command);
        return;
    }
    // "export" or "readonly" comes here when an expansion made more than the name, as "$C" does
    // with C set to "export A=1". declare() works on written words, so this is not followed.
    if (listed(otherBuiltins, commandName) || listed(declarationBuiltins, commandName)) {
        failAt(Failure::notModelled, command.begin);
        return;
    }
    // 2.14 Special Built-In Utilities: the assignments before one stay in the shell.
    if (listed(keepingBuiltins, commandName)) {
        assignAll(command, firstCommandWord);
        setStatus(command, 0);
        return;
    }
    // 2.9.1 Simple Commands: the assignments before any other command are its own; a command
    // that PATH cannot find exits with 127 (2.8.2 Exit Status for Commands).
    runNotKept(command, firstCommandWord);
    const bool isTrue = commandName == trueBuiltin;
    const bool isFalse = commandName == falseBuiltin;
    setStatus(command, isTrue ? 0 : isFalse ? 1 : 127);
}

QString Shell::firstField(const std::vector<QStringList>& arguments)
{
    for (const QStringList& fields : arguments) {
        if (!fields.isEmpty()) {
            return fields.front();
        }
    }
    return {};
}

// A negated status is 0 or 1: 127 becomes 0, and 0 becomes 1.
void Shell::setStatus(const Command& command, int status)
{
    m_status = command.negated ? (status == 0 ? 1 : 0) : status;
    m_statusUnknown = false;
}

// Plain assignments succeed, but after a command substitution the status is that of the command.
// The number is then a mere stopgap, and m_statusUnknown makes a use of "$?" unknown.
void Shell::setAssignmentStatus(const Command& command)
{
    m_status = command.negated ? 1 : 0;
    m_statusUnknown = m_substitutionPrinted;
}

// Records assignments that last just for the command, without changing those variables.
void Shell::runNotKept(const Command& command, std::size_t firstCommandWord)
{
    for (std::size_t i = 0; i < firstCommandWord && m_failure == Failure::none; ++i) {
        const int index = command.words[i];
        const QString name = *assignedName(index);
        m_currentKey = name;
        // The result is dropped, but the expansion is still needed: it can fail, and "${X:=1}" in
        // it does set X in the shell.
        expandValue(index, name.size() + 1, command.begin);
        if (m_failure != Failure::none) {
            return;
        }
        ReadEntry entry = entryFor(command, index, name, rulesOfValue(command, index));
        entry.outcome = ReadOutcome::command;
        entry.end = command.end;
        entry.rules |= ReadingRule::shellWords;
        // Nothing follows the "=": "KEY=" has 4 characters, the name's 3 and one more.
        if (word(index).end - word(index).begin == name.size() + 1) {
            entry.rules |= ReadingRule::blanks; // "KEY= value"
        }
        m_reading.entries.append(std::move(entry));
    }
    // With no assignment in front, the command itself gets the entry; otherwise its assignments
    // already stand for it.
    if (firstCommandWord == 0) {
        m_reading.entries.append(commandEntry(command));
    }
}

ReadEntry Shell::commandEntry(const Command& command) const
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

// Looks for a key in the first line of the command as written. If there is none, that line itself
// becomes the key, so the entry still shows what was run.
QString Shell::writtenKey(const Command& command) const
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

// Works in two rounds: all arguments are expanded first, then the assignments in front are made
// and the arguments declared in order. So in "export A=1 B=$A" B gets the value A had before the
// command.
void Shell::declare(const Command& command, std::size_t firstCommandWord, bool readonly)
{
    std::vector<Declared> arguments;
    for (std::size_t i = firstCommandWord + 1; i < command.words.size(); ++i) {
        Declared argument;
        argument.index = command.words[i];
        argument.name = assignedName(argument.index);
        if (argument.name) {
            argument.value = expandValue(argument.index, argument.name->size() + 1, command.begin);
            // The next argument overwrites these flags, so they are kept with this one and put
            // back before markExpanded() reads them.
            argument.printed = m_usedUnknown;
            argument.tildeExpanded = m_tildeExpanded;
        } else {
            argument.fields = fields(argument.index);
        }
        arguments.push_back(argument);
    }
    // Leaves before the first declaration, so a failure in a later argument keeps the earlier ones
    // from being declared.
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
            // Follows the assignment, because assign() would refuse "readonly A=1" if A were
            // already marked.
            markReadonly(readonly, *argument.name);
            continue;
        }
        for (const QString& field : argument.fields) {
            declareField(command, argument.index, field, readonly);
        }
    }
    setStatus(command, m_failure == Failure::none ? 0 : 2);
}

// Declares a field of an argument that is not written as an assignment, such as "A" or "$N=1".
// With a "=" it sets the variable; a name alone reports the value the variable already has, or is
// recorded as ignored when it has none.
void Shell::declareField(const Command& command, int index, const QString& field, bool readonly)
{
    if (m_failure != Failure::none) {
        return;
    }
    const qsizetype equals = field.indexOf(u'=');
    const QString name = equals < 0 ? field : field.first(equals);
    m_currentKey = name;
    if (!isName(name)) {
        // A field that begins with "-" may be an option, whose effect is not modelled; any other
        // invalid name is an error of the key.
        failAt(field.startsWith(u'-') ? Failure::notModelled : Failure::keyForm, command.begin);
        return;
    }
    const ReadingRules rules = rulesOfValue(command, index);
    if (equals >= 0) {
        // No markExpanded() is needed for an unknown value: fields() has already failed on one.
        assign(name, field.sliced(equals + 1), entryFor(command, index, name, rules));
    } else if (m_variables.contains(name)) {
        ReadEntry entry = entryFor(command, index, name, rules);
        // No value was expanded here, so the flags are set by hand: a variable that holds an
        // unknown value stays unknown when it is declared again.
        m_usedUnknown = m_printedNames.contains(name);
        m_tildeExpanded = false;
        markExpanded(index, entry);
        assign(name, m_variables.value(name), entry);
    } else {
        ReadEntry entry = entryFor(command, index, name, rules);
        entry.outcome = ReadOutcome::ignored;
        m_reading.entries.append(std::move(entry));
    }
    // Applies to a name without a value too: after "readonly A", a later "A=1" fails in assign().
    markReadonly(readonly, name);
}

void Shell::markReadonly(bool readonly, const QString& name)
{
    if (readonly && m_failure == Failure::none) {
        m_readonly.insert(name);
    }
}

// Expands a value as one text, without splitting it. Both flags start afresh here, and
// m_usedUnknown begins with the word's own printed flag, which the expansion can raise but not
// clear.
QString Shell::expandValue(int index, qsizetype skip, qsizetype commandBegin)
{
    m_usedUnknown = word(index).printed;
    m_tildeExpanded = false;
    Expanded expanded;
    expandParts(word(index).parts, expanded, true, false, commandBegin, skip);
    return expanded.text;
}

QStringList Shell::fields(int index)
{
    m_usedUnknown = word(index).printed;
    Expanded expanded;
    expandParts(word(index).parts, expanded, false, false, word(index).begin);
    // These fields decide which command runs or what is declared, so an unknown text among them
    // ends the reading, where in a value it is just marked.
    if (m_usedUnknown) {
        failAt(Failure::notModelled, word(index).begin);
    }
    return split(expanded);
}

// Splits at separators that came out of an expansion, not at those written in the word. With B set
// to "a b" and a blank in IFS, "x$B" gives "xa" and "b".
QStringList Shell::split(const Expanded& expanded) const
{
    const QString separators = m_variables.value(QStringLiteral("IFS"));
    QStringList result;
    QString field;
    bool inField = false;
    for (qsizetype i = 0; i < expanded.text.size(); ++i) {
        const QChar c = expanded.text[i];
        // 2.6.5 Field Splitting: IFS characters that an expansion made end a field.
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
    // 2.6.5 Field Splitting: a word that was quoted stays one field, even an empty one.
    if (inField || (result.isEmpty() && expanded.quoted)) {
        result.append(field);
    }
    return result;
}

// Keeps one flag for each character, since split() reads text and splittable with the same index;
// text must not be added in another way.
void Shell::appendText(Expanded& expanded, const QString& text, bool splittable)
{
    expanded.text += text;
    expanded.splittable.insert(expanded.splittable.end(), std::size_t(text.size()), splittable);
}

// With assignment set, a "~" after ":" is expanded too. With nested set the parts stand inside
// "${…}", where unquoted literal text can be split like a value: "${A:-x y}" can give two fields.
// A failure is reported at the offset at, and skip drops the "NAME=" from the first part.
void Shell::expandParts(const std::vector<Part>& parts, Expanded& expanded, bool assignment,
                        bool nested, qsizetype at, qsizetype skip)
{
    for (std::size_t i = 0; i < parts.size() && m_failure == Failure::none; ++i) {
        const Part& part = parts[i];
        // Noted even if the part is empty, so that split() keeps "" as an empty field.
        if (part.quoted) {
            expanded.quoted = true;
        }
        if (part.parameter) {
            expandParameter(part, expanded, at);
            continue;
        }
        // Lets withTildes() know that the word goes on after this part.
        const bool more = i + 1 < parts.size();
        const QString literal = i == 0 && skip > 0 ? part.text.sliced(skip) : part.text;
        const QString text = part.quoted ? literal : withTildes(literal, assignment, i == 0, more);
        appendText(expanded, text, nested && !part.quoted);
    }
}

// In an assignment with HOME set to "/h", "~/a:~/b" gives "/h/a:/h/b"; elsewhere the second "~"
// stays. Although const, it records in m_tildeExpanded that a "~" was replaced.
QString Shell::withTildes(const QString& text, bool assignment, bool wordStart, bool more) const
{
    if (!text.contains(u'~')) {
        return text;
    }
    QString result;
    qsizetype i = 0;
    bool atStart = wordStart;
    while (i < text.size()) {
        // 2.6.1 Tilde Expansion: only a "~" alone before "/" (or ":" in an assignment) is
        // modelled; "~user" stays as written.
        if (atStart && text[i] == u'~') {
            qsizetype end = i + 1;
            while (end < text.size() && text[end] != u'/' && !(assignment && text[end] == u':')) {
                ++end;
            }
            // If the part ends right after "~" and another part follows, as in "~$X", the prefix
            // is not finished, and the "~" stays as written.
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

// Gives none for an unset parameter and an empty string for one set to nothing, a difference the
// operators need. It also raises m_usedUnknown when the value is not known. The name must hold at
// least one character.
std::optional<QString> Shell::lookup(const QString& name) const
{
    // 2.5.2 Special Parameters
    if (name.size() == 1 && !isNameStart(name[0].unicode())) {
        const char16_t c = name[0].unicode();
        if (c == u'?') {
            m_usedUnknown = m_usedUnknown || m_statusUnknown;
            return QString::number(m_status);
        }
        // Does not return: the flag marks the value as unknown, and the table below still supplies
        // the result.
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
    // 2.5.1 Positional Parameters: the sourcing shell has none.
    if (isDigit(name[0].unicode())) {
        return name == u"0" ? std::optional(QStringLiteral("sh")) : std::nullopt;
    }
    m_usedUnknown = m_usedUnknown || m_printedNames.contains(name);
    const auto found = m_variables.constFind(name);
    return found == m_variables.cend() ? std::nullopt : std::optional(found.value());
}

void Shell::expandWord(int index, Expanded& expanded, qsizetype at)
{
    // Expanding assigns variables but adds no words: the pool stays where it is.
    expandParts(word(index).parts, expanded, false, true, at);
}

QString Shell::expandWordText(int index, qsizetype at)
{
    Expanded expanded;
    expandWord(index, expanded, at);
    return expanded.text;
}

void Shell::expandParameter(const Part& part, Expanded& expanded, qsizetype at)
{
    if (part.op == Operator::bad) {
        failAt(Failure::expansion, at);
        return;
    }
    // Looked up before the operator is considered, so an unknown parameter makes the text unknown
    // even in "${A:+x}", which uses just its presence.
    const std::optional<QString> value = lookup(part.text);
    // The colon makes an empty value count as unset: with A empty, "${A-x}" gives nothing and
    // "${A:-x}" gives "x".
    const bool present = value && !(part.colon && value->isEmpty());
    // A quoted parameter keeps its blanks in one field.
    const bool splittable = !part.quoted;
    switch (part.op) {
    // 2.6.2 Parameter Expansion: ${parameter}
    case Operator::none:
        appendText(expanded, value.value_or(QString()), splittable);
        if (part.colon) {
            expandWord(part.word, expanded, at);
        }
        return;
    // 2.6.2 Parameter Expansion: Use Default Values
    case Operator::useDefault:
        present ? appendText(expanded, *value, splittable) : expandWord(part.word, expanded, at);
        return;
    // 2.6.2 Parameter Expansion: Use Alternative Value
    case Operator::useAlternative:
        if (present) {
            expandWord(part.word, expanded, at);
        }
        return;
    // 2.6.2 Parameter Expansion: Assign Default Values
    case Operator::assignDefault:
        appendText(expanded, present ? *value : assignDefault(part, at), splittable);
        return;
    // 2.6.2 Parameter Expansion: Indicate Error if Null or Unset; the shell exits.
    case Operator::failIfUnset:
        if (!present) {
            failAt(Failure::expansion, at);
            return;
        }
        appendText(expanded, *value, splittable);
        return;
    // 2.6.2 Parameter Expansion: String Length, counted in bytes as the modelled shell does
    case Operator::length:
        // A value of one "é" gives 2, its size in UTF-8; an unset parameter gives 0.
        appendText(expanded, QString::number(value.value_or(QString()).toUtf8().size()),
                   splittable);
        return;
    // 2.6.2 Parameter Expansion: Remove Smallest or Largest Prefix or Suffix Pattern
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

// Sets the parameter in the middle of an expansion, so its entry comes before that of the word
// being expanded: "B=${A:=1}" records A and then B.
QString Shell::assignDefault(const Part& part, qsizetype at)
{
    const QString value = expandWordText(part.word, at);
    // The flag covers all that was expanded of the outer word so far, not just this default.
    if (m_usedUnknown) {
        failAt(Failure::notModelled, at);
    }
    if (m_failure != Failure::none) {
        return {};
    }
    // A positional or special parameter cannot be assigned, so "${1:=x}" ends the shell.
    if (!isName(part.text)) {
        failAt(Failure::expansion, at);
        return {};
    }
    // There is no assignment word for entryFor() to use, so the entry is built from the line the
    // failure offset is on and the end of the default word.
    ReadEntry entry;
    entry.start = lineStartOf(at);
    entry.end = word(part.word).end;
    entry.key = part.text;
    entry.rules = ReadingRule::expansion;
    assign(part.text, value, entry);
    return value;
}

// Since just literal patterns are taken, the smallest and the largest match are the same.
// "${F%.txt}" with F set to "a.txt" cuts 4 of 5 characters and gives "a"; a pattern that does not
// match leaves the value as it is.
QString Shell::trimmed(const Part& part, const QString& value, qsizetype at)
{
    const Word& patternWord = word(part.word);
    // Checked before the pattern is expanded. A quoted "*" is literal and passes, but a parameter
    // is refused, since its value might hold special characters.
    for (const Part& piece : patternWord.parts) {
        const bool glob =
            !piece.quoted && !piece.parameter &&
            (piece.text.contains(u'*') || piece.text.contains(u'?') || piece.text.contains(u'['));
        // 2.13 Pattern Matching Notation: a pattern with special characters is not modelled.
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

// Gives an empty key when the line defines none. The start may be the end of the text, which makes
// an empty line.
QString Shell::keyOfLineAt(qsizetype start) const
{
    QStringView line = m_text.sliced(start);
    const qsizetype lineEnd = line.indexOf(u'\n');
    const auto key = Assignment::definedKey(lineEnd < 0 ? line : line.first(lineEnd));
    return key ? key->toString() : QString();
}

// Builds the entry that run() puts last, from what failWith() or failAt() stored.
ReadEntry Shell::failureEntry() const
{
    ReadEntry entry;
    entry.start = lineStartOf(std::min(m_failureAt, m_text.size()));
    // After a syntax error nothing more is read, so the entry covers the rest of the text.
    // Otherwise it ends with the command; failures met while reading set no end, so it is kept
    // from lying before the start.
    entry.end = m_failure == Failure::syntax ? m_text.size() : std::max(m_failureEnd, entry.start);
    // The key being assigned is the best one; without it, the key written on the line of the
    // failure is used.
    entry.key = m_failureKey.isEmpty() ? keyOfLineAt(entry.start) : m_failureKey;
    entry.outcome = ReadOutcome::error;
    switch (m_failure) {
    // 2.8.1 Consequences of Shell Errors: a syntax error makes the shell exit.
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

} // namespace DotEnv::ShellModel
