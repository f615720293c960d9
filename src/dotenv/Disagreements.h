#pragma once

#include "Disagreement.h"

#include <QStringList>

namespace DotEnv::Disagreements {

// The lines of a text whose key or value some modelled program reads otherwise than
// `quorvel run`, in line order. Expansions are read in an environment of HOME alone, so that any
// expansion counts.
QList<Disagreement> of(const QString& text);

// The programs that do not read the line as setting key to value and nothing else, "quorvel
// run" first when it is one of them.
QStringList programsMisreading(const QString& line, const QString& key, const QString& value);
// The same for the value written as `key=quote(value)`.
QStringList programsMisreading(const QString& key, const QString& value);

// A key that is shown as it is: ASCII letters, digits and "_", not starting with a digit. Any
// other text a reader took for a key may be a value (a token pasted on a line of its own, lines
// read as one), so it is never shown.
bool isName(QStringView key);

// The key; "key that is no name" where quorvel run reads an assignment whose key is none, "not
// an assignment" where a reader took other text for one, "not read" for the whole file.
QString keyText(const Disagreement& disagreement);
// The line counted from 1: "4", or "2–4" where a reader took several lines for one; "whole file"
// where the readers load none of it.
QString lineText(const Disagreement& disagreement);
// Why: "inline comment", or for the whole file where it stops, "line 4: key not taken".
QString causeText(const Disagreement& disagreement);
// What the mark beside the line says: "KEY is read otherwise by sh: expansion", "Not an
// assignment for direnv (lines 2–4): key not taken".
QString noteText(const Disagreement& disagreement);

// How many lines the disagreements are on.
int lineCount(const QList<Disagreement>& disagreements);
// "1 line reads differently elsewhere", "3 lines read differently elsewhere"
QString lineCountText(int lines);

// "inline comment, escape": the reasons in a few words.
QString reasonText(ReadingRules reasons);
// "python-dotenv, sh"
QString readerNames(const QList<ReaderModels::Reader>& readers);

} // namespace DotEnv::Disagreements
