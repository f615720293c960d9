/*
 * Picks the translated sentence for a keyring state.
 */
#include "KeyringStateText.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

QString keyringStateText(KeyringState state)
{
    switch (state) {
    case KeyringState::open:
        return {};
    case KeyringState::locked:
        return QCoreApplication::translate(
            "KeyringStateText", "The keyring is locked: profiles can't be read or stored.");
    case KeyringState::unreachable:
        return QCoreApplication::translate(
            "KeyringStateText", "The keyring can't be reached: profiles can't be read or stored.");
    }
    // A value that matches no case ends here with an empty text; without a default label,
    // compilers can warn of an unhandled enumerator.
    return {};
}
