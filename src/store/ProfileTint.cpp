/*
 * Sorts a profile name into a severity class by what the name contains, and gives each class its
 * colour. Names that match nothing take a palette colour computed from their characters, so a name
 * keeps its colour without anything being stored. The same classes pick the most severe name of a
 * list.
 */
#include "ProfileTint.h"

#include "ProductionProfile.h"

#include <array>

namespace {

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
        if (name.contains(QStringView(part))) {
            return true;
        }
    }
    return false;
}

TintClass tintClass(const QString& profile)
{
    if (isProductionProfileName(profile)) {
        return TintClass::red;
    }
    const QString lowered = profile.toLower();
    // The parts match anywhere in the name, and orange is tried before green: "dev-test" holds
    // both "dev" and "test" and comes out orange.
    if (containsAny(lowered, {u"stag", u"qa", u"test", u"uat", u"preview", u"beta", u"demo"})) {
        return TintClass::orange;
    }
    if (containsAny(lowered, {u"local", u"dev", u"default"})) {
        return TintClass::green;
    }
    return TintClass::palette;
}

} // namespace

ProfileTint profileTint(const QString& profile)
{
    static constexpr std::array<ProfileTint, 3> palette{
        {{0.36, 0.89, 1.00}, {0.44, 0.48, 1.00}, {0.71, 0.36, 1.00}}};
    switch (tintClass(profile)) {
    case TintClass::red:
        return productionTint();
    case TintClass::orange:
        return {0.96, 0.65, 0.14};
    case TintClass::green:
        return {0.20, 0.78, 0.48};
    case TintClass::palette:
        break;
    }
    // The sum ignores case and the order of letters: "ab" and "BA" both give 97 + 98 = 195, and
    // 195 % 3 = 0 picks the first colour.
    unsigned long long sum = 0;
    for (const char32_t scalar : profile.toLower().toUcs4()) {
        sum += scalar;
    }
    return palette[sum % palette.size()];
}

ProfileTint productionTint()
{
    return {1.00, 0.35, 0.37};
}

std::optional<QString> mostSevereProfile(const QStringList& profiles)
{
    if (profiles.isEmpty()) {
        return std::nullopt;
    }
    const QString* chosen = &profiles.first();
    TintClass chosenClass = tintClass(*chosen);
    for (const QString& profile : profiles) {
        const TintClass candidate = tintClass(profile);
        if (candidate > chosenClass) {
            chosen = &profile;
            chosenClass = candidate;
        }
    }
    return *chosen;
}
