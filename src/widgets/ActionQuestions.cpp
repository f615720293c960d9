#include "ActionQuestions.h"

#include "Alert.h"
#include "DisplayName.h"
#include "PlatformWords.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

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
    return u"\u201C"_s + fittedName(name) + u"\u201D"_s;
}

QMessageBox* edits(const Project& project, const QString& profile, Replacing replacing,
                   bool canKeepInProfile)
{
    const bool bySwitch = replacing == Replacing::bySwitch;
    const QString replaces =
        (bySwitch ? u"Switching to "_s : u"Saving "_s) + quotedName(profile) + u" replaces them."_s;
    const QString informative =
        project.active ? u"They aren't in "_s + quotedName(*project.active) + u". "_s + replaces
                       : u"No profile has them. "_s + replaces;
    QList<Alert::Button> buttons;
    // Edits that cannot be read, or that no active profile could take, can only stay or go.
    if (!bySwitch) {
        buttons.append({u"Keep Edits in .env"_s, QMessageBox::AcceptRole, u"saveEditsButton"_s});
    } else if (canKeepInProfile) {
        buttons.append(
            {u"Save Edits, Then Switch"_s, QMessageBox::AcceptRole, u"saveEditsButton"_s});
    }
    buttons.append({u"Discard Edits"_s, QMessageBox::DestructiveRole, u"discardEditsButton"_s});
    buttons.append({u"Cancel"_s, QMessageBox::RejectRole, u"cancelButton"_s});
    QMessageBox* alert =
        Alert::make(u"unsavedEditsAlert"_s, QMessageBox::Warning,
                    fittedName(project.name) + u"/.env has unsaved edits"_s, informative, buttons);
    alert->setProperty(projectIdProperty, project.id);
    return alert;
}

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
    open->raise();
    open->activateWindow();
    return true;
}

QMessageBox* deletion(const QString& profile, QWidget* parent)
{
    return Alert::make(u"deleteProfileAlert"_s, QMessageBox::Warning,
                       u"Delete "_s + quotedName(profile) + u"?"_s,
                       u"Its variables are removed from the "_s + platformWords().secretStore +
                           u". This can't be undone."_s,
                       {{u"Delete Profile"_s, QMessageBox::DestructiveRole, u"deleteButton"_s},
                        {u"Cancel"_s, QMessageBox::RejectRole, u"cancelButton"_s}},
                       parent);
}

} // namespace ActionQuestions
