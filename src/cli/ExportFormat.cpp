/*
 * Turns a profile's variables into the bytes that one kind of reader takes, and gathers warning
 * lines for variables that are left out or may be read differently. exportVariables picks the
 * writer: shellExport serves both shells, jsonExport and dotenvExport one format each. The shell
 * and dotenv writers walk the names in sorted order and test each one before quoting it, so one
 * unusable variable costs a warning and not the whole export. Nothing is printed or kept between
 * calls; the caller gets text and warnings together.
 */
#include "ExportFormat.h"

#include "Assignment.h"
#include "ControlEscapes.h"
#include "Disagreements.h"
#include "DotEnv.h"
#include "ShellOwnVariables.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

class ExportFormatText
{
    Q_DECLARE_TR_FUNCTIONS(ExportFormat)
};

using Variables = QHash<QString, QString>;

// ASCII letters, digits and underscores, with no digit first: FOO_1 passes, while 1FOO, A-B and
// the empty name do not. Shell commands carry the name unquoted, so a name such as A;ls must be
// stopped here or the shell would run part of it.
bool isShellName(const QString& name)
{
    // front() must not be called on an empty string.
    if (name.isEmpty()) {
        return false;
    }
    const auto isLetter = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    };
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    if (!isLetter(name.front().unicode())) {
        return false;
    }
    return std::all_of(name.begin(), name.end(),
                       [&](QChar c) { return isLetter(c.unicode()) || isDigit(c.unicode()); });
}

bool holdsNul(const QString& name, const QString& value)
{
    return name.contains(QChar(0)) || value.contains(QChar(0));
}

// QHash gives its keys in an order that can differ between runs; sorting makes equal profiles give
// equal output.
QStringList sortedNames(const Variables& variables)
{
    QStringList names = variables.keys();
    std::sort(names.begin(), names.end(), DotEnv::precedesInKeyOrder);
    return names;
}

QString skipped(const QString& name, const QString& why)
{
    // Both texts go into one arg() call, so a %2 inside a name is left as it is and not taken for
    // the second place.
    return ExportFormatText::tr("quorvel export: left out %1: %2").arg(escapeControls(name), why);
}

// Inside POSIX single quotes every byte stands for itself but the quote; a quote is closed,
// written escaped and opened again.
QString shQuoted(const QString& value)
{
    QString quoted = value;
    // For example, it's becomes 'it'\''s'.
    quoted.replace(u'\'', u"'\\''"_s);
    return u'\'' + quoted + u'\'';
}

// Fish reads \\ and \' inside single quotes, and nothing else. Line breaks are written as escapes
// between quoted pieces: fish's command substitution would split the output at them.
QString fishQuoted(const QString& value)
{
    QString quoted = u"'"_s;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            quoted += u"\\\\"_s;
            break;
        case u'\'':
            quoted += u"\\'"_s;
            break;
        case u'\n':
            // Closes the quote, writes a backslash and an n, and opens it again: a, line break, b
            // becomes 'a'\n'b', which fish reads back as the break.
            quoted += u"'\\n'"_s;
            break;
        case u'\r':
            quoted += u"'\\r'"_s;
            break;
        default:
            quoted += c;
        }
    }
    return quoted + u'\'';
}

// The first test that a variable fails gives its one warning; only a variable that passes all of
// them becomes a command.
ExportedVariables shellExport(const Variables& variables, ExportFormat format)
{
    ExportedVariables exported;
    QStringList commands;
    for (const QString& name : sortedNames(variables)) {
        // value() returns a temporary, which this reference keeps alive for the rest of the loop's
        // turn.
        const QString& value = variables.value(name);
        if (holdsNul(name, value)) {
            exported.warnings.append(
                skipped(name, ExportFormatText::tr("a shell variable can't hold a NUL")));
        } else if (!isShellName(name)) {
            exported.warnings.append(
                skipped(name, ExportFormatText::tr("not a shell variable name")));
        } else if (format == ExportFormat::sh ? ShellOwnVariables::isOwnedBySh(name)
                                              : ShellOwnVariables::isOwnedByFish(name)) {
            exported.warnings.append(
                skipped(name, format == ExportFormat::sh
                                  ? ExportFormatText::tr("bash, zsh or dash uses it itself")
                                  : ExportFormatText::tr("fish uses it itself")));
        } else if (format == ExportFormat::sh) {
            commands.append(u"export "_s + name + u'=' + shQuoted(value) + u'\n');
        } else {
            commands.append(u"set -gx "_s + name + u' ' + fishQuoted(value));
        }
    }
    // The sh commands already end in line breaks, the fish ones are bare: A=1 and B=2 give set -gx
    // A '1'; set -gx B '2' and one line break. Without any command the text stays empty instead of
    // being a lone line break.
    exported.text =
        format == ExportFormat::sh
            ? commands.join(QString()).toUtf8()
            : (commands.isEmpty() ? QByteArray() : commands.join(u"; "_s).toUtf8() + '\n');
    return exported;
}

// Leaves nothing out and warns of nothing, since a JSON string can hold a NUL as an escape and a
// key need not be a shell name. QJsonObject sorts its keys, so the hash's order doesn't show.
ExportedVariables jsonExport(const Variables& variables)
{
    QJsonObject object;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        object.insert(it.key(), it.value());
    }
    return {QJsonDocument(object).toJson(QJsonDocument::Indented), {}};
}

struct WrittenValue
{
    QString text;
    QStringList misreading; // the programs that read the value otherwise
};

// The reader takes one leading "export " off a line, so a name that starts with it keeps it
// only behind another.
QString dotenvName(const QString& name)
{
    // The sizes differ only when a prefix was taken off: FOO stays FOO, but a name "export A" is
    // written "export export A".
    return DotEnv::Assignment::withoutExport(name).size() == name.size() ? name
                                                                         : u"export "_s + name;
}

QString dotenvLine(const QString& name, const QString& writtenValue)
{
    return dotenvName(name) + u'=' + writtenValue;
}

// The value as quote writes it, which every program reads alike wherever a form can be, else
// the first form that this project's reader reads back exactly, whole line included; none when
// no form does (a line break in the value, blanks around a name).
std::optional<WrittenValue> dotenvValue(const QString& name, const QString& value)
{
    // The whole parse result is compared, so a form that yields a second variable or another name
    // fails just as a changed value does.
    const QHash<QString, QString> expected{{name, value}};
    for (const QString& form :
         {DotEnv::quote(value), value, u'\'' + value + u'\'', u'"' + value + u'"'}) {
        if (DotEnv::parse(dotenvLine(name, form)) == expected) {
            // Asked under the plain name KEY, so that the answer concerns the value's form and not
            // an unusual name.
            return WrittenValue{
                form, DotEnv::Disagreements::programsMisreading(u"KEY="_s + form, u"KEY"_s, value)};
        }
    }
    return std::nullopt;
}

ExportedVariables dotenvExport(const Variables& variables)
{
    ExportedVariables exported;
    QString text;
    for (const QString& name : sortedNames(variables)) {
        const QString& value = variables.value(name);
        if (holdsNul(name, value)) {
            exported.warnings.append(
                skipped(name, ExportFormatText::tr("a dotenv line can't hold a NUL")));
            continue;
        }
        const std::optional<WrittenValue> written = dotenvValue(name, value);
        if (!written) {
            exported.warnings.append(
                skipped(name, ExportFormatText::tr("it can't be written as a dotenv line "
                                                   "that reads back the same")));
            continue;
        }
        // A warning only: the line is still written below, because this project's reader gets the
        // exact value from it.
        if (!written->misreading.isEmpty()) {
            exported.warnings.append(
                ExportFormatText::tr("quorvel export: %1: read otherwise by %2")
                    .arg(escapeControls(name),
                         written->misreading.join(ExportFormatText::tr(", "))));
        }
        text += dotenvLine(name, written->text) + u'\n';
    }
    exported.text = text.toUtf8();
    return exported;
}

} // namespace

// Matches exactly, case included: SH gives none, which leaves the message to the caller.
std::optional<ExportFormat> exportFormatNamed(const QString& name)
{
    if (name == u"sh"_s) {
        return ExportFormat::sh;
    }
    if (name == u"fish"_s) {
        return ExportFormat::fish;
    }
    if (name == u"json"_s) {
        return ExportFormat::json;
    }
    if (name == u"dotenv"_s) {
        return ExportFormat::dotenv;
    }
    return std::nullopt;
}

ExportedVariables exportVariables(const QHash<QString, QString>& variables, ExportFormat format)
{
    switch (format) {
    case ExportFormat::sh:
    case ExportFormat::fish:
        return shellExport(variables, format);
    case ExportFormat::json:
        return jsonExport(variables);
    case ExportFormat::dotenv:
        // Leaves the switch for the return below, so that every path returns a value without a
        // default case that would hide an unhandled format from compiler warnings.
        break;
    }
    return dotenvExport(variables);
}
