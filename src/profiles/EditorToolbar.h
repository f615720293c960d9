#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;

// The actions on one profile above its text: add a variable, compare with another profile of
// the project, protect or delete it, switch to it, save. It only reports what the user chose.
class EditorToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit EditorToolbar(const QString& profile, QWidget* parent = nullptr);

    // The profiles of the project, this one among them: the others are there to compare with.
    void showProfiles(const QStringList& profiles);
    void setProtected(bool isProtected);
    // The profile is in .env already: there is nothing to switch to.
    void setActive(bool active);
    // The stored bytes are not text: nothing here may make a text of them.
    void setNotText(bool notText);
    void setUnsaved(bool unsaved);

Q_SIGNALS:
    void addVariableRequested();
    void compareRequested(const QString& other);
    // The user turned protection on or off; the toggle shows the profile's own state again
    // once it is told.
    void protectionToggled(bool on);
    void deleteRequested();
    void switchRequested();
    void saveRequested();

private:
    QToolButton* buildMoreButton();

    const QString m_profile;
    QToolButton* m_addVariableButton = nullptr;
    QToolButton* m_compareButton = nullptr;
    QMenu* m_compareMenu = nullptr;
    QAction* m_protectAction = nullptr;
    QPushButton* m_switchButton = nullptr;
    QPushButton* m_saveButton = nullptr;
};
