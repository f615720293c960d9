#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The colour of a profile name as plain sRGB components (opacity is always 1), so that the
// model needs no GUI types.
struct ProfileTint
{
    double red = 0;
    double green = 0;
    double blue = 0;

    friend bool operator==(const ProfileTint&, const ProfileTint&) = default;
};

ProfileTint profileTint(const QString& profile);
// The red that every production name (isProductionProfileName) gets.
ProfileTint productionTint();
// The first name of the highest severity (red, then orange, palette, green); none when empty.
std::optional<QString> mostSevereProfile(const QStringList& profiles);
