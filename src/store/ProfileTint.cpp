/*
 * Chooses a colour for a profile name and finds the most severe name in a list. Both functions
 * lower-case the name and have tintClass sort it by the word parts it contains. Names that match
 * nothing get a palette colour computed from their characters.
 */
#include "ProfileTint.h"

#include <array>

namespace {

// mostSevereProfile compares these values, so reordering them changes its choice.
enum class TintClass
{
    green,
    palette,
    orange,
    red
}; // ascending severity

bool containsAny(const QString& name, std::initializer_list<const char16_t*> parts)
{
    for (const char16_t* part : parts) {
        if (name.contains(QStringView(part)))
            return true;
    }
    return false;
}

// The severest group is tested first and parts match anywhere: "prod-test" is red, and "latest" is
// orange because it contains "test".
TintClass tintClass(const QString& lowered)
{
    if (containsAny(lowered, {u"prod", u"live", u"master"}))
        return TintClass::red;
    if (containsAny(lowered, {u"stag", u"qa", u"test", u"uat", u"preview", u"beta", u"demo"}))
        return TintClass::orange;
    if (containsAny(lowered, {u"local", u"dev", u"default"}))
        return TintClass::green;
    return TintClass::palette;
}

} // namespace

ProfileTint profileTint(const QString& profile)
{
    static constexpr std::array<ProfileTint, 3> palette{
        {{0.36, 0.89, 1.00}, {0.44, 0.48, 1.00}, {0.71, 0.36, 1.00}}};
    const QString lowered = profile.toLower();
    switch (tintClass(lowered)) {
    case TintClass::red:
        return {1.00, 0.35, 0.37};
    case TintClass::orange:
        return {0.96, 0.65, 0.14};
    case TintClass::green:
        return {0.20, 0.78, 0.48};
    case TintClass::palette:
        break;
    }
    // Depends on the characters alone, so a name keeps its colour between runs: "ci" gives 99 +
    // 105 = 204, and 204 % 3 = 0 picks the first entry.
    unsigned long long sum = 0;
    for (const char32_t scalar : lowered.toUcs4())
        sum += scalar;
    return palette[sum % palette.size()];
}

std::optional<QString> mostSevereProfile(const QStringList& profiles)
{
    if (profiles.isEmpty())
        return std::nullopt;
    const QString* chosen = &profiles.first();
    TintClass chosenClass = tintClass(chosen->toLower());
    for (const QString& profile : profiles) {
        const TintClass candidate = tintClass(profile.toLower());
        // Strictly greater, so the earlier of two equally severe names stays chosen.
        if (candidate > chosenClass) {
            chosen = &profile;
            chosenClass = candidate;
        }
    }
    return *chosen;
}
