#include "ProfileNames.h"

#include "ControlEscapes.h"

namespace ProfileNames {
namespace {

// What a reader sees of a name: invisible characters go first, since taking one out can let
// the letters around it compose ("e", U+200B, U+0301 reads as "é").
QString seenForm(const QString& name)
{
    QList<uint> visible = name.toUcs4();
    visible.removeIf([](uint character) { return isInvisibleCharacter(character); });
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(visible.constData()), visible.size())
        .normalized(QString::NormalizationForm_C);
}

} // namespace

bool isWellFormed(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/');
}

std::optional<QString> clashingName(const QString& name, const QStringList& profiles,
                                    const QString& renamed)
{
    if (profiles.contains(name))
        return name;
    const QString seen = seenForm(name);
    for (const QString& profile : profiles) {
        if (profile != renamed && seenForm(profile) == seen)
            return profile;
    }
    return std::nullopt;
}

} // namespace ProfileNames
