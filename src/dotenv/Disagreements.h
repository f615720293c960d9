#pragma once

#include "Disagreement.h"

#include <QStringList>

namespace DotEnv::Disagreements {

// The lines of a text whose key or value some modelled program reads otherwise than
// `quorvel run`, in line order. Expansions are read in an empty environment, so that any
// expansion counts.
QList<Disagreement> of(const QString& text);

// The programs that do not read the line as setting key to value and nothing else, "quorvel
// run" first when it is one of them.
QStringList programsMisreading(const QString& line, const QString& key, const QString& value);
// The same for the value written as `key=quote(value)`.
QStringList programsMisreading(const QString& key, const QString& value);

// How many lines the disagreements are on.
int lineCount(const QList<Disagreement>& disagreements);
// "1 line reads differently elsewhere", "3 lines read differently elsewhere"
QString lineCountText(int lines);

// "inline comment, escape": the reasons in a few words.
QString reasonText(ReadingRules reasons);
// "python-dotenv, sh"
QString readerNames(const QList<ReaderModels::Reader>& readers);

} // namespace DotEnv::Disagreements
