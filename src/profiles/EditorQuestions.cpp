#include "EditorQuestions.h"

#include "Alert.h"
#include "DisplayName.h"
#include "PlatformWords.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

// The property the menu panel's questions about .env carry too: one open question per project.
constexpr char projectIdProperty[] = "projectId";

// Names in an alert's sentences: on one line, and short enough that a long one does not
// stretch the alert across the screen.
QString fittedName(const QString& name)
{
    constexpr int widestName = 360;
    return DisplayName::fitted(name, QFontMetrics(QApplication::font()), widestName);
}

QString quotedName(const QString& name)
{
    return u"\u201C"_s + fittedName(name) + u"\u201D"_s;
}

// Why a question's answer was not acted on.
QString changedWhileAsked(const QString& profile, bool gone)
{
    return gone ? quotedName(profile) + u" was renamed or deleted elsewhere while you were asked."_s
                : quotedName(profile) + u" was changed elsewhere while you were asked: it may be "
                                        u"another profile now."_s;
}

} // namespace

namespace EditorQuestions {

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

QMessageBox* envEdits(const Project& project, const QString& profile)
{
    const QString replaces = u"Saving "_s + quotedName(profile) + u" replaces them."_s;
    const QString informative =
        project.active ? u"They aren't in "_s + quotedName(*project.active) + u". "_s + replaces
                       : u"No profile has them. "_s + replaces;
    QMessageBox* alert =
        Alert::make(u"unsavedEditsAlert"_s, QMessageBox::Warning,
                    fittedName(project.name) + u"/.env has unsaved edits"_s, informative,
                    {{u"Keep Edits in .env"_s, QMessageBox::AcceptRole, u"saveEditsButton"_s},
                     {u"Discard Edits"_s, QMessageBox::DestructiveRole, u"discardEditsButton"_s},
                     {u"Cancel"_s, QMessageBox::RejectRole, u"cancelButton"_s}});
    alert->setProperty(projectIdProperty, project.id);
    return alert;
}

bool bringForwardEnvQuestion(const QUuid& projectId)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* alert = qobject_cast<QMessageBox*>(widget);
        if (alert && alert->isVisible() && alert->objectName() == u"unsavedEditsAlert" &&
            alert->property(projectIdProperty).toUuid() == projectId) {
            alert->raise();
            alert->activateWindow();
            return true;
        }
    }
    return false;
}

QMessageBox* nothingDeleted(const QString& profile, bool gone, QWidget* parent)
{
    return Alert::make(u"nothingDeletedAlert"_s, QMessageBox::Information, u"Nothing was deleted"_s,
                       changedWhileAsked(profile, gone),
                       {{u"OK"_s, QMessageBox::AcceptRole, u"okButton"_s}}, parent);
}

QMessageBox* nothingRenamed(const QString& profile, bool gone, QWidget* parent)
{
    return Alert::make(u"nothingRenamedAlert"_s, QMessageBox::Information, u"Nothing was renamed"_s,
                       changedWhileAsked(profile, gone),
                       {{u"OK"_s, QMessageBox::AcceptRole, u"okButton"_s}}, parent);
}

} // namespace EditorQuestions
