#pragma once

#include "KeyringState.h"
#include "Project.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

class DisagreementFinder;
class DotLabelStyle;
class ElidedLabel;
class EnvTextView;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class StatusLabel;
class Store;
class Tag;

// One profile of one project in the profiles window: its name, tags and folder over a band in
// its colour; below, the text in the colouring editor with the status line, or the lock panel
// while a protected profile has not been unlocked here. The text being edited lives only here
// until it is saved through the store.
class ProfileEditor : public QWidget
{
    Q_OBJECT

public:
    ProfileEditor(Store& store, const Project& project, const QString& profile,
                  QWidget* parent = nullptr);

    // The store's current copy of the project, given again whenever the store's projects change.
    void setProject(const Project& project);

    const QString& profile() const { return m_profile; }
    bool hasUnsavedText() const { return isUnsaved(); }
    // Saves the text through the store, as the Save button does; false when nothing was saved
    // (the keyring refused, the profile is gone, or the user kept .env's edits by cancelling),
    // and the text then stays unsaved.
    QCoro::Task<bool> save();
    // Back to the stored text.
    void discardEdits();
    // Takes on the text and the unlock of the editor of the same profile under its old name, so
    // that a rename loses nothing.
    void continueFrom(const ProfileEditor& previous);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildToolbar();
    QWidget* buildLockPanel();
    QWidget* buildKeyringPanel();
    QWidget* buildEditingArea();
    QWidget* buildStatusLine();

    void applyColours();
    bool isLocked() const;
    bool isActive() const;
    bool isUnsaved() const { return m_text != m_saved; }

    // Reads the stored text; the user's edits are kept when `keepEdits` is set.
    void load(bool keepEdits = false);
    void replaceText(const QString& text);
    void revisionChanged();
    void keyringStateChanged();
    QCoro::Task<> unlock();
    QCoro::Task<> turnProtectionOff();
    QCoro::Task<> compareWith(QString other);
    void showComparison(const QString& other);
    void showAddVariableSheet();
    void showQuoteFixes();
    void showDisagreementList();

    // Brings every widget in line with the project and the editor's state.
    void showState();
    void showHeader();
    void showToolbar();
    void showStatusLine();
    void showDisagreements();

    Store& m_store;
    Project m_project;
    const QString m_profile;
    QString m_text;
    QString m_saved;
    bool m_unlocked = false;
    // Protected profiles the user has passed the presence check for to compare with, here.
    QSet<QString> m_comparable;
    bool m_loaded = false;
    // Set while the last read could not reach the keyring: no text is shown then, so that a save
    // can never write an empty text over the stored one.
    std::optional<KeyringState> m_unreadable;

    ElidedLabel* m_title = nullptr;
    Tag* m_activeTag = nullptr;
    Tag* m_protectedTag = nullptr;
    ElidedLabel* m_folder = nullptr;
    QLabel* m_lockSymbol = nullptr;
    QWidget* m_textBox = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_lockPanel = nullptr;
    QWidget* m_keyringPanel = nullptr;
    QLabel* m_keyringText = nullptr;
    QPushButton* m_unlockKeyringButton = nullptr;
    QWidget* m_editingArea = nullptr;
    QWidget* m_toolbar = nullptr;
    QToolButton* m_compareButton = nullptr;
    QMenu* m_compareMenu = nullptr;
    QAction* m_protectAction = nullptr;
    QPushButton* m_switchButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    EnvTextView* m_textView = nullptr;
    StatusLabel* m_variableCount = nullptr;
    StatusLabel* m_storage = nullptr;
    QToolButton* m_quoteButton = nullptr;
    QToolButton* m_disagreementButton = nullptr;
    DisagreementFinder* m_disagreementFinder = nullptr;
    DotLabelStyle* m_unsavedLabel = nullptr;
};
