/*
 * Maps each keyring state to a sentence for the user, with the empty string standing for nothing
 * to report.
 */
#include "KeyringStateText.h"

using namespace Qt::StringLiterals;

QString keyringStateText(KeyringState state)
{
    switch (state) {
    case KeyringState::open:
        return {};
    case KeyringState::locked:
        return u"The keyring is locked: profiles can't be read or stored."_s;
    case KeyringState::unreachable:
        return u"The keyring can't be reached: profiles can't be read or stored."_s;
    }
    return {};
}
