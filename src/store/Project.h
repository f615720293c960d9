#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// One managed folder and its profiles. A plain value, identified by `id`.
struct Project
{
    QUuid id;
    QString name;         // last path component when the folder was added; never updated
    QString path;         // absolute, as chosen; symbolic links not resolved
    QStringList profiles; // display order
    std::optional<QString> active;
    // The explicitly protected names; none means the default rule applies. Stored as "protected".
    std::optional<QSet<QString>> protectedProfiles;

    friend bool operator==(const Project&, const Project&) = default;

    // Canonical UUID text: upper case, 36 characters, no braces.
    QString idText() const;
    // The explicit set when there is one, else every profile whose lower-cased name has "prod".
    QSet<QString> effectiveProtected() const;
    bool isProtected(const QString& profile) const;
};

size_t qHash(const Project& project, size_t seed = 0);
