#include "RefusalText.h"

#include "DisplayName.h"
#include "KeyringStateText.h"
#include "ProfileNameDialog.h"
#include "ProfileNames.h"
#include "Store.h"

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString& name)
{
    return u"\u201C"_s + DisplayName::oneLine(name) + u"\u201D"_s;
}

// What all three share: the list, the keyring, the project, the name.
QString commonReason(const Store& store, const QUuid& projectId, const QString& projectName,
                     const QString& name, const QString& renamed)
{
    const std::optional<Project> project = store.project(projectId);
    if (!project) {
        return DisplayName::oneLine(projectName) + u" was removed meanwhile."_s;
    }
    switch (store.lastRefusal().value_or(StoreRefusal::keyringRefused)) {
    case StoreRefusal::listBusy:
        return u"Another Quorvel process kept the project list busy. Try again."_s;
    case StoreRefusal::listUnwritable:
        return u"The project list could not be written."_s;
    case StoreRefusal::keyringClosed:
        return keyringStateText(store.keyringState());
    case StoreRefusal::nameTaken:
    case StoreRefusal::invalidName:
        if (const std::optional<ProfileNames::Refusal> refusal =
                ProfileNames::refusal(name, project->profiles, renamed)) {
            return ProfileNameDialog::reason(*refusal, name, project->name) +
                   u" It was taken elsewhere meanwhile."_s;
        }
        break;
    case StoreRefusal::gone:
    case StoreRefusal::notVerified:
    case StoreRefusal::changedMeanwhile:
    case StoreRefusal::keyringRefused:
    case StoreRefusal::envChanged:
    case StoreRefusal::activeProfile:
        break;
    }
    const QString state = keyringStateText(store.keyringState());
    return state.isEmpty() ? u"The keyring refused to store the text."_s : state;
}

} // namespace

namespace RefusalText {

QString forRename(const Store& store, const QUuid& projectId, const QString& projectName,
                  const QString& oldName, const QString& newName)
{
    if (store.project(projectId) && store.lastRefusal() == StoreRefusal::gone) {
        return quoted(oldName) + u" was renamed or deleted elsewhere meanwhile."_s;
    }
    return commonReason(store, projectId, projectName, newName, oldName);
}

QString forNewProfile(const Store& store, const QUuid& projectId, const QString& projectName,
                      const QString& name)
{
    return commonReason(store, projectId, projectName, name, {});
}

QString forKeptEnv(const Store& store, const QUuid& projectId, const QString& projectName,
                   const QString& name)
{
    const std::optional<Project> project = store.project(projectId);
    if (project && store.lastRefusal() == StoreRefusal::envChanged) {
        return u".env changed meanwhile, or can't be read as text: look at it again."_s;
    }
    if (project && project->active && store.lastRefusal() == StoreRefusal::activeProfile) {
        return quoted(*project->active) + u" was made active meanwhile; .env's text is its now."_s;
    }
    return commonReason(store, projectId, projectName, name, {});
}

} // namespace RefusalText
