#include "ProfilesView.h"

#include "AddProjectPanel.h"
#include "Alert.h"
#include "AwaitedDialog.h"
#include "FileManagerReveal.h"
#include "InterfaceStyle.h"
#include "ProfileEditor.h"
#include "ProfileNameDialog.h"
#include "ProjectActions.h"
#include "RetiredWidget.h"
#include "SectionHeader.h"
#include "SidebarRow.h"
#include "Store.h"
#include "SymbolIcons.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int projectIdRole = Qt::UserRole;
constexpr int profileRole = Qt::UserRole + 1;
constexpr int sectionHeight = 30;
constexpr int rowHeight = 26;

std::optional<Selection> selectionOf(const QTreeWidgetItem* item)
{
    const QVariant profile = item->data(0, profileRole);
    if (!profile.isValid())
        return std::nullopt;
    return Selection{item->data(0, projectIdRole).toUuid(), profile.toString()};
}

// White space and line breaks are no part of a name.
QString typedName(const QString& typed)
{
    return typed.trimmed();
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
    icon->setPixmap(symbolIcon(symbol).pixmap(QSize(44, 44), placeholder->devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(4);

    QLabel* titleLabel = InterfaceStyle::label(title, InterfaceStyle::font(20, QFont::Bold),
                                               InterfaceStyle::primary(placeholder), placeholder);
    titleLabel->setObjectName(u"placeholderTitle"_s);
    layout->addWidget(titleLabel, 0, Qt::AlignHCenter);

    QLabel* descriptionLabel = InterfaceStyle::label(
        description, InterfaceStyle::font(13), InterfaceStyle::secondary(placeholder), placeholder);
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

ProfilesView::ProfilesView(Store& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"profilesView"_s);
    setWindowTitle(u"Profiles"_s);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(u"splitView"_s);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(makeSidebarColumn());
    splitter->addWidget(makeDetailPane());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 530});
    // A thin divider between the columns rather than a grip.
    splitter->setHandleWidth(1);
    QSplitterHandle* divider = splitter->handle(1);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, line.color(QPalette::Window).darker(120));
    divider->setPalette(line);
    divider->setAutoFillBackground(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(&m_store, &Store::projectsChanged, this, &ProfilesView::showProjects);
    showProjects();
}

QWidget* ProfilesView::makeSidebarColumn()
{
    auto* column = new QWidget;
    column->setObjectName(u"sidebarColumn"_s);
    column->setMinimumWidth(200);
    // The sidebar sits a shade apart from the pane beside it; the list lets it show through.
    QPalette shade = column->palette();
    shade.setColor(QPalette::Window, shade.color(QPalette::Window).darker(104));
    column->setPalette(shade);
    column->setAutoFillBackground(true);

    auto* addProject = new QToolButton(column);
    addProject->setObjectName(u"addProjectButton"_s);
    addProject->setText(u"Add Project"_s);
    addProject->setToolTip(u"Add Project"_s);
    addProject->setAccessibleName(u"Add Project"_s);
    addProject->setIcon(symbolIcon(u"folder.badge.plus"));
    addProject->setIconSize(QSize(16, 16));
    addProject->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addProject->setAutoRaise(true);
    connect(addProject, &QToolButton::clicked, this, [this] { showAddProjectPanel(m_store); });

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(8, 6, 8, 6);
    toolbar->addStretch(1);
    toolbar->addWidget(addProject);

    m_sidebar = new QTreeWidget(column);
    m_sidebar->setObjectName(u"sidebar"_s);
    m_sidebar->setAccessibleName(u"Profiles"_s);
    m_sidebar->setHeaderHidden(true);
    m_sidebar->setColumnCount(1);
    m_sidebar->setRootIsDecorated(false);
    m_sidebar->setIndentation(0);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sidebar->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sidebar->viewport()->setAutoFillBackground(false);
    connect(m_sidebar, &QTreeWidget::itemSelectionChanged, this, &ProfilesView::followSidebar);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbar);
    layout->addWidget(m_sidebar, 1);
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
    fillSidebar();
    showDetail();
}

void ProfilesView::fillSidebar()
{
    const int scrolled = m_sidebar->verticalScrollBar()->value();
    const QScopedValueRollback filling(m_isFilling, true);
    // The list deletes its rows' widgets later; nameless, they are out of every lookup now.
    for (int i = 0; i < m_sidebar->topLevelItemCount(); ++i)
        m_sidebar->itemWidget(m_sidebar->topLevelItem(i), 0)->setObjectName({});
    m_sidebar->clear();
    for (const Project& project : m_store.projects())
        addSection(project);
    showSelectedRow();
    m_sidebar->doItemsLayout();
    m_sidebar->verticalScrollBar()->setValue(scrolled);
}

void ProfilesView::addSection(const Project& project)
{
    // One flat list: a header is a line of its own that the keyboard and the selection pass
    // over, which it could not be as the parent of its rows.
    auto* section = new QTreeWidgetItem(m_sidebar);
    section->setFlags(Qt::NoItemFlags);
    section->setData(0, Qt::AccessibleTextRole, project.name);
    section->setSizeHint(0, QSize(0, sectionHeight));
    auto* header = new SectionHeader(project);
    connect(header, &SectionHeader::newProfileRequested, this,
            [this, project] { requestNewProfile(project); });
    connect(header, &SectionHeader::revealRequested, this,
            [path = project.path] { revealInFileManager(path); });
    connect(header, &SectionHeader::removeRequested, this,
            [this, id = project.id] { requestRemoval(id); });
    m_sidebar->setItemWidget(section, 0, header);

    for (const QString& name : project.profiles) {
        auto* item = new QTreeWidgetItem(m_sidebar);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setData(0, projectIdRole, project.id);
        item->setData(0, profileRole, name);
        item->setSizeHint(0, QSize(0, rowHeight));
        auto* row = new SidebarRow(name, project.active == name, project.isProtected(name));
        item->setData(0, Qt::AccessibleTextRole, row->accessibleName());
        const Selection selection{project.id, name};
        connect(row, &SidebarRow::renameRequested, this,
                [this, selection] { requestRename(selection); });
        m_sidebar->setItemWidget(item, 0, row);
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
    const std::optional<Project> project = selectedProject();
    if (!project) {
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
        m_editor = new ProfileEditor(m_store, *project, m_selection->profile);
        m_editorSelection = *m_selection;
        m_detail->addWidget(m_editor);
    }
    m_detail->setCurrentWidget(m_editor);
    setWindowTitle(project->name);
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
    showSelectedRow();
    showDetail();
}

void ProfilesView::followSidebar()
{
    if (m_isFilling)
        return;
    const QList<QTreeWidgetItem*> chosen = m_sidebar->selectedItems();
    const std::optional<Selection> selection =
        chosen.size() == 1 ? selectionOf(chosen.first()) : std::nullopt;
    // When the list lets go of its row (a click beside the rows, or with Control), the
    // selection stays, and so does its row.
    if (!selection || selection == m_selection) {
        showSelectedRow();
        return;
    }
    requestSelection(*selection);
}

void ProfilesView::requestSelection(const Selection& selection)
{
    if (mayLeaveEditor(Departure::toAnotherProfile))
        select(selection);
    else
        m_nextSelection = selection;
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
    return u"Save changes to \u201C"_s + m_editor->profile() + u"\u201D?"_s;
}

QTreeWidgetItem* ProfilesView::itemOf(const Selection& selection) const
{
    for (int i = 0; i < m_sidebar->topLevelItemCount(); ++i) {
        if (selectionOf(m_sidebar->topLevelItem(i)) == selection)
            return m_sidebar->topLevelItem(i);
    }
    return nullptr;
}

void ProfilesView::showSelectedRow()
{
    const QScopedValueRollback moving(m_isFilling, true);
    QTreeWidgetItem* selected = m_selection ? itemOf(*m_selection) : nullptr;
    if (selected)
        m_sidebar->setCurrentItem(selected);
    else
        m_sidebar->clearSelection();
    for (int i = 0; i < m_sidebar->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_sidebar->topLevelItem(i);
        if (auto* row = qobject_cast<SidebarRow*>(m_sidebar->itemWidget(item, 0)))
            row->setHighlighted(item == selected);
    }
}

void ProfilesView::requestNewProfile(const Project& project)
{
    if (m_newProfileFor)
        return;
    m_newProfileFor = project;
    askForNewProfile(ProfileNameDialog::forNewProfile(this));
}

QCoro::Task<> ProfilesView::askForNewProfile(ProfileNameDialog* dialog)
{
    QPointer<ProfilesView> self = this;
    const std::optional<QString> typed = co_await acceptedName(dialog);
    if (!self)
        co_return;
    if (typed)
        createProfile(*typed);
    m_newProfileFor.reset();
}

void ProfilesView::createProfile(const QString& typed)
{
    const QString name = typedName(typed);
    if (!m_newProfileFor)
        return;
    // The store's current copy, not the one from when the dialog opened: a profile the panel
    // added meanwhile must not be overwritten, and the copy starts from what is active now.
    const std::optional<Project> project = m_store.project(m_newProfileFor->id);
    if (!project)
        return;
    if (name.isEmpty() || name.contains(u'/') || m_newProfileFor->profiles.contains(name) ||
        project->profiles.contains(name))
        return;
    QString text;
    if (project->active)
        text = m_store.readProfile(project->id, *project->active).text.value_or(QString());
    if (m_store.saveProfile(text, name, project->id))
        requestSelection(Selection{project->id, name});
}

void ProfilesView::requestRename(const Selection& row)
{
    if (m_renaming)
        return;
    m_renaming = row;
    askForNewName(ProfileNameDialog::forRename(row.profile, this));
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
    // Retired by the rename, the editor lives on until the event loop has it deleted.
    const QPointer<ProfileEditor> previous = m_selection == renaming ? m_editor : nullptr;
    if (!m_store.renameProfile(renaming.profile, newName, renaming.projectID))
        return;
    if (m_selection != renaming)
        return;
    select(Selection{renaming.projectID, newName});
    // The text being edited follows the profile to its new name.
    if (previous && m_editor && m_editor != previous)
        m_editor->continueFrom(*previous);
    if (m_unsavedQuestion && m_editor)
        m_unsavedQuestion->setText(unsavedQuestionText());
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
