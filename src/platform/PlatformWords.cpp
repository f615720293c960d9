#include "PlatformWords.h"

using namespace Qt::StringLiterals;

// The check is a PAM conversation (a password, or whatever the desktop's PAM stack asks for), the
// texts live in the Secret Service keyring and the folder opens in the desktop's file manager.
const PlatformWords& platformWords()
{
    static const PlatformWords words{
        .protectedTag = u"Protected"_s,
        .requireProtection = u"Require Password"_s,
        .protectionRequired = u"Password required"_s,
        .protectionExplanation = u"Your password is needed to show, switch to or delete it."_s,
        .unlockButton = u"Unlock with Password"_s,
        .moreTooltip = u"Password, delete"_s,
        .protectedSegmentSuffix = u" (password)"_s,
        .passwordCheckCancelled = u"The password check was cancelled; nothing ran."_s,
        .passwordCheckFailed = u"The password check failed; nothing ran."_s,
        .passwordCheckNotVerified = u"The password check didn't succeed; nothing changed."_s,
        .secretStore = u"keyring"_s,
        .revealInFileManager = u"Show in File Manager"_s,
    };
    return words;
}
