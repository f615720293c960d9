#pragma once

#include "Project.h"

#include <QString>

class QMessageBox;
class QWidget;

// The alerts the profiles window and its editor await. Each is made, not shown: the caller awaits
// its answer.
namespace EditorQuestions {

// Buttons "deleteButton" and "cancelButton".
QMessageBox* deletion(const QString& profile, QWidget* parent);

// Saving the active profile would replace edits in .env that no profile has. Buttons
// "saveEditsButton" (keep them in .env), "discardEditsButton" and "cancelButton". Marked with
// the project, so that only one question about its .env is open at a time.
QMessageBox* envEdits(const Project& project, const QString& profile);
// Raises the open question about the project's .env, if there is one; false when none is open.
bool bringForwardEnvQuestion(const QUuid& projectId);

// The profile asked about is not the one stored under its name any more, or is gone: the
// answer was about another world, and nothing was deleted. Button "okButton".
QMessageBox* nothingDeleted(const QString& profile, bool gone, QWidget* parent);
// The same for a rename asked for while the profile changed elsewhere.
QMessageBox* nothingRenamed(const QString& profile, bool gone, QWidget* parent);

} // namespace EditorQuestions
