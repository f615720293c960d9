#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// One managed folder and its profiles. A plain value, identified by `id`.
//
// A profile whose name alone protects it (isProtectedByDefaultName) is protected unless the user
// turned its protection off; any other is protected only when the user turned it on. Only those
// choices are kept, so the rule goes on holding for profiles made or renamed later. Each choice is
// kept in one form only (a name the rule protects is never "turned on"), so two projects that
// protect the same names are equal.
struct Project
{
    QUuid id;
    QString name;         // last path component when the folder was added; never updated
    QString path;         // absolute, as chosen; symbolic links not resolved
    QStringList profiles; // display order
    std::optional<QString> active;
    // Names the user protected that the rule does not.
    QSet<QString> protectedProfiles;
    // Names the rule protects whose protection the user turned off.
    QSet<QString> unprotectedProfiles;

    friend bool operator==(const Project&, const Project&) = default;

    // Canonical UUID text: upper case, 36 characters, no braces.
    QString idText() const;
    // Whether the rule alone protects a profile of that name.
    static bool isProtectedByName(const QString& profile);
    // Every name protected now: the listed profiles that are, and those the user protected.
    QSet<QString> effectiveProtected() const;
    // Whether the name is in effectiveProtected.
    bool isProtected(const QString& profile) const;
    // The user's choice for the profile.
    void chooseProtection(const QString& profile, bool on);
    // A renamed profile is as protected as it was: protected under its new name when it was
    // protected, unprotected when the user had turned that off, else as the rule has it.
    void renameProtection(const QString& oldName, const QString& newName);
    // A deleted profile's choice goes with it: a later profile of its name starts from the rule.
    void forgetProtection(const QString& profile);
    // Takes in what a list names protected and unprotected, whoever wrote it: a name it lists as
    // protected is, and a name the rule protects is unless it lists it as unprotected only.
    void takeInProtection(const QSet<QString>& listedProtected,
                          const QSet<QString>& listedUnprotected);
    // Whether the user made any choice the rule alone would not.
    bool hasProtectionChoices() const;
};

size_t qHash(const Project& project, size_t seed = 0);
