#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class MenuRowLabel;
class ProjectRow;
class Store;
struct ProjectListDamage;

// The panel of the tray item: a header with the attention badge, the projects (or an empty
// state) and the footer of commands. Everything it shows comes from the store; whoever opens it
// refreshes the warnings first.
class MenuView : public QWidget
{
    Q_OBJECT

public:
    MenuView(Store& store, int width, int maxListHeight, QWidget* parent = nullptr);

    // "1 needs attention", "3 need attention"; empty for none.
    static QString attentionText(int count);
    // What could not be read of the stored project list, and where it was kept.
    static QString projectListText(const ProjectListDamage& damage);

Q_SIGNALS:
    void profilesRequested();
    void addProjectRequested();
    void quitRequested();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeKeyringLine();
    QWidget* makeProjectListLine();
    QWidget* makeEmptyState();
    QWidget* makeFooter();
    void showStore();
    void showProjects();
    void showKeyringState();
    void fitListHeight();

    Store& m_store;
    int m_maxListHeight;
    QLabel* m_badge = nullptr;
    QWidget* m_keyringLine = nullptr;
    QLabel* m_keyringText = nullptr;
    QPushButton* m_unlockButton = nullptr;
    QWidget* m_emptyState = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QHash<QUuid, ProjectRow*> m_rows;
    MenuRowLabel* m_settingsRow = nullptr;
};
