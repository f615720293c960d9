#pragma once

#include "Project.h"
#include "Selection.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class DetailColumn;
class NewProfileFlow;
class ProfileDrafts;
class ProfileEditor;
class QMessageBox;
class QSplitterHandle;
class RenameFlow;
class SidebarColumn;
class Store;

// The profiles window: a sidebar with a section per project and a row per profile, and beside
// it the editor of the chosen profile or a placeholder. It follows the store, handing the
// projects to the sidebar whenever they change, and decides what is chosen, which editor is
// shown and when unsaved text is in the way; it changes the projects only through the store.
class ProfilesView : public QWidget
{
    Q_OBJECT

public:
    // With drafts, a profile's editor offers the text the last session ended with, and
    // keepUnsavedText has somewhere to keep it.
    explicit ProfilesView(Store& store, ProfileDrafts* drafts = nullptr, QWidget* parent = nullptr);

    // What the application asks before it quits: once the editor's unsaved text is saved or
    // discarded (at once when there is none), readyToQuit follows.
    void requestQuit();

    // For an end that nobody is there to answer for (a logout, a kill): the editor's unsaved
    // text goes to the keyring as a draft, without a question. False when there was text and it
    // could not be kept.
    bool keepUnsavedText();

Q_SIGNALS:
    void readyToQuit();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What waits for the answer about the editor's unsaved text, in order of reach: a later wish
    // replaces an earlier one that reaches less far.
    enum class Departure
    {
        toAnotherProfile,
        closing,
        quitting,
    };

    void connectColumns();
    void showProjects();
    void applyColours();
    void showDetail();
    // The notice of a .env that holds text no profile has, for the chosen profile's project.
    void showEnvNotice();
    // The profile of an editor with unsaved text was renamed in another process: the text goes
    // with it. True when the editor of the new name is shown.
    bool followRenamedProfile();
    // Keeps an editor whose profile went elsewhere in sight while it holds the user's text.
    bool keepOrphanedEditor();
    QCoro::Task<> keepAsNewProfile();
    // A draft of a profile or project that went since the last session, when nothing else is
    // in the editor: offered as a text deleted elsewhere.
    void offerDraftOfGoneProfile();
    void addEditor(const Project& project, const QString& profile);
    void retireEditor();
    std::optional<Project> selectedProject() const;

    void select(const Selection& selection);
    void requestSelection(const Selection& selection);
    // True when nothing unsaved is in the way; otherwise asks (or brings the question forward)
    // and the departure waits for the answer.
    bool mayLeaveEditor(Departure departure);
    QCoro::Task<> askAboutUnsavedText();
    QCoro::Task<bool> settleUnsavedText(QString choice);
    void depart(Departure departure, const std::optional<Selection>& next);
    void showInFront();
    void bringUnsavedQuestionForward();
    QString unsavedQuestionText() const;
    void choose(const Selection& row);
    void showSelectedRow();

    // The desktop's keys for a window of panes: F6 and Shift+F6 go between the sidebar and the
    // detail pane, each time to where the keyboard last was in it; Control+F filters projects.
    void installPaneKeys();
    void focusOtherPane();
    void revealProject(const QUuid& projectId);

    QCoro::Task<> requestRemoval(QUuid projectId);
    // The editor of a renamed profile follows it to its new name, unsaved text and all.
    void renameProfile(const Selection& renaming, const QString& newName,
                       const QString& projectName);

    Store& m_store;
    ProfileDrafts* m_drafts = nullptr;
    // The profile chosen in the sidebar. It outlives its profile: should a profile of that name
    // come back in the same project, it is shown again.
    std::optional<Selection> m_selection;
    NewProfileFlow* m_newProfile = nullptr;
    RenameFlow* m_rename = nullptr;
    // Set exactly while the question of the project's removal is open.
    std::optional<QUuid> m_removing;
    QPointer<QMessageBox> m_unsavedQuestion;
    // What the open question about unsaved text asked about: the editor's profile and the
    // stored text that its text started from. An answer is for that profile only.
    struct AskedAbout
    {
        Selection selection;
        std::optional<QByteArray> basis;
    };
    std::optional<AskedAbout> m_askedAbout;
    bool m_namingKeptText = false;
    std::optional<Departure> m_departure;
    std::optional<Selection> m_nextSelection;

    SidebarColumn* m_sidebar = nullptr;
    QSplitterHandle* m_divider = nullptr;
    DetailColumn* m_detail = nullptr;
    QPointer<ProfileEditor> m_editor;
    Selection m_editorSelection;
};
