/*
 * Holds one widget per project and per profile in two hashes, and matches them to the store's list
 * in showProjects(): lines are made or updated, gone ones deleted, and the rest placed, filtered
 * and highlighted, in that order. SidebarNavigation handles the keys and the line that takes Tab.
 * It gets the lines from placeLines(), and updateTabStops() has to follow each change of what is
 * hidden. Requests leave as signals that carry a project's id or a Selection, not a widget.
 */
#include "SidebarColumn.h"

#include "DisplayName.h"
#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "ProjectFilterField.h"
#include "SectionHeader.h"
#include "SidebarNavigation.h"
#include "SidebarRow.h"
#include "Spacing.h"
#include "SymbolIcons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SidebarColumn::SidebarColumn(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"sidebarColumn"_s);
    setMinimumWidth(200);
    // The sidebar sits a shade apart from the pane beside it; the list lets it show through.
    setAutoFillBackground(true);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(Spacing::regular, Spacing::close, Spacing::regular, Spacing::close);
    toolbar->addStretch(1);
    toolbar->addWidget(makeAddProjectButton());

    // Made before the filter, which comes after it in the order of Tab.
    QScrollArea* list = makeList();
    // Connects the filter to m_navigation, so makeList() has to have created that first.
    makeFilter();
    auto* filterBox = new QVBoxLayout;
    filterBox->setContentsMargins(Spacing::regular, 0, Spacing::regular, 0);
    filterBox->setSpacing(Spacing::close);
    filterBox->addWidget(m_filter);
    filterBox->addWidget(m_noMatch);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbar);
    layout->addLayout(filterBox);
    layout->addWidget(list, 1);

    // Focus that goes to another part of the window, or to nothing, leaves m_lastFocus as it was,
    // which is how takeFocus() can return to it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isAncestorOf(now)) {
            m_lastFocus = now;
        }
    });
}

QToolButton* SidebarColumn::makeAddProjectButton()
{
    m_addProjectButton = new QToolButton(this);
    m_addProjectButton->setObjectName(u"addProjectButton"_s);
    m_addProjectButton->setText(tr("Add Project"));
    m_addProjectButton->setToolTip(tr("Add Project"));
    m_addProjectButton->setAccessibleName(tr("Add Project"));
    m_addProjectButton->setIcon(symbolIcon(u"folder.badge.plus"));
    m_addProjectButton->setIconSize(QSize(16, 16));
    m_addProjectButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_addProjectButton->setAutoRaise(true);
    m_addProjectButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_addProjectButton, &QToolButton::clicked, this, &SidebarColumn::addProjectRequested);
    return m_addProjectButton;
}

QScrollArea* SidebarColumn::makeList()
{
    m_list = new QScrollArea(this);
    m_list->setObjectName(u"sidebar"_s);
    m_list->setAccessibleName(tr("Profiles"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    // The lines take the width of the viewport, and with no horizontal scroll bar a long name has
    // to fit into it.
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    auto* lines = new QWidget;
    lines->setObjectName(u"sidebarLines"_s);
    lines->setAutoFillBackground(false);
    m_lines = new QVBoxLayout(lines);
    m_lines->setContentsMargins(0, 0, 0, Spacing::close);
    m_lines->setSpacing(0);
    // Takes up the spare height, so that a few lines stay at the top instead of spreading out.
    m_lines->addStretch(1);
    m_list->setWidget(lines);
    m_navigation = new SidebarNavigation(m_list, this);
    connect(m_navigation, &SidebarNavigation::rowReached, this,
            [this](SidebarRow* row) { Q_EMIT rowChosen(m_rows.key(row)); });
    connect(m_navigation, &SidebarNavigation::escapePressed, this, [this] {
        if (!m_filter->isHidden()) {
            closeFilter();
        }
    });
    return m_list;
}

void SidebarColumn::makeFilter()
{
    // Opened by Control+F, and out of the way until then.
    m_filter = new ProjectFilterField(this);
    // Being hidden is also what applyFilter() takes to mean that no filter applies.
    m_filter->hide();
    connect(m_filter, &QLineEdit::textChanged, this, &SidebarColumn::applyFilter);
    connect(m_filter, &ProjectFilterField::dismissed, this, &SidebarColumn::closeFilter);
    connect(m_filter, &ProjectFilterField::sidebarRequested, m_navigation,
            &SidebarNavigation::focusTabStop);
    m_noMatch = PaletteTone::label({}, InterfaceStyle::font(12), InterfaceStyle::secondary, this);
    m_noMatch->setObjectName(u"noMatchingProject"_s);
    m_noMatch->setWordWrap(true);
    m_noMatch->hide();
}

void SidebarColumn::showProjects(const QList<Project>& projects,
                                 const std::optional<Selection>& chosen)
{
    m_projects = projects;
    QList<QWidget*> lines;
    QSet<QUuid> projectIds;
    QSet<Selection> rows;
    for (const Project& project : projects) {
        projectIds.insert(project.id);
        lines.append(headerFor(project));
        for (const QString& profile : project.profiles) {
            rows.insert(Selection{project.id, profile});
            lines.append(rowFor(project, profile));
        }
    }
    // Gone lines are deleted after the new ones are made. A new line therefore cannot get the
    // address of one still listed in m_order, and comparing pointers in placeLines() tells them
    // apart.
    dropGoneLines(projectIds, rows);
    placeLines(lines);
    // Needed even when the text is unchanged: new lines start out unfiltered, and a renamed
    // project may match differently.
    applyFilter();
    showChosen(chosen);
}

SectionHeader* SidebarColumn::headerFor(const Project& project)
{
    // Found by id, so a project that was renamed or moved keeps its header.
    if (SectionHeader* header = m_headers.value(project.id)) {
        header->setProject(project);
        return header;
    }
    // Made without a parent: placeLines() puts it into the layout, which gives it one.
    auto* header = new SectionHeader(project);
    connect(header, &SectionHeader::newProfileRequested, this,
            [this, id = project.id] { Q_EMIT newProfileRequested(id); });
    connect(header, &SectionHeader::revealRequested, this,
            [this, id = project.id] { Q_EMIT revealRequested(id); });
    connect(header, &SectionHeader::removeRequested, this,
            [this, id = project.id] { Q_EMIT removeRequested(id); });
    m_headers.insert(project.id, header);
    return header;
}

SidebarRow* SidebarColumn::rowFor(const Project& project, const QString& profile)
{
    // The name is part of the key, so a renamed profile gets a new row and its old one is dropped.
    const Selection key{project.id, profile};
    const bool isActive = project.active == profile;
    if (SidebarRow* row = m_rows.value(key)) {
        row->setState(isActive, project.isProtected(profile));
        return row;
    }
    auto* row = new SidebarRow(profile, isActive, project.isProtected(profile));
    connect(row, &SidebarRow::chosen, this, [this, key] { Q_EMIT rowChosen(key); });
    connect(row, &SidebarRow::renameRequested, this, [this, key] { Q_EMIT renameRequested(key); });
    m_rows.insert(key, row);
    return row;
}

void SidebarColumn::dropGoneLines(const QSet<QUuid>& projects, const QSet<Selection>& rows)
{
    // No line asks the store for a change that would remove it while it is still handling an
    // event: every such request waits for a dialog first. A line can go at once.
    for (auto it = m_headers.begin(); it != m_headers.end();) {
        if (projects.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        // erase() gives the next entry, so the iterator is advanced by hand just for the entries
        // that stay.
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

void SidebarColumn::placeLines(const QList<QWidget*>& lines)
{
    // The same widgets in the same order, as when just the active profile changed: layout and Tab
    // order can stay.
    if (lines == m_order) {
        return;
    }
    // Only lines out of place move; the stretch stays last.
    for (int i = 0; i < lines.size(); ++i) {
        // Going from A, B, C to A, C, B, C is found at 2 and moved to 1. That puts B at 2, so it
        // is left alone.
        if (m_lines->indexOf(lines[i]) != i) {
            m_lines->insertWidget(i, lines[i]);
        }
    }
    m_order = lines;
    m_navigation->setLines(lines);
    orderFocus(lines);
}

void SidebarColumn::orderFocus(const QList<QWidget*>& lines)
{
    // Tab follows the sidebar from top to bottom, as the eye does, though it stops at one line
    // of it only: the others take no Tab.
    setTabOrder(m_addProjectButton, m_filter);
    // Each stop is put right behind the one before, so the chain has to be built from the front:
    // filter, header, its two buttons, then its rows.
    QWidget* previous = m_filter;
    for (QWidget* line : lines) {
        QList<QWidget*> stops{line};
        if (const auto* header = qobject_cast<SectionHeader*>(line)) {
            stops += header->focusOrder();
        }
        for (QWidget* stop : stops) {
            setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

void SidebarColumn::showChosen(const std::optional<Selection>& chosen)
{
    SidebarRow* selected = chosen ? m_rows.value(*chosen) : nullptr;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        it.value()->setHighlighted(it.value() == selected);
    }
    m_navigation->updateTabStops();
}

void SidebarColumn::select(const Selection& chosen)
{
    // showChosen() alone would leave the current line as it was. A profile without a row clears
    // it, and Tab then goes to the first row shown.
    m_navigation->setCurrent(m_rows.value(chosen));
    showChosen(chosen);
    if (SidebarRow* row = m_rows.value(chosen)) {
        m_list->ensureWidgetVisible(row, 0, 0);
    }
}

void SidebarColumn::takeFocus()
{
    // The filter or the button above the list when the keyboard was there; in the list, the
    // line that takes Tab, which follows the chosen row.
    if (m_lastFocus && m_lastFocus->isVisibleTo(this) && !m_navigation->lineOf(m_lastFocus)) {
        m_lastFocus->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // Fails when no line is shown, either for want of projects or because the filter hides them
    // all.
    if (m_navigation->focusTabStop()) {
        return;
    }
    QWidget* first = m_filter->isHidden() ? static_cast<QWidget*>(m_addProjectButton) : m_filter;
    first->setFocus(Qt::ShortcutFocusReason);
}

void SidebarColumn::openFilter()
{
    // Shown first, as a hidden field cannot take the keyboard. Text from an earlier search is
    // selected, so typing replaces it.
    m_filter->show();
    m_filter->setFocus(Qt::ShortcutFocusReason);
    m_filter->selectAll();
}

void SidebarColumn::closeFilter()
{
    m_filter->clear();
    m_filter->hide();
    // Clearing an empty field emits no textChanged, and a clear that does emit it runs while the
    // field is still shown. This call sees it hidden and shows each line again, which takeFocus()
    // needs in order to find the line that takes Tab.
    applyFilter();
    takeFocus();
}

void SidebarColumn::applyFilter()
{
    bool anyShown = false;
    for (const Project& project : std::as_const(m_projects)) {
        // Just the project's name is matched, and its profiles are shown or hidden along with it.
        const bool shown = m_filter->isHidden() || m_filter->admits(project.name);
        anyShown = anyShown || shown;
        if (SectionHeader* header = m_headers.value(project.id)) {
            header->setHidden(!shown);
        }
        for (const QString& profile : project.profiles) {
            if (SidebarRow* row = m_rows.value(Selection{project.id, profile})) {
                row->setHidden(!shown);
            }
        }
    }
    // An empty sidebar gets no message, as there was nothing to match.
    const bool noneShown = !anyShown && !m_projects.isEmpty();
    m_noMatch->setText(noneShown ? tr("No project\u2019s name contains \u201C%1\u201D.")
                                       .arg(DisplayName::oneLine(m_filter->text().trimmed()))
                                 : QString());
    m_noMatch->setVisible(noneShown);
    // The line that took Tab may have just been hidden, and another has to take over.
    m_navigation->updateTabStops();
}
