#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The alerts the profiles window and its editor await, beside those it shares with the panel
// (ActionQuestions). Each is made, not shown: the caller awaits its answer.
namespace EditorQuestions {

// The profile asked about is not the one stored under its name any more, or is gone: the
// answer was about another world, and nothing was deleted. Button "okButton".
QMessageBox* nothingDeleted(const QString& profile, bool gone, QWidget* parent);
// The same for a rename asked for while the profile changed elsewhere.
QMessageBox* nothingRenamed(const QString& profile, bool gone, QWidget* parent);

} // namespace EditorQuestions
