#pragma once

#include "Project.h"
#include "Warnings.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;
class HoverFade;
class IconButton;
class SegmentGrid;
class Store;

// One project in the panel: its name and folder, a segment per profile, and a line per
// warning. A click on a segment switches the project's .env; reveal and remove appear on hover
// and in the context menu. It changes nothing itself: every change goes through the store.
class ProjectRow : public QWidget
{
    Q_OBJECT

public:
    ProjectRow(Store& store, QWidget* parent = nullptr);

    // Shows the project as it is now; the lit segment slides when the active profile changed.
    void showProject(const Project& project, const Warnings& warnings);
    const Project& project() const { return m_project; }
    SegmentGrid* segmentGrid() const { return m_grid; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showWarnings(const Warnings& warnings);
    void showPath();
    void requestSwitch(const QString& profile);
    void requestRemoval();
    void reveal();

    Store& m_store;
    Project m_project;
    HoverFade* m_hover;
    QLabel* m_name;
    QLabel* m_path;
    IconButton* m_revealButton;
    IconButton* m_removeButton;
    SegmentGrid* m_grid;
    QLabel* m_noProfiles;
    QWidget* m_warnings;
    QVBoxLayout* m_warningLayout;
};
