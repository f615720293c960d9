#pragma once

#include "ElsewhereBanner.h"
#include "KeyringState.h"
#include "ProfileDrafts.h"
#include "Project.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

class DisagreementFinder;
class DraftBanner;
class EditorHeader;
class EditorStatusLine;
class EditorToolbar;
class ElsewhereNotice;
class EnvTextView;
class KeyringNotice;
class UnlockNotice;
class QStackedWidget;
class QTimer;
class Store;
struct ProfileRead;

// One profile of one project in the profiles window: its name, tags and folder over a band in
// its colour; below, the text in the colouring editor with the status line, or the lock panel
// while a protected profile has not been unlocked here. The text being edited lives only here
// until it is saved through the store.
class ProfileEditor : public QWidget
{
    Q_OBJECT

public:
    // The notice tells what became of a profile renamed or deleted elsewhere while the user was
    // asked; it outlives the editor, which the change may retire. None: the editor shows its own.
    ProfileEditor(Store& store, const Project& project, const QString& profile,
                  QWidget* parent = nullptr, ElsewhereNotice* notice = nullptr);

    // The store's current copy of the project, given again whenever the store's projects change.
    void setProject(const Project& project);

    const QString& profile() const { return m_profile; }
    // The project as last given: before a change of the list is given, the list before it.
    const Project& project() const { return m_project; }
    bool hasUnsavedText() const { return isUnsaved(); }
    const QString& text() const { return m_text; }
    // The stored bytes are not UTF-8: the editor shows that and stays read-only.
    bool showsNotText() const { return m_notText; }
    // The stored bytes the text was loaded from or last saved as; none when nothing was
    // stored. A save goes ahead only while the stored text is still these bytes.
    const std::optional<QByteArray>& storedBasis() const { return m_basis; }
    // A save is under way: what the store announces meanwhile is its own doing.
    bool isSaving() const { return m_saving; }
    // Saves the text through the store, as the Save button does, over the stored text it
    // started from only; false when nothing was saved (the keyring refused, the profile is gone
    // or changed elsewhere, or the user kept .env's edits by cancelling), and the text then
    // stays unsaved.
    QCoro::Task<bool> save();
    // Back to the stored text.
    void discardEdits();
    // Takes on the text and the unlock of the editor of the same profile under its old name, so
    // that a rename loses nothing.
    void continueFrom(const ProfileEditor& previous);

    // The profile went in another process while the text held edits: they stay, and the user
    // chooses to keep them as a new profile or to discard them.
    void markDeletedElsewhere(bool projectGone);
    bool isDeletedElsewhere() const { return m_elsewhere == Elsewhere::deleted; }
    bool isChangedElsewhere() const { return m_elsewhere == Elsewhere::changed; }
    // Reads the stored text again: an editor without edits takes it in, one with edits says
    // that it changed elsewhere.
    void lookAgain();

    // The text the last session ended with: shown as unsaved text once the stored one is read
    // (after the unlock of a protected profile), and forgotten once it is saved or discarded.
    void offerDraft(ProfileDrafts& drafts, const ProfileDraft& draft);
    // The draft of a profile that went since the last session: shown as a text whose profile
    // was deleted elsewhere, to keep as a new profile or discard.
    void offerDraftOfGoneProfile(ProfileDrafts& drafts, const ProfileDraft& draft,
                                 bool projectGone);
    // The offered draft is in hand elsewhere (kept as a new profile): its copy goes.
    void forgetDraft();
    // What a session that ends now leaves of the text: none when nothing is unsaved.
    std::optional<ProfileDraft> draft() const;

Q_SIGNALS:
    // The user chose to keep the text of a profile deleted elsewhere under a new name.
    void keepAsNewRequested();
    // The text of a profile deleted elsewhere was discarded: nothing holds the editor any more.
    void elsewhereSettled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildEditingArea();
    void connectParts();

    void applyColours();
    bool isLocked() const;
    bool isActive() const;
    bool isUnsaved() const { return m_text != m_saved; }

    // Reads the stored text; the user's edits are kept when `keepEdits` is set.
    void load(bool keepEdits = false);
    // Why the stored text is looked at: a look that follows nothing the store announced takes in
    // a text stored elsewhere only once it has seen it twice.
    enum class Look
    {
        announced,
        unprompted,
    };
    void lookAt(Look look);
    // Takes in a stored text as the one the editor starts from.
    void takeStored(const ProfileRead& read);
    void replaceText(const QString& text);
    void takeDraft();
    void discardDraft();
    // Why the guarded save found the profile no longer the one the text started from.
    void noteRefusedSave(const std::optional<Project>& listed, const ProfileRead& stored);
    void chooseAfterChange(ElsewhereBanner::Choice choice);
    QCoro::Task<> keepMine();
    QCoro::Task<> askToDelete();
    void keyringStateChanged();
    QCoro::Task<> unlock();
    void setProtection(bool on);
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

    // What another process did to the profile that the text started from.
    enum class Elsewhere
    {
        none,
        deleted, // the profile or its project is gone
        changed, // its stored text is not the one the text started from
    };

    Store& m_store;
    Project m_project;
    const QString m_profile;
    QString m_text;
    QString m_saved;
    std::optional<QByteArray> m_basis;
    Elsewhere m_elsewhere = Elsewhere::none;
    bool m_projectGone = false;
    // The stored text found when it had changed elsewhere: what "Keep Theirs" takes and what
    // "Keep Mine" saves over.
    QString m_theirs;
    std::optional<QByteArray> m_theirsBasis;
    // What an unprompted look found stored, other than the basis, and did not take in yet.
    std::optional<std::optional<QByteArray>> m_seenUnprompted;
    bool m_saving = false;
    // Set while this editor turns protection on: only protection from elsewhere leaves the
    // user's own text in sight.
    bool m_protectingHere = false;
    bool m_unlocked = false;
    // Shows the draft of a protected profile that went elsewhere: locked until the user's
    // presence is confirmed.
    bool m_goneDraftProtected = false;
    // Protected profiles the user has passed the presence check for to compare with, here.
    QSet<QString> m_comparable;
    bool m_loaded = false;
    // The stored bytes are not UTF-8: they are shown as what they are, and nothing here
    // replaces them.
    bool m_notText = false;
    // Set while the last read could not reach the keyring: no text is shown then, so that a save
    // can never write an empty text over the stored one.
    std::optional<KeyringState> m_unreadable;

    EditorHeader* m_header = nullptr;
    EditorToolbar* m_toolbar = nullptr;
    QWidget* m_textBox = nullptr;
    QStackedWidget* m_body = nullptr;
    UnlockNotice* m_unlockNotice = nullptr;
    KeyringNotice* m_keyringNotice = nullptr;
    QWidget* m_editingArea = nullptr;
    EnvTextView* m_textView = nullptr;
    EditorStatusLine* m_statusLine = nullptr;
    DisagreementFinder* m_disagreementFinder = nullptr;
    ElsewhereBanner* m_banner = nullptr;
    QPointer<ElsewhereNotice> m_notice;
    DraftBanner* m_draftBanner = nullptr;
    // Set from the offer of a draft until it is saved or discarded.
    ProfileDrafts* m_drafts = nullptr;
    std::optional<ProfileDraft> m_pendingDraft;
    bool m_showsDraft = false;
    // Nothing tells of a text stored by another process without a change of the list: it is
    // looked at again now and then while the editor is shown.
    QTimer* m_lookAgainTimer = nullptr;
};
