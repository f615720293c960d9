#include "RowActions.h"

#include "Store.h"

#include <QCoro/QCoroSignal>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

struct AlertButton
{
    QString text;
    QMessageBox::ButtonRole role;
    QString objectName;
};

QMessageBox* makeAlert(const QString& objectName, QMessageBox::Icon icon, const QString& text,
                       const QString& informativeText, const QList<AlertButton>& buttons)
{
    auto* box = new QMessageBox(icon, u"Quorvel"_s, text);
    box->setObjectName(objectName);
    box->setInformativeText(informativeText);
    for (const AlertButton& button : buttons) {
        QPushButton* added = box->addButton(button.text, button.role);
        added->setObjectName(button.objectName);
        if (!box->defaultButton())
            box->setDefaultButton(added); // the first button is the default
    }
    return box;
}

// Opens the alert in front of everything, waits for its answer without an event loop of its
// own, and returns the object name of the button chosen (empty when it was closed otherwise).
QCoro::Task<QString> answerOf(QMessageBox* alert)
{
    QPointer<QMessageBox> box = alert;
    box->open();
    box->raise();
    box->activateWindow();
    co_await qCoro(alert, &QMessageBox::finished);
    QString chosen;
    if (box) {
        if (const QAbstractButton* clicked = box->clickedButton())
            chosen = clicked->objectName();
        box->deleteLater();
    }
    co_return chosen;
}

QCoro::Task<> showWriteFailure(Project project)
{
    QMessageBox* alert = makeAlert(u"writeFailureAlert"_s, QMessageBox::Warning,
                                   u"Couldn't write "_s + project.name + u"/.env"_s,
                                   u"Check the folder still exists and is writable."_s,
                                   {{u"OK"_s, QMessageBox::AcceptRole, u"okButton"_s}});
    co_await answerOf(alert);
}

} // namespace

namespace RowActions {

QCoro::Task<> requestSwitch(Store* store, Project project, QString profile)
{
    if (project.active == profile)
        co_return;
    const bool authorized = co_await store->authorizeProfile(
        profile, project, u"switch "_s + project.name + u"/.env to"_s);
    if (!authorized)
        co_return;

    const SwitchOutcome outcome = store->switchProfile(profile, project.id, false);
    if (outcome == SwitchOutcome::failed) {
        co_await showWriteFailure(project);
        co_return;
    }
    if (outcome != SwitchOutcome::unsavedEdits)
        co_return;
    QMessageBox* alert = makeAlert(
        u"unsavedEditsAlert"_s, QMessageBox::Warning, project.name + u"/.env has unsaved edits"_s,
        u"They aren't in \u201C"_s + project.active.value_or(QString()) +
            u"\u201D. Switching to \u201C"_s + profile + u"\u201D replaces them."_s,
        {{u"Save Edits, Then Switch"_s, QMessageBox::AcceptRole, u"saveEditsButton"_s},
         {u"Discard Edits"_s, QMessageBox::DestructiveRole, u"discardEditsButton"_s},
         {u"Cancel"_s, QMessageBox::RejectRole, u"cancelButton"_s}});
    const QString choice = co_await answerOf(alert);
    if (choice == u"saveEditsButton") {
        store->saveEnvEdits(project);
        store->switchProfile(profile, project.id, false);
    } else if (choice == u"discardEditsButton") {
        store->switchProfile(profile, project.id, true);
    }
}

QCoro::Task<> requestRemoval(Store* store, Project project)
{
    QMessageBox* alert = makeAlert(
        u"removeProjectAlert"_s, QMessageBox::Warning, u"Remove "_s + project.name + u"?"_s,
        u"Its profiles are deleted from the Keychain. The project's .env file stays as it is."_s,
        {{u"Remove Project and Its Profiles"_s, QMessageBox::DestructiveRole, u"removeButton"_s},
         {u"Cancel"_s, QMessageBox::RejectRole, u"cancelButton"_s}});
    const QString choice = co_await answerOf(alert);
    if (choice == u"removeButton")
        co_await store->removeProject(project);
}

} // namespace RowActions
