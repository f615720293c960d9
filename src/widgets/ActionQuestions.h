#pragma once

#include "Project.h"

#include <QString>
#include <QUuid>

class QMessageBox;
class QWidget;

// The questions that the panel and the profiles window put before they change a profile or
// .env. Each is made, not shown: the caller awaits its answer.
namespace ActionQuestions {

// A name in an alert's sentences: on one line, and short enough that a long one does not
// stretch the alert across the screen; quoted, as the sentences name profiles.
QString fittedName(const QString& name);
QString quotedName(const QString& name);

enum class Replacing
{
    bySwitch,
    bySave,
};

// The question about edits in .env that the active profile does not have. Its buttons are
// named "saveEditsButton" (keep them: in the active profile for a switch, in .env for a save),
// "discardEditsButton" and "cancelButton". Marked with the project, so that only one question
// about its .env is open at a time.
QMessageBox* edits(const Project& project, const QString& profile, Replacing replacing,
                   bool canKeepInProfile);
// The open question about the project's .env, if any: the questions themselves are the record,
// so none is left behind by a task that ended some other way.
QMessageBox* openEdits(const QUuid& projectId);
// Raises that question; false when none is open.
bool bringForwardEdits(const QUuid& projectId);

// Buttons "deleteButton" and "cancelButton".
QMessageBox* deletion(const QString& profile, QWidget* parent);

} // namespace ActionQuestions
