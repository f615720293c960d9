/*
 * Matches substrings of the lower-cased name, not whole words: "delivery" counts as production
 * through "live", and "product" is protected by default as well.
 */
#include "ProductionProfile.h"

#include <array>

bool isProductionProfileName(const QString& profile)
{
    static constexpr std::array<const char16_t*, 3> words{u"prod", u"live", u"master"};
    const QString lowered = profile.toLower();
    for (const char16_t* word : words) {
        if (lowered.contains(QStringView(word))) {
            return true;
        }
    }
    return false;
}

bool isProtectedByDefaultName(const QString& profile)
{
    return profile.toLower().contains(u"prod");
}
