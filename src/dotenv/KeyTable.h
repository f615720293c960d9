#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

namespace DotEnv {

// Variables keyed so that canonically equivalent spellings of a key are one key: the first
// spelling met is kept, the value of the last definition wins.
class KeyTable
{
public:
    void insert(QStringView key, QStringView value);
    const QHash<QString, QString>& variables() const { return m_variables; }

private:
    QString* findValue(const QString& key, const QString& canonicalKey);

    QHash<QString, QString> m_variables;
    // Canonical form to first spelling, kept only for keys that are not spelled canonically.
    QHash<QString, QString> m_spellings;
};

} // namespace DotEnv
