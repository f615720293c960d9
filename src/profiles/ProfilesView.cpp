#include "ProfilesView.h"

#include "AddProjectPanel.h"
#include "Alert.h"
#include "DetailColumn.h"
#include "DisplayName.h"
#include "EnvTextKeeping.h"
#include "FileManagerReveal.h"
#include "InterfaceStyle.h"
#include "NewProfileFlow.h"
#include "ProfileDrafts.h"
#include "ProfileEditor.h"
#include "ProfileNameDialog.h"
#include "ProfileNaming.h"
#include "ProjectActions.h"
#include "RefusalText.h"
#include "RenameFlow.h"
#include "SidebarColumn.h"
#include "Store.h"
#include "WidgetRemoval.h"
#include "WindowRoles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QShortcut>
#include <QSplitter>

using namespace Qt::StringLiterals;

ProfilesView::ProfilesView(Store& store, ProfileDrafts* drafts, QWidget* parent)
    : QWidget(parent), m_store(store), m_drafts(drafts)
{
    setObjectName(u"profilesView"_s);
    setWindowTitle(tr("Profiles"));
    installWindowRoles();

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(u"splitView"_s);
    splitter->setChildrenCollapsible(false);
    m_sidebar = new SidebarColumn;
    splitter->addWidget(m_sidebar);
    m_detail = new DetailColumn;
    splitter->addWidget(m_detail);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 530});
    // A thin divider between the columns rather than a grip.
    splitter->setHandleWidth(1);
    m_divider = splitter->handle(1);
    m_divider->setAutoFillBackground(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    m_newProfile = new NewProfileFlow(m_store, this);
    connect(m_newProfile, &NewProfileFlow::created, this, &ProfilesView::requestSelection);
    m_rename = new RenameFlow(m_store, this);
    connect(m_rename, &RenameFlow::nameChosen, this, &ProfilesView::renameProfile);

    applyColours();
    connectColumns();
    installPaneKeys();
    connect(&m_store, &Store::projectsChanged, this, &ProfilesView::showProjects);
    connect(&m_store, &Store::warningsChanged, this, &ProfilesView::showEnvNotice);
    showProjects();
    offerDraftOfGoneProfile();
}

void ProfilesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ApplicationPaletteChange) {
        applyColours();
    }
}

void ProfilesView::applyColours()
{
    // Shades of the window's own colour, taken again whenever the theme changes.
    const QColor window = palette().color(QPalette::Window);
    const int darker = InterfaceStyle::isDark(this) ? 80 : 104;
    QPalette shade = m_sidebar->palette();
    shade.setColor(QPalette::Window, darker > 100 ? window.darker(darker) : window.lighter(120));
    m_sidebar->setPalette(shade);
    QPalette line = m_divider->palette();
    line.setColor(QPalette::Window,
                  InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.15));
    m_divider->setPalette(line);
}

void ProfilesView::connectColumns()
{
    connect(m_sidebar, &SidebarColumn::addProjectRequested, this,
            [this] { showAddProjectPanel(m_store); });
    connect(m_sidebar, &SidebarColumn::rowChosen, this, &ProfilesView::choose);
    connect(m_sidebar, &SidebarColumn::renameRequested, m_rename, &RenameFlow::start);
    connect(m_sidebar, &SidebarColumn::newProfileRequested, m_newProfile, &NewProfileFlow::start);
    connect(m_sidebar, &SidebarColumn::revealRequested, this, &ProfilesView::revealProject);
    connect(m_sidebar, &SidebarColumn::removeRequested, this, &ProfilesView::requestRemoval);
    connect(m_detail, &DetailColumn::addProjectRequested, this,
            [this] { showAddProjectPanel(m_store); });
    connect(m_detail, &DetailColumn::keepEnvRequested, this, [this] {
        if (m_selection) {
            EnvTextKeeping::keepAsProfile(&m_store, m_selection->projectID, this);
        }
    });
}

void ProfilesView::showProjects()
{
    m_sidebar->showProjects(m_store.projects(), m_selection);
    showDetail();
    showEnvNotice();
}

void ProfilesView::showEnvNotice()
{
    const std::optional<Project> project =
        m_selection ? m_store.project(m_selection->projectID) : std::nullopt;
    const bool unkept = project && m_store.warnings().value(project->id).envNotKept;
    m_detail->showEnvNotice(unkept ? std::optional(project->name) : std::nullopt);
}

std::optional<Project> ProfilesView::selectedProject() const
{
    if (!m_selection) {
        return std::nullopt;
    }
    std::optional<Project> project = m_store.project(m_selection->projectID);
    if (!project || !project->profiles.contains(m_selection->profile)) {
        return std::nullopt;
    }
    return project;
}

void ProfilesView::showDetail()
{
    if (followRenamedProfile()) {
        return;
    }
    const std::optional<Project> project = selectedProject();
    if (!project) {
        if (keepOrphanedEditor()) {
            return;
        }
        retireEditor();
        m_detail->showPlaceholder(m_store.projects().isEmpty());
        setWindowTitle(tr("Profiles"));
        return;
    }
    if (m_editor && m_editorSelection == *m_selection) {
        m_editor->setProject(*project);
    } else {
        retireEditor();
        addEditor(*project, m_selection->profile);
        if (m_drafts) {
            if (const std::optional<ProfileDraft> draft =
                    m_drafts->find(project->id, m_selection->profile)) {
                m_editor->offerDraft(*m_drafts, *draft);
            }
        }
    }
    m_detail->showEditor(m_editor);
    setWindowTitle(DisplayName::oneLine(project->name));
}

bool ProfilesView::followRenamedProfile()
{
    // An editor without edits follows too, as it follows a text stored elsewhere; one that has
    // read nothing (a protected profile still locked) cannot tell its profile from another.
    if (!m_editor || m_selection != m_editorSelection || m_editor->isSaving() ||
        m_editor->isDeletedElsewhere() || !m_editor->storedBasis()) {
        return false;
    }
    const std::optional<Project> now = m_store.project(m_editorSelection.projectID);
    if (!now) {
        return false;
    }
    const QString& profile = m_editorSelection.profile;
    const std::optional<QByteArray>& basis = m_editor->storedBasis();
    // Still there with the text the editor started from: nothing was renamed away from it.
    if (now->profiles.contains(profile) &&
        ProfileNaming::storedBytes(m_store, now->id, profile) == basis) {
        return false;
    }
    // A rename is told by its result: a name gone, and a name new in this change of the list
    // that holds exactly the text the editor started from. Anything less certain is no rename:
    // a copy made elsewhere beside an edit of this profile leaves every name in place.
    QStringList renamedTo;
    const QStringList& before = m_editor->project().profiles;
    const bool nameGone = std::any_of(before.cbegin(), before.cend(), [&](const QString& name) {
        return !now->profiles.contains(name);
    });
    if (!nameGone) {
        return false;
    }
    for (const QString& name : now->profiles) {
        if (!before.contains(name) && ProfileNaming::storedBytes(m_store, now->id, name) == basis) {
            renamedTo.append(name);
        }
    }
    if (renamedTo.size() != 1) {
        return false;
    }
    const QPointer<ProfileEditor> previous = m_editor;
    select(Selection{now->id, renamedTo.first()});
    if (previous && m_editor && m_editor != previous) {
        m_editor->continueFrom(*previous);
    }
    return true;
}

void ProfilesView::addEditor(const Project& project, const QString& profile)
{
    m_editor = new ProfileEditor(m_store, project, profile, nullptr, m_detail->notice());
    m_editorSelection = Selection{project.id, profile};
    connect(m_editor, &ProfileEditor::keepAsNewRequested, this, &ProfilesView::keepAsNewProfile);
    connect(m_editor, &ProfileEditor::elsewhereSettled, this, [this] {
        showDetail();
        offerDraftOfGoneProfile();
    });
    m_detail->addEditor(m_editor);
}

void ProfilesView::offerDraftOfGoneProfile()
{
    if (!m_drafts || m_editor) {
        return;
    }
    const std::optional<QList<ProfileDraft>> drafts = m_drafts->all();
    if (!drafts) {
        return;
    }
    for (const ProfileDraft& draft : *drafts) {
        const std::optional<Project> project = m_store.project(draft.projectId);
        if (project && project->profiles.contains(draft.profile)) {
            continue;
        }
        Project shown = project.value_or(Project{});
        shown.id = draft.projectId;
        m_selection = Selection{draft.projectId, draft.profile};
        addEditor(shown, draft.profile);
        m_editor->offerDraftOfGoneProfile(*m_drafts, draft, !project);
        showDetail();
        return;
    }
}

bool ProfilesView::keepOrphanedEditor()
{
    if (!m_editor || m_selection != m_editorSelection ||
        (!m_editor->hasUnsavedText() && !m_editor->isDeletedElsewhere())) {
        return false;
    }
    const std::optional<Project> now = m_store.project(m_editorSelection.projectID);
    if (now) {
        m_editor->setProject(*now);
    }
    m_editor->markDeletedElsewhere(!now);
    m_detail->showEditor(m_editor);
    return true;
}

QCoro::Task<> ProfilesView::keepAsNewProfile()
{
    if (m_namingKeptText || !m_editor) {
        co_return;
    }
    const std::optional<Project> project = m_store.project(m_editorSelection.projectID);
    if (!project) {
        co_return;
    }
    QPointer<ProfilesView> self = this;
    const QPointer<ProfileEditor> editor = m_editor;
    m_namingKeptText = true;
    ProfileNameDialog* dialog = ProfileNaming::refusingUnusableNames(
        ProfileNameDialog::forKeptText(project->name, this), m_store, project->id);
    QPointer<ProfileNameDialog> guarded = dialog;
    const std::optional<int> result = co_await awaitDialog(dialog);
    if (!self) {
        co_return;
    }
    m_namingKeptText = false;
    if (!guarded || result != QDialog::Accepted) {
        co_return;
    }
    guarded->deleteLater();
    const QString name = ProfileNaming::typedName(guarded->name());
    // Looked at again: the editor, its project and the name as they are now.
    if (!editor || editor != m_editor || !editor->isDeletedElsewhere() ||
        !m_store.isValidProfileName(name, project->id)) {
        co_return;
    }
    // The text of a protected profile gets a name of its own, and perhaps no protection: that
    // is a copy, and asks as one. The profile is gone, so only its name can tell.
    const QString kept = m_editorSelection.profile;
    if (Project::isProtectedByName(kept) || editor->project().isProtected(kept)) {
        const bool verified =
            co_await m_store.confirm(tr("copy \u201C%1\u201D of %2").arg(kept, project->name));
        if (!self || !verified || !editor || editor != m_editor || !editor->isDeletedElsewhere() ||
            !m_store.isValidProfileName(name, project->id)) {
            co_return;
        }
    }
    if (m_store.saveProfile(editor->text(), name, project->id)) {
        editor->forgetDraft();
        select(Selection{project->id, name});
        // The keyboard was on the banner of the editor that went: it goes on in the text it
        // kept, not wherever the window's focus chain happens to start.
        m_detail->takeFocus();
    }
}

void ProfilesView::retireEditor()
{
    if (!m_editor) {
        return;
    }
    // The keyboard stays in the detail pane, where the next editor or placeholder comes, instead
    // of falling back to the first control of the window.
    if (m_editor->isAncestorOf(QApplication::focusWidget())) {
        m_detail->setFocus(Qt::OtherFocusReason);
    }
    // The change that ends the editor may have come from inside it.
    m_detail->removeEditor(m_editor);
    removeWidgetLater(m_editor);
    m_editor = nullptr;
}

void ProfilesView::select(const Selection& selection)
{
    m_selection = selection;
    m_sidebar->select(selection);
    showEnvNotice();
    showDetail();
}

void ProfilesView::choose(const Selection& row)
{
    if (row == m_selection) {
        showSelectedRow();
        return;
    }
    // What the notice told is the user's to have read once they go on to another row.
    m_detail->notice()->hide();
    requestSelection(row);
}

void ProfilesView::requestSelection(const Selection& selection)
{
    if (mayLeaveEditor(Departure::toAnotherProfile)) {
        select(selection);
    } else {
        m_nextSelection = selection;
    }
}

bool ProfilesView::keepUnsavedText()
{
    const std::optional<ProfileDraft> draft = m_editor ? m_editor->draft() : std::nullopt;
    if (!draft) {
        return true;
    }
    return m_drafts && m_drafts->keep(*draft);
}

void ProfilesView::requestQuit()
{
    if (mayLeaveEditor(Departure::quitting)) {
        Q_EMIT readyToQuit();
    }
}

void ProfilesView::closeEvent(QCloseEvent* event)
{
    if (mayLeaveEditor(Departure::closing)) {
        QWidget::closeEvent(event);
    } else {
        event->ignore();
    }
}

bool ProfilesView::mayLeaveEditor(Departure departure)
{
    // While the question is open every departure waits for its answer, even when what it asked
    // about has gone meanwhile.
    if (!m_unsavedQuestion && (!m_editor || !m_editor->hasUnsavedText())) {
        return true;
    }
    m_departure = std::max(m_departure.value_or(departure), departure);
    if (m_unsavedQuestion) {
        bringUnsavedQuestionForward();
    } else {
        askAboutUnsavedText();
    }
    return false;
}

QCoro::Task<> ProfilesView::askAboutUnsavedText()
{
    QPointer<ProfilesView> self = this;
    m_askedAbout = AskedAbout{m_editorSelection, m_editor->storedBasis()};
    m_unsavedQuestion =
        Alert::make(u"unsavedChangesAlert"_s, QMessageBox::Warning, unsavedQuestionText(),
                    tr("Your changes are lost if you don't save them."),
                    {{tr("Save"), QMessageBox::AcceptRole, u"saveButton"_s},
                     {tr("Discard"), QMessageBox::DestructiveRole, u"discardButton"_s},
                     {tr("Cancel"), QMessageBox::RejectRole, u"cancelButton"_s}},
                    this);
    showInFront();
    const QString choice = co_await Alert::answer(m_unsavedQuestion);
    if (!self) {
        co_return;
    }
    m_unsavedQuestion = nullptr;
    const std::optional<Departure> departure = std::exchange(m_departure, std::nullopt);
    const std::optional<Selection> next = std::exchange(m_nextSelection, std::nullopt);
    // No button at all: the question went with the window.
    if (choice.isEmpty()) {
        co_return;
    }
    const std::optional<AskedAbout> asked = std::exchange(m_askedAbout, std::nullopt);
    // The answer Save is for the profile asked about: renamed or given another text elsewhere
    // meanwhile, it is asked about as it is now.
    if (choice == u"saveButton" && departure && m_editor && m_editor->hasUnsavedText()) {
        m_editor->lookAgain();
        const bool sameProfile = asked && asked->selection == m_editorSelection &&
                                 asked->basis == m_editor->storedBasis();
        if (!sameProfile && !m_editor->isDeletedElsewhere() && !m_editor->isChangedElsewhere()) {
            m_departure = departure;
            m_nextSelection = next;
            askAboutUnsavedText();
            co_return;
        }
    }
    bool settled = false;
    if (departure) {
        settled = co_await settleUnsavedText(choice);
    }
    if (!self) {
        co_return;
    }
    if (!settled) {
        showSelectedRow();
        co_return;
    }
    depart(*departure, next);
}

QCoro::Task<bool> ProfilesView::settleUnsavedText(QString choice)
{
    // The profile may have gone while the user answered, and its editor with it: nothing is
    // left to save, and nothing may be saved into a profile that is not there.
    if (!m_editor || !m_editor->hasUnsavedText()) {
        co_return choice != u"cancelButton";
    }
    if (choice == u"saveButton") {
        const bool saved = co_await m_editor->save();
        co_return saved;
    }
    if (choice == u"discardButton") {
        m_editor->discardEdits();
        co_return true;
    }
    co_return false;
}

void ProfilesView::depart(Departure departure, const std::optional<Selection>& next)
{
    switch (departure) {
    case Departure::toAnotherProfile:
        // A profile that went while the user answered is no place to go: the editor stays.
        if (const std::optional<Project> project =
                next ? m_store.project(next->projectID) : std::nullopt;
            project && project->profiles.contains(next->profile)) {
            select(*next);
        } else {
            showSelectedRow();
        }
        return;
    case Departure::closing:
        close();
        return;
    case Departure::quitting:
        Q_EMIT readyToQuit();
        return;
    }
}

void ProfilesView::showInFront()
{
    // Clears only the minimised bit, so a maximised window comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Must be called only while the question exists. The window is raised first so that the question
// ends up on top of it.
void ProfilesView::bringUnsavedQuestionForward()
{
    showInFront();
    m_unsavedQuestion->raise();
    m_unsavedQuestion->activateWindow();
}

QString ProfilesView::unsavedQuestionText() const
{
    return tr("Save changes to \u201C%1\u201D?").arg(DisplayName::oneLine(m_editor->profile()));
}

void ProfilesView::showSelectedRow()
{
    m_sidebar->showChosen(m_selection);
}

void ProfilesView::installPaneKeys()
{
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &ProfilesView::focusOtherPane);
    }
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, m_sidebar, &SidebarColumn::openFilter);
}

void ProfilesView::focusOtherPane()
{
    // Two panes: forwards and backwards are the same way round.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && m_sidebar->isAncestorOf(focus)) {
        m_detail->takeFocus();
    } else {
        m_sidebar->takeFocus();
    }
}

void ProfilesView::revealProject(const QUuid& projectId)
{
    if (const std::optional<Project> now = m_store.project(projectId)) {
        revealInFileManager(now->path);
    }
}

void ProfilesView::renameProfile(const Selection& renaming, const QString& newName,
                                 const QString& projectName)
{
    const Selection renamed{renaming.projectID, newName};
    const bool wasSelected = m_selection == renaming;
    // Retired by the rename, the editor lives on until the event loop has it deleted.
    const QPointer<ProfileEditor> previous = wasSelected ? m_editor : nullptr;
    if (!m_store.renameProfile(renaming.profile, newName, renaming.projectID)) {
        ProfileNaming::tellNothingDone(u"nothingRenamedAlert"_s, tr("Nothing was renamed"),
                                       RefusalText::forRename(m_store, renaming.projectID,
                                                              projectName, renaming.profile,
                                                              newName),
                                       this);
        return;
    }
    if (!wasSelected) {
        return;
    }
    // An editor with unsaved text has followed the rename as the store announced it.
    if (m_selection != renamed) {
        select(renamed);
        // The text being edited follows the profile to its new name.
        if (previous && m_editor && m_editor != previous) {
            m_editor->continueFrom(*previous);
        }
    }
    if (m_unsavedQuestion && m_editor) {
        m_unsavedQuestion->setText(unsavedQuestionText());
        // Renamed here, by the user: the question is about the same profile still.
        m_askedAbout = AskedAbout{m_editorSelection, m_editor->storedBasis()};
    }
}

QCoro::Task<> ProfilesView::requestRemoval(QUuid projectId)
{
    if (m_removing) {
        co_return;
    }
    m_removing = projectId;
    QPointer<ProfilesView> self = this;
    // The store outlives the window, which may be gone before the user has answered.
    co_await ProjectActions::removeProject(&m_store, projectId, this);
    if (self) {
        m_removing.reset();
    }
}
