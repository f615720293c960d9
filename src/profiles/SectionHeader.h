#pragma once

#include <QWidget>

class ElidedLabel;
class QMenu;
class QToolButton;
struct Project;

// The head of one project's section in the sidebar: the project's name, with its folder as the
// tooltip, a button for a new profile and one for the project's menu, which reveals or removes
// the project (so does the context menu). It takes the keyboard as a line of the sidebar, and
// Tab goes on from it to its buttons. It only asks: the window decides what each request does.
class SectionHeader : public QWidget
{
    Q_OBJECT

public:
    explicit SectionHeader(const Project& project, QWidget* parent = nullptr);

    // The store's current copy of the project: a new name or folder is shown in place.
    void setProject(const Project& project);
    const QString& projectName() const { return m_projectName; }
    // The header's buttons, in the order the Tab key visits them.
    QList<QWidget*> focusOrder() const;

Q_SIGNALS:
    void newProfileRequested();
    void revealRequested();
    void removeRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* makeProjectMenu(QWidget* parent);
    void popUpProjectMenu(const QPoint& at);

    QString m_projectName;
    ElidedLabel* m_label;
    QToolButton* m_newProfileButton;
    QToolButton* m_menuButton;
};
