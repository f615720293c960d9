#pragma once

#include <QString>

// Shows the folder selected in the desktop's file manager, or opens the folder where no file
// manager answers. Returns at once; the answer is awaited in the background.
void revealInFileManager(const QString& folder);
