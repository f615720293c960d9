#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
struct Project;

// The head of one project's section in the sidebar: the project's name, with its folder as the
// tooltip, and a button for a new profile. Its context menu reveals or removes the project. It
// only asks: the window decides what each request does.
class SectionHeader : public QWidget
{
    Q_OBJECT

public:
    explicit SectionHeader(const Project& project, QWidget* parent = nullptr);

Q_SIGNALS:
    void newProfileRequested();
    void revealRequested();
    void removeRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showName();

    QString m_name;
    QLabel* m_label;
    QToolButton* m_newProfileButton;
};
