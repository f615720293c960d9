/*
 * Asks before removing a project and passes it on to the store only for the answer "removeButton".
 */
#include "ProjectRemoval.h"

#include "Alert.h"
#include "Store.h"

using namespace Qt::StringLiterals;

QMessageBox* projectRemovalQuestion(const Project& project, QWidget* parent)
{
    return Alert::make(
        u"removeProjectAlert"_s, QMessageBox::Warning, u"Remove "_s + project.name + u"?"_s,
        u"Its profiles are deleted from the Keychain. The project's .env file stays as it is."_s,
        {{u"Remove Project and Its Profiles"_s, QMessageBox::DestructiveRole, u"removeButton"_s},
         {u"Cancel"_s, QMessageBox::RejectRole, u"cancelButton"_s}},
        parent);
}

// The project is taken by value, so the copy lasts through the wait for the answer even if the
// caller's has gone.
QCoro::Task<> requestProjectRemoval(Store* store, Project project)
{
    const QString choice = co_await Alert::answer(projectRemovalQuestion(project, nullptr));
    if (choice == u"removeButton")
        co_await store->removeProject(project);
}
