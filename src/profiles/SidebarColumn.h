#pragma once

#include "Project.h"
#include "Selection.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class ProjectFilterField;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SectionHeader;
class SidebarNavigation;
class SidebarRow;

// The profiles window's left column: the Add Project button, the project filter and the list of
// a section per project and a row per profile. Its lines are kept keyed by project and profile
// and brought in line in place, so that focus, hover and the scroll position stay. It decides
// nothing: what its lines ask for goes out as signals, and the window says what is chosen.
class SidebarColumn : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarColumn(QWidget* parent = nullptr);

    // The store's projects as they are now, and the row the window has chosen (if any).
    void showProjects(const QList<Project>& projects, const std::optional<Selection>& chosen);
    // Highlights the chosen row alone; no row when nothing is chosen or its profile is gone.
    void showChosen(const std::optional<Selection>& chosen);
    // The chosen row takes Tab from now on, and is scrolled into sight.
    void select(const Selection& chosen);

    void openFilter();
    // Gives the keyboard back to where it last was in the column, else to the line that takes
    // Tab, else to the first control above the list.
    void takeFocus();

Q_SIGNALS:
    void addProjectRequested();
    // A row was clicked or reached by the keyboard.
    void rowChosen(const Selection& row);
    void renameRequested(const Selection& row);
    void newProfileRequested(const QUuid& projectId);
    void revealRequested(const QUuid& projectId);
    void removeRequested(const QUuid& projectId);

private:
    QToolButton* makeAddProjectButton();
    QScrollArea* makeList();
    void makeFilter();

    SectionHeader* headerFor(const Project& project);
    SidebarRow* rowFor(const Project& project, const QString& profile);
    void dropGoneLines(const QSet<QUuid>& projects, const QSet<Selection>& rows);
    void placeLines(const QList<QWidget*>& lines);
    void orderFocus(const QList<QWidget*>& lines);
    void closeFilter();
    void applyFilter();

    QToolButton* m_addProjectButton = nullptr;
    ProjectFilterField* m_filter = nullptr;
    QLabel* m_noMatch = nullptr;
    QScrollArea* m_list = nullptr;
    SidebarNavigation* m_navigation = nullptr;
    QVBoxLayout* m_lines = nullptr;
    // The projects last shown: what the filter goes through.
    QList<Project> m_projects;
    // Every line, in the order of the store's projects and profiles.
    QList<QWidget*> m_order;
    QHash<QUuid, SectionHeader*> m_headers;
    QHash<Selection, SidebarRow*> m_rows;
    // Where the keyboard last was in the column: where it comes back to.
    QPointer<QWidget> m_lastFocus;
};
