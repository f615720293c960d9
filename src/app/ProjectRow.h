#pragma once

#include "Project.h"
#include "Warnings.h"

#include <QFont>
#include <QWidget>
#include <memory>
#include <optional>

class ElidedLabel;
class HoverFade;
class IconButton;
class InlineActionButton;
class QLabel;
class SegmentGrid;
class Store;
class WarningLine;
class WrappedTextSizes;

// One project in the panel: its name and folder, a segment per profile, and a line per
// warning. A click on a segment switches the project's .env. Reveal and remove show under the
// pointer and while either has the keyboard focus; they are there all the time, transparent,
// so that Tab and a screen reader reach them. It changes nothing itself: every change goes
// through the store.
class ProjectRow : public QWidget
{
    Q_OBJECT

public:
    // Rows share `textSizes`: most warnings read the same in every row.
    ProjectRow(Store& store, std::shared_ptr<WrappedTextSizes> textSizes,
               QWidget* parent = nullptr);

    // Shows the project as it is now, changing only what changed: a lit segment slides when
    // the active profile changed, and focus and hover stay where they are.
    void showProject(const Project& project, const Warnings& warnings);
    // Profiles, then actions, for the panel's Tab order.
    QList<QWidget*> tabStops() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WarningLine* addWarningLine(const QString& symbol, QColor (*tint)(), const QString& text,
                                const QString& toolTip, QWidget* trailing = nullptr);
    void showWarnings(const Warnings& warnings);
    void showSaveButton();
    void showPath();
    void showActions();
    void requestSwitch(const QString& profile);
    void requestRemoval();
    void reveal();

    Store& m_store;
    std::shared_ptr<WrappedTextSizes> m_textSizes;
    Project m_project;
    Warnings m_warningsShown;
    bool m_isShown = false;
    bool m_hovered = false;
    HoverFade* m_hover;
    ElidedLabel* m_name;
    QLabel* m_path;
    // What the path label was last fitted to: a resize that leaves its width alone refits nothing.
    QString m_fittedPath;
    QFont m_fittedFont;
    std::optional<int> m_fittedWidth;
    IconButton* m_revealButton;
    IconButton* m_removeButton;
    SegmentGrid* m_grid;
    QLabel* m_noProfiles;
    QWidget* m_warnings;
    InlineActionButton* m_saveButton;
    WarningLine* m_unreadableLine;
    WarningLine* m_editedLine;
    InlineActionButton* m_keepEnvButton;
    WarningLine* m_envNotKeptLine;
    WarningLine* m_missingLine;
    WarningLine* m_trackedLine;
    WarningLine* m_notIgnoredLine;
    InlineActionButton* m_trashButton;
    WarningLine* m_filesOnDiskLine;
};
