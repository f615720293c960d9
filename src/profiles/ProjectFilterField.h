#pragma once

#include <QLineEdit>

// The field above the sidebar that keeps in sight only the projects whose name holds the text
// typed. Escape asks to clear and close it; Down and Return ask to go on into the sidebar.
class ProjectFilterField : public QLineEdit
{
    Q_OBJECT

public:
    explicit ProjectFilterField(QWidget* parent = nullptr);

    // Whether a project of that name is in sight with the text typed now.
    bool admits(const QString& projectName) const;

Q_SIGNALS:
    void dismissed();
    void sidebarRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
