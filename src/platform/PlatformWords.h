#pragma once

#include <QString>

// The words that name this platform's services in the interface: how the user's presence is
// checked, where profile texts are kept and which program shows a folder. Each platform has one
// table of them; everything else the interface says is the same everywhere.
struct PlatformWords
{
    // The editor's tag on a protected profile.
    QString protectedTag;
    // The More menu's item that turns protection on.
    QString requireProtection;
    // The sidebar's tooltip on a protected profile's lock.
    QString protectionRequired;
    // The locked editor's explanation and its button.
    QString protectionExplanation;
    QString unlockButton;
    // The tooltip of the editor's More button.
    QString moreTooltip;
    // Follows a protected segment's tooltip.
    QString protectedSegmentSuffix;
    // run's refusals after the presence check.
    QString passwordCheckCancelled;
    QString passwordCheckFailed;
    // The other commands' refusal when the check did not verify the user.
    QString passwordCheckNotVerified;
    // Where profile texts are kept, as a sentence names it ("your keyring").
    QString secretStore;
    // The menu item that shows a project's folder.
    QString revealInFileManager;
};

const PlatformWords& platformWords();
