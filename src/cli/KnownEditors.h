#pragma once

#include <QString>

// The editors whose history, swap, backup and undo files are known: vi, vim, nvim, nano and
// emacs. Each keeps the text it edits in such files outside the private folder unless told
// not to; other editors are started as they are.
namespace KnownEditors {

// The shell command with the options that keep the editor from writing those files put right
// after its first word, when the first word names a known editor; the user's own options follow
// them, so that they still count. Any other command comes back as it is.
QString withoutSideFiles(const QString& command);

} // namespace KnownEditors
