#pragma once

#include "KeyDiff.h"
#include "QuoteFix.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Pure, total functions over dotenv text. No state; safe on any thread.
namespace DotEnv {

// Reading
QHash<QString, QString> parse(const QString& text);
QSet<QString> keys(const QString& text);

// Writing
QString quote(const QString& value);
QString set(const QString& key, const QString& value, const QString& text);
std::optional<QuoteFix> quoteFix(int line, const QString& lineText);
QList<QuoteFix> quoteFixes(const QString& text);
QString apply(const QList<QuoteFix>& fixes, const QString& text);

// Comparing
QList<KeyDiff> diff(const QString& left, const QString& right);
QStringList missingKeys(const QString& declaring, const QString& profile);

// Text rules shared with the store
// Canonical equivalence: a precomposed letter equals its decomposed form; nothing else is folded.
bool canonicallyEqual(const QString& a, const QString& b);
// Key and file-name order: Unicode scalar values after NFC, a prefix first.
bool precedesInKeyOrder(const QString& a, const QString& b);

} // namespace DotEnv
