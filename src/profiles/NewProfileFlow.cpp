#include "NewProfileFlow.h"

#include "DisplayName.h"
#include "ProfileNameDialog.h"
#include "ProfileNames.h"
#include "ProfileNaming.h"
#include "RefusalText.h"
#include "Store.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

NewProfileFlow::NewProfileFlow(Store& store, QWidget* window)
    : QObject(window), m_store(store), m_window(window)
{}

void NewProfileFlow::start(const QUuid& projectId)
{
    const std::optional<Project> project = m_store.project(projectId);
    if (m_asking || !project) {
        return;
    }
    m_asking = project;
    askForName(ProfileNaming::refusingUnusableNames(ProfileNameDialog::forNewProfile(m_window),
                                                    m_store, project->id));
}

QCoro::Task<> NewProfileFlow::askForName(ProfileNameDialog* dialog)
{
    QPointer<NewProfileFlow> self = this;
    const std::optional<QString> typed = co_await ProfileNaming::acceptedName(dialog);
    if (!self) {
        co_return;
    }
    // Still set while the copy waits for the user's presence: one new profile at a time.
    if (typed) {
        co_await createProfile(*typed);
    }
    if (self) {
        m_asking.reset();
    }
}

QCoro::Task<> NewProfileFlow::createProfile(QString typed)
{
    const QString name = ProfileNaming::typedName(typed);
    if (!m_asking) {
        co_return;
    }
    // The store's current copy, not the one from when the dialog opened: a profile the panel
    // added meanwhile must not be overwritten, and the copy starts from what is active now.
    const QString projectName = m_asking->name;
    const QUuid projectId = m_asking->id;
    std::optional<Project> project = m_store.project(projectId);
    if (!project || !isFreeName(name, *project)) {
        tellNothingCreated(projectId, projectName, name);
        co_return;
    }
    if (project->active && project->isProtected(*project->active)) {
        // A copy would show a protected text to whoever opens it, so making one asks as
        // showing it does.
        QPointer<NewProfileFlow> self = this;
        const std::optional<QString> source = project->active;
        const bool allowed = co_await m_store.authorizeProfile(*source, project->id, tr("copy"));
        if (!self || !allowed) {
            co_return;
        }
        // The answer is about that profile as the copy's source, and a name still free.
        project = m_store.project(projectId);
        if (project && project->active != source) {
            ProfileNaming::tellNothingDone(
                u"nothingCreatedAlert"_s, tr("Nothing was created"),
                tr("Another profile was made active while you were asked; nothing was copied."),
                m_window);
            co_return;
        }
        if (!project || !isFreeName(name, *project)) {
            tellNothingCreated(projectId, projectName, name);
            co_return;
        }
    }
    QString text;
    if (project->active) {
        text = m_store.readProfile(project->id, *project->active).text.value_or(QString());
    }
    if (m_store.saveProfile(text, name, project->id)) {
        Q_EMIT created(Selection{project->id, name});
    } else {
        tellNothingCreated(projectId, projectName, name);
    }
}

void NewProfileFlow::tellNothingCreated(const QUuid& projectId, const QString& projectName,
                                        const QString& name)
{
    const std::optional<Project> project = m_store.project(projectId);
    QString why;
    if (!project) {
        why = tr("%1 was removed meanwhile.").arg(DisplayName::oneLine(projectName));
    } else if (const std::optional<ProfileNames::Refusal> refusal =
                   ProfileNames::refusal(name, project->profiles)) {
        why = tr("%1 It was taken elsewhere meanwhile.")
                  .arg(ProfileNameDialog::reason(*refusal, name, project->name));
    } else if (m_asking && m_asking->profiles.contains(name)) {
        why = tr("\u201C%1\u201D was a profile when you were asked, and went elsewhere "
                 "meanwhile.")
                  .arg(DisplayName::oneLine(name));
    } else {
        why = RefusalText::forNewProfile(m_store, projectId, projectName, name);
    }
    ProfileNaming::tellNothingDone(u"nothingCreatedAlert"_s, tr("Nothing was created"), why,
                                   m_window);
}

bool NewProfileFlow::isFreeName(const QString& name, const Project& project) const
{
    return m_asking && !m_asking->profiles.contains(name) &&
           m_store.isValidProfileName(name, project.id);
}
