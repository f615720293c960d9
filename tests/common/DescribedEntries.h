/*
 * Turns a reading into text lines that a test can compare with a list of expected strings. The
 * function of() walks the entries in their given order and joins position, key, outcome and rules
 * into one line for each. Keys and values go through shown() first, so a line break inside them
 * cannot split a line.
 */
#pragma once

#include "Reading.h"

#include <QStringList>

// A model's entries as short lines, "start-end KEY=value {rules}", so that a table row shows at
// a glance where each entry lies, what it sets and why.
namespace DescribedEntries {

inline QString shown(const QString& text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\n') {
            escaped += QStringLiteral("\\n");
        } else if (c == u'\r') {
            escaped += QStringLiteral("\\r");
        } else if (c == u'\t') {
            escaped += QStringLiteral("\\t");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// "inlineComment,escape"
inline QString ruleNames(DotEnv::ReadingRules rules)
{
    using DotEnv::ReadingRule;
    // The table's order fixes the order of the names, whatever order the flags were set in, so
    // expected strings must follow it.
    static const std::pair<ReadingRule, const char*> names[] = {
        {ReadingRule::inlineComment, "inlineComment"},
        {ReadingRule::escape, "escape"},
        {ReadingRule::expansion, "expansion"},
        {ReadingRule::multiLine, "multiLine"},
        {ReadingRule::shellWords, "shellWords"},
        {ReadingRule::quoteKept, "quoteKept"},
        {ReadingRule::blanks, "blanks"},
        {ReadingRule::keyForm, "keyForm"},
        {ReadingRule::command, "command"}};
    QStringList set;
    for (const auto& [rule, name] : names) {
        if (rules.testFlag(rule)) {
            set.append(QString::fromLatin1(name));
        }
    }
    return set.join(u',');
}

inline QString rulesText(DotEnv::ReadingRules rules)
{
    // Without rules no braces appear at all, and the line ends after the outcome.
    const QString names = ruleNames(rules);
    return names.isEmpty() ? QString() : QStringLiteral(" {") + names + u'}';
}

// Only a value outcome shows the entry's value: "b" gives "=b" and an empty value a bare "=". The
// others give a word after a blank.
inline QString outcomeText(const DotEnv::ReadEntry& entry)
{
    switch (entry.outcome) {
    case DotEnv::ReadOutcome::value:
        return u'=' + shown(entry.value);
    case DotEnv::ReadOutcome::ignored:
        return QStringLiteral(" ignored");
    case DotEnv::ReadOutcome::error:
        return QStringLiteral(" error");
    case DotEnv::ReadOutcome::command:
        return QStringLiteral(" command");
    case DotEnv::ReadOutcome::printed:
        return QStringLiteral(" printed");
    }
    return {};
}

// An entry from 0 to 5 with key A, value b and the escape rule becomes "0-5 A=b {escape}".
inline QStringList of(const DotEnv::Reading& reading)
{
    QStringList lines;
    for (const DotEnv::ReadEntry& entry : reading.entries) {
        lines.append(QString::number(entry.start) + u'-' + QString::number(entry.end) + u' ' +
                     shown(entry.key) + outcomeText(entry) + rulesText(entry.rules));
    }
    // A failed reading still lists its entries; the mark comes last.
    if (reading.failed) {
        lines.append(QStringLiteral("failed"));
    }
    return lines;
}

} // namespace DescribedEntries
