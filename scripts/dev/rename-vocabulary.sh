#!/bin/bash
# Renames identifiers that used words the user never sees, or that said nothing until opened,
# to the words of the interface (password check, keyring, panel, tray) or to what they are.
# Re-runnable: a rename that is done already finds nothing to do, so it can be run again after
# branches that still use the old names are merged. String literals are left alone: the object
# names and texts that users and tests see do not change.
#
# Usage: scripts/dev/rename-vocabulary.sh [family...]   (no family: all of them)
# Families: password-check widgets editor-notices tray test-keyring test-helpers test-classes
set -euo pipefail
cd "$(dirname "$0")/../.."

readonly searched=(src tests bench docs cmake CMakeLists.txt README.md)

# Moves a file with git unless it was moved already.
move()
{
    if [[ -e $1 && ! -e $2 ]]; then
        git mv "$1" "$2"
    fi
}

# Replaces an extended regular expression in every tracked file under the searched paths
# (optionally only some of them) that has it. Keep patterns word-bounded.
replace()
{
    local pattern=$1 replacement=$2
    shift 2
    local files
    mapfile -t files < <(git grep -lE "$pattern" -- "${@:-${searched[@]}}" || true)
    if ((${#files[@]})); then
        sed -i -E "s/$pattern/$replacement/g" "${files[@]}"
    fi
}

# A whole word, case-sensitive: the object names in string literals are spelt in lower case.
rename_word()
{
    replace "\\b$1\\b" "$2" "${@:3}"
}

password_check()
{
    move src/store/PresenceCheck.h src/store/PasswordCheck.h
    move src/store/PresenceOutcome.h src/store/PasswordCheckOutcome.h
    move src/store/PresenceConversation.h src/store/PasswordConversation.h
    move src/store/PresencePrompt.h src/store/PasswordCheckRunner.h
    move src/store/PresencePrompt.cpp src/store/PasswordCheckRunner.cpp
    move src/app/PresenceDialog.h src/app/PasswordDialog.h
    move src/app/PresenceDialog.cpp src/app/PasswordDialog.cpp
    move src/desktop/PamPresenceCheck.h src/desktop/PamPasswordCheck.h
    move src/desktop/PamPresenceCheck.cpp src/desktop/PamPasswordCheck.cpp
    # CMake lists and includes name the files; the word boundaries keep them apart.
    rename_word PamPresenceCheck PamPasswordCheck
    rename_word PresenceCheck PasswordCheck
    rename_word PresenceOutcome PasswordCheckOutcome
    rename_word PresenceConversation PasswordConversation
    rename_word PresencePrompt PasswordCheckRunner
    rename_word PresenceDialogTest PasswordDialogTest
    rename_word PresenceDialog PasswordDialog
    rename_word PresenceTest PasswordCheckTest
    rename_word findPresenceDialog findPasswordDialog
    rename_word confirmPresence checkPassword
    rename_word presenceCheck passwordCheck
    rename_word presenceRefusalMessage passwordCheckRefusalMessage
    rename_word presenceCancelled passwordCheckCancelled
    rename_word presenceFailed passwordCheckFailed
    rename_word presenceNotVerified passwordCheckNotVerified
    rename_word withPresence withPasswordCheck
    # A test function and its data table are renamed together.
    rename_word 'presenceGuardedOperations(_data)?' 'passwordGuardedOperations\1'
    rename_word 'removeProtectedProjectAsksForPresence(_data)?' 'removeProtectedProjectAsksForPassword\1'
    # The store's service member and the run command's local outcome.
    replace '(PasswordCheckRunner> )presence;' '\1passwordCheck;' src/store/Store.h
    replace '(\.|->)presence\b' '\1passwordCheck' src tests bench
    replace '\bPasswordCheckOutcome presence =' 'PasswordCheckOutcome outcome =' src/cli/RunCommand.cpp
    replace '\(presence != ' '(outcome != ' src/cli/RunCommand.cpp
    replace 'RefusalMessage\(presence\)' 'RefusalMessage(outcome)' src/cli/RunCommand.cpp
}

widgets()
{
    move src/widgets/Tone.h src/widgets/PaletteTone.h
    move src/widgets/Tone.cpp src/widgets/PaletteTone.cpp
    move src/widgets/RetiredWidget.h src/widgets/WidgetRemoval.h
    move src/widgets/FreedMemory.h src/widgets/FreedMemoryReturn.h
    move src/widgets/FreedMemory.cpp src/widgets/FreedMemoryReturn.cpp
    # A test keeps an enum of its own called Tone: only the namespace's uses are renamed.
    replace '\bTone::(label|keepText|keepSymbol|Colour)\b' 'PaletteTone::\1'
    replace '\bnamespace Tone\b' 'namespace PaletteTone'
    replace '\bTone\.(h|cpp)\b' 'PaletteTone.\1'
    replace '\bRetiredWidget\.h\b' 'WidgetRemoval.h'
    rename_word retireWidget removeWidgetLater
    replace '\bFreedMemory\.(h|cpp)\b' 'FreedMemoryReturn.\1'
    rename_word returnFreedMemoryLater returnFreedMemoryToSystemLater
}

# The panel is the tray item's popup; what stands in for a profile's text in the editor is a
# notice, as its neighbours there are.
editor_notices()
{
    move src/profiles/KeyringPanel.h src/profiles/KeyringNotice.h
    move src/profiles/KeyringPanel.cpp src/profiles/KeyringNotice.cpp
    move src/profiles/LockPanel.h src/profiles/UnlockNotice.h
    move src/profiles/LockPanel.cpp src/profiles/UnlockNotice.cpp
    rename_word KeyringPanel KeyringNotice
    rename_word LockPanel UnlockNotice
    rename_word m_keyringPanel m_keyringNotice
    rename_word m_lockPanel m_unlockNotice
    rename_word 'keyringPanelTellsWhy(_data)?' 'keyringNoticeTellsWhy\1'
    rename_word 'lockPanelAsksForTheUnlock(_data)?' 'unlockNoticeAsksForTheUnlock\1'
}

tray()
{
    move src/app/MenuBarLabel.h src/app/TrayItemAppearance.h
    move src/app/MenuBarLabel.cpp src/app/TrayItemAppearance.cpp
    rename_word MenuBarLabel TrayItemAppearance
    rename_word menuBarLabel trayItemAppearance
}

test_keyring()
{
    move tests/common/KeyringDesk.h tests/common/KeyringControl.h
    move tests/common/KeyringDesk.cpp tests/common/KeyringControl.cpp
    rename_word KeyringDesk KeyringControl
}

# The helper programs of the password check's tests, named after what they run.
test_helpers()
{
    move tests/presence/presence_pam_helper.cpp tests/presence/pam_check_helper.cpp
    move tests/presence/presence_tty_helper.cpp tests/presence/terminal_conversation_helper.cpp
    rename_word presence_pam_helper pam_check_helper
    rename_word presence_tty_helper terminal_conversation_helper
    rename_word presencePamHelperPath pamCheckHelperPath
    rename_word presenceTtyHelperPath terminalConversationHelperPath
}

# Test classes are named <Subject>Test, as most of them were.
test_classes()
{
    rename_word TestKeyringAbsence KeyringAbsenceTest
    rename_word TestInotifyFileWatcher InotifyFileWatcherTest
    rename_word TestXdgAutostartLoginItem XdgAutostartLoginItemTest
    rename_word TestDotEnvComparing DotEnvComparingTest
    rename_word TestDotEnvWriting DotEnvWritingTest
    rename_word TestDotEnvParsing DotEnvParsingTest
}

families=("$@")
if ((${#families[@]} == 0)); then
    families=(password-check widgets editor-notices tray test-keyring test-helpers test-classes)
fi
for family in "${families[@]}"; do
    case $family in
    password-check) password_check ;;
    widgets) widgets ;;
    editor-notices) editor_notices ;;
    tray) tray ;;
    test-keyring) test_keyring ;;
    test-helpers) test_helpers ;;
    test-classes) test_classes ;;
    *)
        echo "unknown family: $family" >&2
        exit 2
        ;;
    esac
done
