/*
 * Builds the alerts that ask before .env's edits or a profile are lost, and finds an edits alert
 * that is already open. Nothing here shows an alert or acts on an answer; the button object names
 * tell the caller's choices apart. No list of open questions is kept: an edits alert carries its
 * project's id as a property, and the lookup searches the application's top-level widgets for it.
 */
#include "ActionQuestions.h"

#include "Alert.h"
#include "DisplayName.h"
#include "PlatformWords.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

// Written when an edits alert is made and read back by the lookup, so both must use this one key.
constexpr char projectIdProperty[] = "projectId";

} // namespace

namespace ActionQuestions {

QString fittedName(const QString& name)
{
    constexpr int widestName = 360;
    return DisplayName::fitted(name, QFontMetrics(QApplication::font()), widestName);
}

QString quotedName(const QString& name)
{
    return QCoreApplication::translate("ActionQuestions", "\u201C%1\u201D").arg(fittedName(name));
}

QMessageBox* edits(const Project& project, const QString& profile, Replacing replacing,
                   bool canKeepInProfile)
{
    const bool bySwitch = replacing == Replacing::bySwitch;
    const QString replaces =
        (bySwitch ? QCoreApplication::translate("ActionQuestions", "Switching to %1 replaces them.")
                  : QCoreApplication::translate("ActionQuestions", "Saving %1 replaces them."))
            .arg(quotedName(profile));
    // Both values go in through one arg call, which does not rescan what it inserts: an active
    // profile named "a%2" keeps its "%2". Two chained calls would put the second sentence inside
    // the name.
    const QString informative =
        project.active ? QCoreApplication::translate("ActionQuestions", "They aren't in %1. %2")
                             .arg(quotedName(*project.active), replaces)
                       : QCoreApplication::translate("ActionQuestions", "No profile has them. %1")
                             .arg(replaces);
    // A save offers three buttons whatever canKeepInProfile says, since keeping the edits then
    // means leaving .env alone. A switch offers three when it is true and two, discard and cancel,
    // when it is false.
    QList<Alert::Button> buttons;
    // Edits that cannot be read, or that no active profile could take, can only stay or go.
    if (!bySwitch) {
        buttons.append({QCoreApplication::translate("ActionQuestions", "Keep Edits in .env"),
                        QMessageBox::AcceptRole, u"saveEditsButton"_s});
    } else if (canKeepInProfile) {
        buttons.append({QCoreApplication::translate("ActionQuestions", "Save Edits, Then Switch"),
                        QMessageBox::AcceptRole, u"saveEditsButton"_s});
    }
    buttons.append({QCoreApplication::translate("ActionQuestions", "Discard Edits"),
                    QMessageBox::DestructiveRole, u"discardEditsButton"_s});
    buttons.append({QCoreApplication::translate("ActionQuestions", "Cancel"),
                    QMessageBox::RejectRole, u"cancelButton"_s});
    QMessageBox* alert =
        Alert::make(u"unsavedEditsAlert"_s, QMessageBox::Warning,
                    QCoreApplication::translate("ActionQuestions", "%1/.env has unsaved edits")
                        .arg(fittedName(project.name)),
                    informative, buttons);
    alert->setProperty(projectIdProperty, project.id);
    return alert;
}

// Matches on the object name given to the alert above, so the two literals must stay equal. An
// alert counts while it is visible: one made but not yet shown is not found, nor is one that was
// answered and hidden but not yet deleted.
QMessageBox* openEdits(const QUuid& projectId)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* alert = qobject_cast<QMessageBox*>(widget);
        if (alert && alert->isVisible() && alert->objectName() == u"unsavedEditsAlert" &&
            alert->property(projectIdProperty).toUuid() == projectId) {
            return alert;
        }
    }
    return nullptr;
}

bool bringForwardEdits(const QUuid& projectId)
{
    QMessageBox* open = openEdits(projectId);
    if (!open) {
        return false;
    }
    // Raising changes the stacking order; activating also asks for the keyboard focus.
    open->raise();
    open->activateWindow();
    return true;
}

QMessageBox* deletion(const QString& profile, QWidget* parent)
{
    return Alert::make(
        u"deleteProfileAlert"_s, QMessageBox::Warning,
        QCoreApplication::translate("ActionQuestions", "Delete %1?").arg(quotedName(profile)),
        QCoreApplication::translate("ActionQuestions",
                                    "Its variables are removed from the %1. This can't be undone.")
            .arg(platformWords().secretStore),
        {{QCoreApplication::translate("ActionQuestions", "Delete Profile"),
          QMessageBox::DestructiveRole, u"deleteButton"_s},
         {QCoreApplication::translate("ActionQuestions", "Cancel"), QMessageBox::RejectRole,
          u"cancelButton"_s}},
        parent);
}

} // namespace ActionQuestions
