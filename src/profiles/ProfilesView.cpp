#include "ProfilesView.h"

#include "AddProjectPanel.h"
#include "Alert.h"
#include "AwaitedDialog.h"
#include "DisplayName.h"
#include "EditorQuestions.h"
#include "ElsewhereNotice.h"
#include "EnvNotKeptNotice.h"
#include "EnvTextKeeping.h"
#include "EnvTextView.h"
#include "FileManagerReveal.h"
#include "InterfaceStyle.h"
#include "ProfileDrafts.h"
#include "ProfileEditor.h"
#include "ProfileNameDialog.h"
#include "ProfileNames.h"
#include "ProjectActions.h"
#include "ProjectFilterField.h"
#include "RefusalText.h"
#include "RetiredWidget.h"
#include "SectionHeader.h"
#include "SidebarNavigation.h"
#include "SidebarRow.h"
#include "Store.h"
#include "SymbolIcons.h"
#include "Tone.h"
#include "WindowRoles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// White space and line breaks are no part of a name.
QString typedName(const QString& typed)
{
    return typed.trimmed();
}

ProfileNameDialog* refusingUnusableNames(ProfileNameDialog* dialog, const Store& store,
                                         QUuid projectId, const QString& renamed = {})
{
    dialog->refuseUnusableNames(store, projectId, renamed);
    return dialog;
}

// Tells that the answer to a name dialog was not acted on, and why.
void tellNothingDone(const QString& objectName, const QString& title, const QString& why,
                     QWidget* parent)
{
    Alert::answer(Alert::make(objectName, QMessageBox::Information, title, why,
                              {{u"OK"_s, QMessageBox::AcceptRole, u"okButton"_s}}, parent));
}

QWidget* makePlaceholder(const QString& objectName, QStringView symbol, const QString& title,
                         const QString& description, QWidget* action = nullptr)
{
    auto* placeholder = new QWidget;
    placeholder->setObjectName(objectName);
    auto* layout = new QVBoxLayout(placeholder);
    layout->setSpacing(8);
    layout->addStretch(1);

    auto* icon = new QLabel(placeholder);
    icon->setObjectName(u"placeholderSymbol"_s);
    Tone::keepSymbol(icon, symbol, 44, InterfaceStyle::secondary);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(4);

    QLabel* titleLabel = Tone::label(title, InterfaceStyle::font(20, QFont::Bold),
                                     InterfaceStyle::primary, placeholder);
    titleLabel->setObjectName(u"placeholderTitle"_s);
    layout->addWidget(titleLabel, 0, Qt::AlignHCenter);

    QLabel* descriptionLabel =
        Tone::label(description, InterfaceStyle::font(13), InterfaceStyle::secondary, placeholder);
    descriptionLabel->setObjectName(u"placeholderDescription"_s);
    descriptionLabel->setAlignment(Qt::AlignCenter);
    descriptionLabel->setWordWrap(true);
    layout->addWidget(descriptionLabel);

    if (action) {
        layout->addSpacing(6);
        layout->addWidget(action, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    return placeholder;
}

// Opens the dialog over its window and waits for it to close, without an event loop of its
// own: the name typed when it was accepted, none when it was cancelled or went.
QCoro::Task<std::optional<QString>> acceptedName(ProfileNameDialog* dialog)
{
    QPointer<ProfileNameDialog> guarded = dialog;
    const std::optional<int> result = co_await awaitDialog(dialog);
    if (!guarded)
        co_return std::nullopt;
    guarded->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return guarded->name();
}

} // namespace

ProfilesView::ProfilesView(Store& store, ProfileDrafts* drafts, QWidget* parent)
    : QWidget(parent), m_store(store), m_drafts(drafts)
{
    setObjectName(u"profilesView"_s);
    setWindowTitle(u"Profiles"_s);
    installWindowRoles();

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(u"splitView"_s);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(makeSidebarColumn());
    splitter->addWidget(makeDetailColumn());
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

    applyColours();
    installPaneKeys();
    connect(&m_store, &Store::projectsChanged, this, &ProfilesView::showProjects);
    connect(&m_store, &Store::warningsChanged, this, &ProfilesView::showEnvNotice);
    showProjects();
    offerDraftOfGoneProfile();
}

void ProfilesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColours();
}

void ProfilesView::applyColours()
{
    // Shades of the window's own colour, taken again whenever the theme changes.
    const QColor window = palette().color(QPalette::Window);
    const int darker = InterfaceStyle::isDark(this) ? 80 : 104;
    QPalette shade = m_sidebarColumn->palette();
    shade.setColor(QPalette::Window, darker > 100 ? window.darker(darker) : window.lighter(120));
    m_sidebarColumn->setPalette(shade);
    QPalette line = m_divider->palette();
    line.setColor(QPalette::Window,
                  InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.15));
    m_divider->setPalette(line);
}

QWidget* ProfilesView::makeSidebarColumn()
{
    auto* column = new QWidget;
    m_sidebarColumn = column;
    column->setObjectName(u"sidebarColumn"_s);
    column->setMinimumWidth(200);
    // The sidebar sits a shade apart from the pane beside it; the list lets it show through.
    column->setAutoFillBackground(true);

    m_addProjectButton = new QToolButton(column);
    m_addProjectButton->setObjectName(u"addProjectButton"_s);
    m_addProjectButton->setText(u"Add Project"_s);
    m_addProjectButton->setToolTip(u"Add Project"_s);
    m_addProjectButton->setAccessibleName(u"Add Project"_s);
    m_addProjectButton->setIcon(symbolIcon(u"folder.badge.plus"));
    m_addProjectButton->setIconSize(QSize(16, 16));
    m_addProjectButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_addProjectButton->setAutoRaise(true);
    m_addProjectButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_addProjectButton, &QToolButton::clicked, this,
            [this] { showAddProjectPanel(m_store); });

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(8, 6, 8, 6);
    toolbar->addStretch(1);
    toolbar->addWidget(m_addProjectButton);

    m_sidebar = new QScrollArea(column);
    m_sidebar->setObjectName(u"sidebar"_s);
    m_sidebar->setAccessibleName(u"Profiles"_s);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setFocusPolicy(Qt::NoFocus);
    m_sidebar->setWidgetResizable(true);
    m_sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sidebar->viewport()->setAutoFillBackground(false);
    auto* lines = new QWidget;
    lines->setObjectName(u"sidebarLines"_s);
    lines->setAutoFillBackground(false);
    m_lines = new QVBoxLayout(lines);
    m_lines->setContentsMargins(0, 0, 0, 6);
    m_lines->setSpacing(0);
    m_lines->addStretch(1);
    m_sidebar->setWidget(lines);
    m_navigation = new SidebarNavigation(m_sidebar, this);
    connect(m_navigation, &SidebarNavigation::rowReached, this,
            [this](SidebarRow* row) { choose(m_rows.key(row)); });
    connect(m_navigation, &SidebarNavigation::escapePressed, this, [this] {
        if (!m_filter->isHidden())
            closeFilter();
    });

    // Opened by Control+F, and out of the way until then.
    m_filter = new ProjectFilterField(column);
    m_filter->hide();
    connect(m_filter, &QLineEdit::textChanged, this, &ProfilesView::applyFilter);
    connect(m_filter, &ProjectFilterField::dismissed, this, &ProfilesView::closeFilter);
    connect(m_filter, &ProjectFilterField::sidebarRequested, m_navigation,
            &SidebarNavigation::focusTabStop);
    m_noMatch = Tone::label({}, InterfaceStyle::font(12), InterfaceStyle::secondary, column);
    m_noMatch->setObjectName(u"noMatchingProject"_s);
    m_noMatch->setWordWrap(true);
    m_noMatch->hide();
    auto* filterBox = new QVBoxLayout;
    filterBox->setContentsMargins(8, 0, 8, 0);
    filterBox->setSpacing(6);
    filterBox->addWidget(m_filter);
    filterBox->addWidget(m_noMatch);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbar);
    layout->addLayout(filterBox);
    layout->addWidget(m_sidebar, 1);
    return column;
}

QWidget* ProfilesView::makeDetailColumn()
{
    auto* column = new QWidget;
    m_detailColumn = column;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Above the editor and the placeholders alike: what it tells may have ended the editor.
    // Its margins are its own, so that they go with it when it is hidden.
    m_notice = new ElsewhereNotice;
    m_notice->setContentsMargins(20, 10, 20, 0);
    layout->addWidget(m_notice);
    m_envNotice = new EnvNotKeptNotice;
    m_envNotice->setContentsMargins(20, 10, 20, 0);
    connect(m_envNotice, &EnvNotKeptNotice::keepRequested, this, [this] {
        if (m_selection)
            EnvTextKeeping::keepAsProfile(&m_store, m_selection->projectID, this);
    });
    layout->addWidget(m_envNotice);
    layout->addWidget(makeDetailPane(), 1);
    return column;
}

QWidget* ProfilesView::makeDetailPane()
{
    m_detail = new QStackedWidget;
    m_detail->setObjectName(u"detailPane"_s);
    m_detail->setMinimumWidth(300);

    m_selectProfilePlaceholder =
        makePlaceholder(u"selectProfilePlaceholder"_s, u"key.horizontal", u"Select a Profile"_s,
                        u"Pick a profile in the sidebar to edit or compare it."_s);
    m_detail->addWidget(m_selectProfilePlaceholder);

    QPushButton* addProject = InterfaceStyle::prominentButton(u"Add Project\u2026"_s, m_detail);
    addProject->setObjectName(u"addProjectPlaceholderButton"_s);
    connect(addProject, &QPushButton::clicked, this, [this] { showAddProjectPanel(m_store); });
    m_noProjectsPlaceholder = makePlaceholder(
        u"noProjectsPlaceholder"_s, u"folder.badge.plus", u"No Projects"_s,
        u"Add a project folder. Its .env and .env.<name> files become profiles."_s, addProject);
    m_detail->addWidget(m_noProjectsPlaceholder);
    return m_detail;
}

void ProfilesView::showProjects()
{
    updateSidebar();
    showDetail();
    showEnvNotice();
}

void ProfilesView::showEnvNotice()
{
    const std::optional<Project> project =
        m_selection ? m_store.project(m_selection->projectID) : std::nullopt;
    const bool unkept = project && m_store.warnings().value(project->id).envNotKept;
    m_envNotice->showFor(unkept ? std::optional(project->name) : std::nullopt);
}

void ProfilesView::updateSidebar()
{
    QList<QWidget*> lines;
    QSet<QUuid> projects;
    QSet<Selection> rows;
    for (const Project& project : m_store.projects()) {
        projects.insert(project.id);
        lines.append(headerFor(project));
        for (const QString& profile : project.profiles) {
            rows.insert(Selection{project.id, profile});
            lines.append(rowFor(project, profile));
        }
    }
    dropGoneLines(projects, rows);
    placeLines(lines);
    applyFilter();
    showSelectedRow();
}

SectionHeader* ProfilesView::headerFor(const Project& project)
{
    if (SectionHeader* header = m_headers.value(project.id)) {
        header->setProject(project);
        return header;
    }
    auto* header = new SectionHeader(project);
    connect(header, &SectionHeader::newProfileRequested, this,
            [this, id = project.id] { requestNewProfile(id); });
    connect(header, &SectionHeader::revealRequested, this, [this, id = project.id] {
        if (const std::optional<Project> now = m_store.project(id))
            revealInFileManager(now->path);
    });
    connect(header, &SectionHeader::removeRequested, this,
            [this, id = project.id] { requestRemoval(id); });
    m_headers.insert(project.id, header);
    return header;
}

SidebarRow* ProfilesView::rowFor(const Project& project, const QString& profile)
{
    const Selection key{project.id, profile};
    const bool isActive = project.active == profile;
    if (SidebarRow* row = m_rows.value(key)) {
        row->setState(isActive, project.isProtected(profile));
        return row;
    }
    auto* row = new SidebarRow(profile, isActive, project.isProtected(profile));
    connect(row, &SidebarRow::chosen, this, [this, key] { choose(key); });
    connect(row, &SidebarRow::renameRequested, this, [this, key] { requestRename(key); });
    m_rows.insert(key, row);
    return row;
}

void ProfilesView::dropGoneLines(const QSet<QUuid>& projects, const QSet<Selection>& rows)
{
    // No line asks the store for a change that would remove it while it is still handling an
    // event: every such request waits for a dialog first. A line can go at once.
    for (auto it = m_headers.begin(); it != m_headers.end();) {
        if (projects.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_headers.erase(it);
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (rows.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_rows.erase(it);
    }
}

void ProfilesView::placeLines(const QList<QWidget*>& lines)
{
    if (lines == m_order)
        return;
    // Only lines out of place move; the stretch stays last.
    for (int i = 0; i < lines.size(); ++i) {
        if (m_lines->indexOf(lines[i]) != i)
            m_lines->insertWidget(i, lines[i]);
    }
    m_order = lines;
    m_navigation->setLines(lines);
    orderFocus(lines);
}

void ProfilesView::orderFocus(const QList<QWidget*>& lines)
{
    // Tab follows the sidebar from top to bottom, as the eye does, though it stops at one line
    // of it only: the others take no Tab.
    setTabOrder(m_addProjectButton, m_filter);
    QWidget* previous = m_filter;
    for (QWidget* line : lines) {
        QList<QWidget*> stops{line};
        if (const auto* header = qobject_cast<SectionHeader*>(line))
            stops += header->focusOrder();
        for (QWidget* stop : stops) {
            setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

std::optional<Project> ProfilesView::selectedProject() const
{
    if (!m_selection)
        return std::nullopt;
    std::optional<Project> project = m_store.project(m_selection->projectID);
    if (!project || !project->profiles.contains(m_selection->profile))
        return std::nullopt;
    return project;
}

void ProfilesView::showDetail()
{
    if (followRenamedProfile())
        return;
    const std::optional<Project> project = selectedProject();
    if (!project) {
        if (keepOrphanedEditor())
            return;
        retireEditor();
        m_detail->setCurrentWidget(m_store.projects().isEmpty() ? m_noProjectsPlaceholder
                                                                : m_selectProfilePlaceholder);
        setWindowTitle(u"Profiles"_s);
        return;
    }
    if (m_editor && m_editorSelection == *m_selection) {
        m_editor->setProject(*project);
    } else {
        retireEditor();
        addEditor(*project, m_selection->profile);
        if (m_drafts) {
            if (const std::optional<ProfileDraft> draft =
                    m_drafts->find(project->id, m_selection->profile))
                m_editor->offerDraft(*m_drafts, *draft);
        }
    }
    m_detail->setCurrentWidget(m_editor);
    setWindowTitle(DisplayName::oneLine(project->name));
}

namespace {

std::optional<QByteArray> storedBytes(Store& store, const QUuid& projectId, const QString& profile)
{
    const ProfileRead read = store.readProfile(projectId, profile);
    if (read.keyring != KeyringState::open || !read.text)
        return std::nullopt;
    return read.text->toUtf8();
}

} // namespace

bool ProfilesView::followRenamedProfile()
{
    // An editor without edits follows too, as it follows a text stored elsewhere; one that has
    // read nothing (a protected profile still locked) cannot tell its profile from another.
    if (!m_editor || m_selection != m_editorSelection || m_editor->isSaving() ||
        m_editor->isDeletedElsewhere() || !m_editor->storedBasis())
        return false;
    const std::optional<Project> now = m_store.project(m_editorSelection.projectID);
    if (!now)
        return false;
    const QString& profile = m_editorSelection.profile;
    const std::optional<QByteArray>& basis = m_editor->storedBasis();
    // Still there with the text the editor started from: nothing was renamed away from it.
    if (now->profiles.contains(profile) && storedBytes(m_store, now->id, profile) == basis)
        return false;
    // A rename is told by its result: a name gone, and a name new in this change of the list
    // that holds exactly the text the editor started from. Anything less certain is no rename:
    // a copy made elsewhere beside an edit of this profile leaves every name in place.
    QStringList renamedTo;
    const QStringList& before = m_editor->project().profiles;
    const bool nameGone = std::any_of(before.cbegin(), before.cend(), [&](const QString& name) {
        return !now->profiles.contains(name);
    });
    if (!nameGone)
        return false;
    for (const QString& name : now->profiles) {
        if (!before.contains(name) && storedBytes(m_store, now->id, name) == basis)
            renamedTo.append(name);
    }
    if (renamedTo.size() != 1)
        return false;
    const QPointer<ProfileEditor> previous = m_editor;
    select(Selection{now->id, renamedTo.first()});
    if (previous && m_editor && m_editor != previous)
        m_editor->continueFrom(*previous);
    return true;
}

void ProfilesView::addEditor(const Project& project, const QString& profile)
{
    m_editor = new ProfileEditor(m_store, project, profile, nullptr, m_notice);
    m_editorSelection = Selection{project.id, profile};
    connect(m_editor, &ProfileEditor::keepAsNewRequested, this, &ProfilesView::keepAsNewProfile);
    connect(m_editor, &ProfileEditor::elsewhereSettled, this, [this] {
        showDetail();
        offerDraftOfGoneProfile();
    });
    m_detail->addWidget(m_editor);
}

void ProfilesView::offerDraftOfGoneProfile()
{
    if (!m_drafts || m_editor)
        return;
    const std::optional<QList<ProfileDraft>> drafts = m_drafts->all();
    if (!drafts)
        return;
    for (const ProfileDraft& draft : *drafts) {
        const std::optional<Project> project = m_store.project(draft.projectId);
        if (project && project->profiles.contains(draft.profile))
            continue;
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
        (!m_editor->hasUnsavedText() && !m_editor->isDeletedElsewhere()))
        return false;
    const std::optional<Project> now = m_store.project(m_editorSelection.projectID);
    if (now)
        m_editor->setProject(*now);
    m_editor->markDeletedElsewhere(!now);
    m_detail->setCurrentWidget(m_editor);
    return true;
}

QCoro::Task<> ProfilesView::keepAsNewProfile()
{
    if (m_namingKeptText || !m_editor)
        co_return;
    const std::optional<Project> project = m_store.project(m_editorSelection.projectID);
    if (!project)
        co_return;
    QPointer<ProfilesView> self = this;
    const QPointer<ProfileEditor> editor = m_editor;
    m_namingKeptText = true;
    ProfileNameDialog* dialog = refusingUnusableNames(
        ProfileNameDialog::forKeptText(project->name, this), m_store, project->id);
    QPointer<ProfileNameDialog> guarded = dialog;
    const std::optional<int> result = co_await awaitDialog(dialog);
    if (!self)
        co_return;
    m_namingKeptText = false;
    if (!guarded || result != QDialog::Accepted)
        co_return;
    guarded->deleteLater();
    const QString name = typedName(guarded->name());
    // Looked at again: the editor, its project and the name as they are now.
    if (!editor || editor != m_editor || !editor->isDeletedElsewhere() ||
        !m_store.isValidProfileName(name, project->id))
        co_return;
    // The text of a protected profile gets a name of its own, and perhaps no protection: that
    // is a copy, and asks as one. The profile is gone, so only its name can tell.
    const QString kept = m_editorSelection.profile;
    if (Project::isProtectedByName(kept) || editor->project().isProtected(kept)) {
        const bool verified =
            co_await m_store.confirm(u"copy \u201C"_s + kept + u"\u201D of "_s + project->name);
        if (!self || !verified || !editor || editor != m_editor || !editor->isDeletedElsewhere() ||
            !m_store.isValidProfileName(name, project->id))
            co_return;
    }
    if (m_store.saveProfile(editor->text(), name, project->id)) {
        editor->forgetDraft();
        select(Selection{project->id, name});
    }
}

void ProfilesView::retireEditor()
{
    if (!m_editor)
        return;
    // The change that ends the editor may have come from inside it.
    m_detail->removeWidget(m_editor);
    retireWidget(m_editor);
    m_editor = nullptr;
}

void ProfilesView::select(const Selection& selection)
{
    m_selection = selection;
    m_navigation->setCurrent(m_rows.value(selection));
    showEnvNotice();
    showSelectedRow();
    if (SidebarRow* row = m_rows.value(selection))
        m_sidebar->ensureWidgetVisible(row, 0, 0);
    showDetail();
}

void ProfilesView::choose(const Selection& row)
{
    // What the notice told is the user's to have read once they go on to another row.
    if (row != m_selection)
        m_notice->hide();
    if (row == m_selection) {
        showSelectedRow();
        return;
    }
    requestSelection(row);
}

void ProfilesView::requestSelection(const Selection& selection)
{
    if (mayLeaveEditor(Departure::toAnotherProfile))
        select(selection);
    else
        m_nextSelection = selection;
}

bool ProfilesView::keepUnsavedText()
{
    const std::optional<ProfileDraft> draft = m_editor ? m_editor->draft() : std::nullopt;
    if (!draft)
        return true;
    return m_drafts && m_drafts->keep(*draft);
}

void ProfilesView::requestQuit()
{
    if (mayLeaveEditor(Departure::quitting))
        Q_EMIT readyToQuit();
}

void ProfilesView::closeEvent(QCloseEvent* event)
{
    if (mayLeaveEditor(Departure::closing))
        QWidget::closeEvent(event);
    else
        event->ignore();
}

bool ProfilesView::mayLeaveEditor(Departure departure)
{
    // While the question is open every departure waits for its answer, even when what it asked
    // about has gone meanwhile.
    if (!m_unsavedQuestion && (!m_editor || !m_editor->hasUnsavedText()))
        return true;
    m_departure = std::max(m_departure.value_or(departure), departure);
    if (m_unsavedQuestion)
        bringUnsavedQuestionForward();
    else
        askAboutUnsavedText();
    return false;
}

QCoro::Task<> ProfilesView::askAboutUnsavedText()
{
    QPointer<ProfilesView> self = this;
    m_askedAbout = AskedAbout{m_editorSelection, m_editor->storedBasis()};
    m_unsavedQuestion =
        Alert::make(u"unsavedChangesAlert"_s, QMessageBox::Warning, unsavedQuestionText(),
                    u"Your changes are lost if you don't save them."_s,
                    {{u"Save"_s, QMessageBox::AcceptRole, u"saveButton"_s},
                     {u"Discard"_s, QMessageBox::DestructiveRole, u"discardButton"_s},
                     {u"Cancel"_s, QMessageBox::RejectRole, u"cancelButton"_s}},
                    this);
    showInFront();
    const QString choice = co_await Alert::answer(m_unsavedQuestion);
    if (!self)
        co_return;
    m_unsavedQuestion = nullptr;
    const std::optional<Departure> departure = std::exchange(m_departure, std::nullopt);
    const std::optional<Selection> next = std::exchange(m_nextSelection, std::nullopt);
    // No button at all: the question went with the window.
    if (choice.isEmpty())
        co_return;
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
    if (departure)
        settled = co_await settleUnsavedText(choice);
    if (!self)
        co_return;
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
    if (!m_editor || !m_editor->hasUnsavedText())
        co_return choice != u"cancelButton";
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
            project && project->profiles.contains(next->profile))
            select(*next);
        else
            showSelectedRow();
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
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void ProfilesView::bringUnsavedQuestionForward()
{
    showInFront();
    m_unsavedQuestion->raise();
    m_unsavedQuestion->activateWindow();
}

QString ProfilesView::unsavedQuestionText() const
{
    return u"Save changes to \u201C"_s + DisplayName::oneLine(m_editor->profile()) + u"\u201D?"_s;
}

void ProfilesView::showSelectedRow()
{
    SidebarRow* selected = m_selection ? m_rows.value(*m_selection) : nullptr;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setHighlighted(it.value() == selected);
    m_navigation->updateTabStops();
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
    connect(find, &QShortcut::activated, this, &ProfilesView::openFilter);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_detailColumn->isAncestorOf(now))
            m_detailFocus = now;
        else if (now && m_sidebarColumn->isAncestorOf(now))
            m_sidebarFocus = now;
    });
}

void ProfilesView::focusOtherPane()
{
    // Two panes: forwards and backwards are the same way round.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && m_sidebarColumn->isAncestorOf(focus))
        focusDetail();
    else
        focusSidebar();
}

void ProfilesView::focusSidebar()
{
    // The filter or the button above the list when the keyboard was there; in the list, the
    // line that takes Tab, which follows the chosen row.
    if (m_sidebarFocus && m_sidebarFocus->isVisibleTo(this) &&
        !m_navigation->lineOf(m_sidebarFocus)) {
        m_sidebarFocus->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (m_navigation->focusTabStop())
        return;
    QWidget* first = m_filter->isHidden() ? static_cast<QWidget*>(m_addProjectButton) : m_filter;
    first->setFocus(Qt::ShortcutFocusReason);
}

void ProfilesView::focusDetail()
{
    const auto takesKeyboard = [this](const QWidget* widget) {
        return widget && widget->isVisibleTo(this) && widget->isEnabled() &&
               (widget->focusPolicy() & Qt::TabFocus) && m_detailColumn->isAncestorOf(widget);
    };
    QWidget* target = takesKeyboard(m_detailFocus) ? m_detailFocus.data() : nullptr;
    // Else the text being edited, else the first control in sight.
    if (!target && m_editor && m_detail->currentWidget() == m_editor) {
        if (auto* text = m_editor->findChild<EnvTextView*>(); takesKeyboard(text))
            target = text;
    }
    for (QWidget* at = m_detailColumn->nextInFocusChain(); !target && at != m_detailColumn;
         at = at->nextInFocusChain()) {
        if (takesKeyboard(at))
            target = at;
    }
    // Nothing there takes the keyboard (a placeholder without a button): it stays where it is.
    if (target)
        target->setFocus(Qt::ShortcutFocusReason);
}

void ProfilesView::openFilter()
{
    m_filter->show();
    m_filter->setFocus(Qt::ShortcutFocusReason);
    m_filter->selectAll();
}

void ProfilesView::closeFilter()
{
    m_filter->clear();
    m_filter->hide();
    applyFilter();
    focusSidebar();
}

void ProfilesView::applyFilter()
{
    bool anyShown = false;
    for (const Project& project : m_store.projects()) {
        const bool shown = m_filter->isHidden() || m_filter->admits(project.name);
        anyShown = anyShown || shown;
        if (SectionHeader* header = m_headers.value(project.id))
            header->setHidden(!shown);
        for (const QString& profile : project.profiles) {
            if (SidebarRow* row = m_rows.value(Selection{project.id, profile}))
                row->setHidden(!shown);
        }
    }
    const bool noneShown = !anyShown && !m_store.projects().isEmpty();
    m_noMatch->setText(noneShown
                           ? u"No project\u2019s name contains \u201C"_s +
                                 DisplayName::oneLine(m_filter->text().trimmed()) + u"\u201D."_s
                           : QString());
    m_noMatch->setVisible(noneShown);
    m_navigation->updateTabStops();
}

void ProfilesView::requestNewProfile(QUuid projectId)
{
    const std::optional<Project> project = m_store.project(projectId);
    if (m_newProfileFor || !project)
        return;
    m_newProfileFor = project;
    askForNewProfile(
        refusingUnusableNames(ProfileNameDialog::forNewProfile(this), m_store, project->id));
}

QCoro::Task<> ProfilesView::askForNewProfile(ProfileNameDialog* dialog)
{
    QPointer<ProfilesView> self = this;
    const std::optional<QString> typed = co_await acceptedName(dialog);
    if (!self)
        co_return;
    // Still set while the copy waits for the user's presence: one new profile at a time.
    if (typed)
        co_await createProfile(*typed);
    if (self)
        m_newProfileFor.reset();
}

QCoro::Task<> ProfilesView::createProfile(QString typed)
{
    const QString name = typedName(typed);
    if (!m_newProfileFor)
        co_return;
    // The store's current copy, not the one from when the dialog opened: a profile the panel
    // added meanwhile must not be overwritten, and the copy starts from what is active now.
    const QString projectName = m_newProfileFor->name;
    const QUuid projectId = m_newProfileFor->id;
    std::optional<Project> project = m_store.project(projectId);
    if (!project || !isFreeName(name, *project)) {
        tellNothingCreated(projectId, projectName, name);
        co_return;
    }
    if (project->active && project->isProtected(*project->active)) {
        // A copy would show a protected text to whoever opens it, so making one asks as
        // showing it does.
        QPointer<ProfilesView> self = this;
        const std::optional<QString> source = project->active;
        const bool allowed = co_await m_store.authorizeProfile(*source, project->id, u"copy"_s);
        if (!self || !allowed)
            co_return;
        // The answer is about that profile as the copy's source, and a name still free.
        project = m_store.project(projectId);
        if (project && project->active != source) {
            tellNothingDone(u"nothingCreatedAlert"_s, u"Nothing was created"_s,
                            u"Another profile was made active while you were asked; nothing "
                            u"was copied."_s,
                            this);
            co_return;
        }
        if (!project || !isFreeName(name, *project)) {
            tellNothingCreated(projectId, projectName, name);
            co_return;
        }
    }
    QString text;
    if (project->active)
        text = m_store.readProfile(project->id, *project->active).text.value_or(QString());
    if (m_store.saveProfile(text, name, project->id))
        requestSelection(Selection{project->id, name});
    else
        tellNothingCreated(projectId, projectName, name);
}

void ProfilesView::tellNothingCreated(const QUuid& projectId, const QString& projectName,
                                      const QString& name)
{
    const std::optional<Project> project = m_store.project(projectId);
    QString why;
    if (!project) {
        why = DisplayName::oneLine(projectName) + u" was removed meanwhile."_s;
    } else if (const std::optional<ProfileNames::Refusal> refusal =
                   ProfileNames::refusal(name, project->profiles)) {
        why = ProfileNameDialog::reason(*refusal, name, project->name) +
              u" It was taken elsewhere meanwhile."_s;
    } else if (m_newProfileFor && m_newProfileFor->profiles.contains(name)) {
        why = u"\u201C"_s + DisplayName::oneLine(name) +
              u"\u201D was a profile when you were asked, and went elsewhere meanwhile."_s;
    } else {
        why = RefusalText::forNewProfile(m_store, projectId, projectName, name);
    }
    tellNothingDone(u"nothingCreatedAlert"_s, u"Nothing was created"_s, why, this);
}

bool ProfilesView::isFreeName(const QString& name, const Project& project) const
{
    return m_newProfileFor && !m_newProfileFor->profiles.contains(name) &&
           m_store.isValidProfileName(name, project.id);
}

void ProfilesView::requestRename(const Selection& row)
{
    if (m_renaming)
        return;
    m_renaming = row;
    m_renamingBasis = storedBytes(m_store, row.projectID, row.profile);
    if (const std::optional<Project> project = m_store.project(row.projectID))
        m_renamingProjectName = project->name;
    askForNewName(refusingUnusableNames(ProfileNameDialog::forRename(row.profile, this), m_store,
                                        row.projectID, row.profile));
}

QCoro::Task<> ProfilesView::askForNewName(ProfileNameDialog* dialog)
{
    QPointer<ProfilesView> self = this;
    const std::optional<QString> typed = co_await acceptedName(dialog);
    if (!self)
        co_return;
    if (typed)
        renameProfile(*typed);
    m_renaming.reset();
}

void ProfilesView::renameProfile(const QString& typed)
{
    const QString newName = typedName(typed);
    if (!m_renaming)
        return;
    const Selection renaming = *m_renaming;
    // The name may stand for another profile now, renamed or changed by another process while
    // the dialog was open: the new name was meant for the one asked about.
    if (const std::optional<Project> now = m_store.project(renaming.projectID)) {
        const bool gone = !now->profiles.contains(renaming.profile);
        const ProfileRead read = m_store.readProfile(renaming.projectID, renaming.profile);
        const std::optional<QByteArray> bytes =
            read.text ? std::optional(read.text->toUtf8()) : std::nullopt;
        const bool changed =
            !gone && read.keyring == KeyringState::open && bytes != m_renamingBasis;
        if (gone || changed) {
            Alert::answer(EditorQuestions::nothingRenamed(renaming.profile, gone, this));
            return;
        }
    }
    const Selection renamed{renaming.projectID, newName};
    const bool wasSelected = m_selection == renaming;
    // Retired by the rename, the editor lives on until the event loop has it deleted.
    const QPointer<ProfileEditor> previous = wasSelected ? m_editor : nullptr;
    if (!m_store.renameProfile(renaming.profile, newName, renaming.projectID)) {
        tellNothingDone(u"nothingRenamedAlert"_s, u"Nothing was renamed"_s,
                        RefusalText::forRename(m_store, renaming.projectID, m_renamingProjectName,
                                               renaming.profile, newName),
                        this);
        return;
    }
    if (!wasSelected)
        return;
    // An editor with unsaved text has followed the rename as the store announced it.
    if (m_selection != renamed) {
        select(renamed);
        // The text being edited follows the profile to its new name.
        if (previous && m_editor && m_editor != previous)
            m_editor->continueFrom(*previous);
    }
    if (m_unsavedQuestion && m_editor) {
        m_unsavedQuestion->setText(unsavedQuestionText());
        // Renamed here, by the user: the question is about the same profile still.
        m_askedAbout = AskedAbout{m_editorSelection, m_editor->storedBasis()};
    }
}

QCoro::Task<> ProfilesView::requestRemoval(QUuid projectId)
{
    if (m_removing)
        co_return;
    m_removing = projectId;
    QPointer<ProfilesView> self = this;
    // The store outlives the window, which may be gone before the user has answered.
    co_await ProjectActions::removeProject(&m_store, projectId, this);
    if (self)
        m_removing.reset();
}
