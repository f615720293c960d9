#pragma once

#include "PlatformSettingsItems.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class MenuRowLabel;
class ProjectRow;
class Store;
class WrappedTextSizes;
struct ProjectListDamage;

// The panel of the tray item: a header with the attention badge, the projects (or an empty
// state) and the footer of commands. Everything it shows comes from the store; whoever opens it
// refreshes the warnings first. Rows are kept by project and updated in place, so hover, focus
// and the scroll position survive a change in the store. At each opening the rows below the
// visible part of the list are shown only after the panel's first paint: showing every row's
// widgets is what an opening costs.
class MenuView : public QWidget
{
    Q_OBJECT

public:
    // The platform's settings items, if it has any, join the panel's own in the settings menu.
    MenuView(Store& store, int width, int maxListHeight,
             std::unique_ptr<PlatformSettingsItems> platformItems = nullptr,
             QWidget* parent = nullptr);
    ~MenuView() override;

    // "1 needs attention", "3 need attention"; empty for none.
    static QString attentionText(int count);
    // What could not be read of the stored project list, and where it was kept.
    static QString projectListText(const ProjectListDamage& damage);

    void setVisible(bool visible) override;

Q_SIGNALS:
    void profilesRequested();
    void addProjectRequested();
    void quitRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeKeyringLine();
    QWidget* makeProjectListLine();
    QWidget* makeEmptyState();
    QWidget* makeProjectList();
    QWidget* makeFooter();
    MenuRowLabel* addFooterRow(QLayout* layout, const QString& objectName, const QString& title,
                               const QString& symbol, const QString& trailingText = {});
    void openSettingsMenu();
    void addPlatformSettingsItems(QMenu& menu);
    void showPaletteColours();
    void showProjects();
    void showAttention();
    void showKeyringState();
    void placeRows();
    void orderTabs();
    void fitListHeight();
    void keepInView(QWidget* focused);
    void holdBackRowsOutOfSight();
    void showHeldBackRows();

    Store& m_store;
    std::unique_ptr<PlatformSettingsItems> m_platformItems;
    int m_maxListHeight;
    QLabel* m_appMark = nullptr;
    QLabel* m_badge = nullptr;
    QWidget* m_keyringLine = nullptr;
    QLabel* m_keyringText = nullptr;
    QPushButton* m_unlockButton = nullptr;
    QWidget* m_emptyState = nullptr;
    QLabel* m_emptySymbol = nullptr;
    QPushButton* m_emptyAddButton = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    std::shared_ptr<WrappedTextSizes> m_textSizes;
    QHash<QUuid, ProjectRow*> m_rows;
    QList<QWidget*> m_dividers;
    QList<QWidget*> m_footerRows;
    // The Tab order last set: a refresh that leaves it alone sets nothing.
    QList<QPointer<QWidget>> m_tabOrder;
    MenuRowLabel* m_settingsRow = nullptr;
    // Rows and dividers below the list's visible part when the panel opens, hidden until it has
    // been painted.
    QList<QPointer<QWidget>> m_heldBack;
};
