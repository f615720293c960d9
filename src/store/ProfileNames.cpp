/*
 * Decides whether a typed name can join a project's profiles and, if not, why. The form of the
 * name is tested before the list is searched, and two names clash when they are identical or when
 * both reduce to the same visible form. Nothing here alters a name or keeps state.
 */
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
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

std::optional<QString> clashingName(const QString& name, const QStringList& profiles,
                                    const QString& renamed)
{
    // The whole list is searched for the identical name first, so that a look-alike listed earlier
    // cannot hide it; `refusal` tells taken from lookalike by this.
    if (profiles.contains(name)) {
        return name;
    }
    const QString seen = seenForm(name);
    for (const QString& profile : profiles) {
        if (profile != renamed && seenForm(profile) == seen) {
            return profile;
        }
    }
    return std::nullopt;
}

std::optional<Refusal> refusal(const QString& name, const QStringList& profiles,
                               const QString& renamed)
{
    using Kind = Refusal::Kind;
    if (name.trimmed().isEmpty()) {
        return Refusal{Kind::empty, {}};
    }
    if (name.contains(u'/')) {
        return Refusal{Kind::slash, {}};
    }
    if (name == u"." || name == u"..") {
        return Refusal{Kind::dotName, {}};
    }
    // Has to come before the search for a clash, which would find the profile's own name in the
    // list and report it as taken.
    if (!renamed.isEmpty() && name == renamed) {
        return Refusal{Kind::unchanged, name};
    }
    const std::optional<QString> clash = clashingName(name, profiles, renamed);
    if (!clash) {
        return std::nullopt;
    }
    return Refusal{*clash == name ? Kind::taken : Kind::lookalike, *clash};
}

} // namespace ProfileNames
