/*
 * Builds the lines that commands share, as text for the caller to print. Names of profiles and
 * projects go through escapeControls before they enter a sentence, so control characters in them
 * don't reach the terminal raw. keyringMessage starts from the state a store reported and falls
 * back on keyringAbsenceMessage, which looks at the session itself.
 */
#include "CommandMessages.h"

#include "ControlEscapes.h"
#include "KeyringAbsence.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QString seeWithoutDesktop = u"; see \u201CWithout a desktop\u201D in man quorvel"_s;

} // namespace

QString quotedName(const QString& name)
{
    return u"\u201C"_s + escapeControls(name) + u"\u201D"_s;
}

QString profileOfProject(const QString& profile, const Project& project)
{
    return quotedName(profile) + u" of "_s + escapeControls(project.name);
}

QString noProfileMessage(const QString& profile, const Project& project)
{
    QStringList profiles;
    for (const QString& name : project.profiles)
        profiles.append(escapeControls(name));
    return u"No profile "_s + quotedName(profile) + u" in "_s + escapeControls(project.name) +
           u". Profiles: "_s + profiles.join(u", "_s);
}

QString keyringMessage(KeyringState state)
{
    if (state == KeyringState::locked)
        return QStringLiteral("The keyring is locked; unlock it and try again.");
    // A found absence gives the more exact reason, so it wins over the general line.
    return keyringAbsenceMessage().value_or(
        u"The keyring can't be reached; start it and try again."_s);
}

std::optional<QString> keyringAbsenceMessage()
{
    switch (findKeyringAbsence()) {
    case KeyringAbsence::none:
        return std::nullopt;
    case KeyringAbsence::noSessionBus:
        return u"quorvel: no keyring can be reached (this session has no D-Bus session bus)"_s +
               seeWithoutDesktop;
    case KeyringAbsence::noSecretService:
        return u"quorvel: no keyring is running in this session (no Secret Service on the "
               u"session bus)"_s +
               seeWithoutDesktop;
    }
    // Each case above returns; this is reached only by a value outside them.
    return std::nullopt;
}
