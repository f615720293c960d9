#include "PlatformWords.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

// The check is a PAM conversation (a password, or whatever the desktop's PAM stack asks for), the
// texts live in the Secret Service keyring and the folder opens in the desktop's file manager.
const PlatformWords& platformWords()
{
    static const PlatformWords words{
        .protectedTag = QCoreApplication::translate("PlatformWords", "Protected"),
        .requireProtection = QCoreApplication::translate("PlatformWords", "Require Password"),
        .protectionRequired = QCoreApplication::translate("PlatformWords", "Password required"),
        .protectionExplanation = QCoreApplication::translate(
            "PlatformWords", "Your password is needed to show, switch to or delete it."),
        .unlockButton = QCoreApplication::translate("PlatformWords", "Unlock with Password"),
        .moreTooltip = QCoreApplication::translate("PlatformWords", "Password, delete"),
        .protectedSegmentSuffix = QCoreApplication::translate("PlatformWords", " (password)"),
        .passwordCheckCancelled = QCoreApplication::translate(
            "PlatformWords", "The password check was cancelled; nothing ran."),
        .passwordCheckFailed =
            QCoreApplication::translate("PlatformWords", "The password check failed; nothing ran."),
        .passwordCheckNotVerified = QCoreApplication::translate(
            "PlatformWords", "The password check didn't succeed; nothing changed."),
        .secretStore = QCoreApplication::translate("PlatformWords", "keyring"),
        .revealInFileManager = QCoreApplication::translate("PlatformWords", "Show in File Manager"),
    };
    return words;
}
