#include "ProfileEditor.h"

#include "ActionQuestions.h"
#include "AddVariableSheet.h"
#include "Alert.h"
#include "AwaitedProfile.h"
#include "CompareView.h"
#include "ControlEscapes.h"
#include "DisagreementFinder.h"
#include "Disagreements.h"
#include "DisagreementsView.h"
#include "DisplayName.h"
#include "DotEnv.h"
#include "DraftBanner.h"
#include "EditorHeader.h"
#include "EditorQuestions.h"
#include "EditorStatusLine.h"
#include "EditorToolbar.h"
#include "ElsewhereNotice.h"
#include "EnvTextView.h"
#include "InterfaceStyle.h"
#include "KeyringNotice.h"
#include "PlainToolTip.h"
#include "PlatformWords.h"
#include "ProfilesLog.h"
#include "ProjectActions.h"
#include "QuoteFixesView.h"
#include "Spacing.h"
#include "Store.h"
#include "UnlockNotice.h"
#include "Utf8.h"

#include <QFrame>
#include <QLinearGradient>
#include <QMap>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int bandHeight = 150;
constexpr int lookAgainInterval = 1500; // milliseconds

using ActionQuestions::fittedName;
using ActionQuestions::quotedName;

const char* saveResultName(GuardedSave::Result result, bool asksAboutEnv)
{
    switch (result) {
    case GuardedSave::Result::saved:
        return "saved";
    case GuardedSave::Result::failed:
        return "the keyring did not store it";
    case GuardedSave::Result::listBusy:
        return "the project list was busy";
    case GuardedSave::Result::refused:
        return asksAboutEnv ? "waits for an answer about the edits in .env"
                            : "refused, the stored text changed meanwhile";
    }
    return "unknown";
}

// After the presence prompt: the profile it was for went, or took another name, while the
// user answered. Then nothing is done, and the notice says why; true when so.
bool tellIfGoneWhileAsked(Store& store, const std::optional<AwaitedProfile>& awaited,
                          ElsewhereNotice* notice, const QString& notDone)
{
    if (!awaited) {
        return false;
    }
    const AwaitedProfile::Outcome outcome = awaited->now(store);
    if (outcome.fate == AwaitedProfile::Fate::same) {
        return false;
    }
    if (notice) {
        notice->tell(awaited->name(), outcome, notDone);
    }
    return true;
}

std::optional<QByteArray> storedBytes(const ProfileRead& read)
{
    if (!read.text) {
        return read.bytes;
    }
    return read.text->toUtf8();
}

// The stored bytes that were shown as theirs, read again as the store would have read them.
ProfileRead readOf(const QString& text, const std::optional<QByteArray>& bytes)
{
    if (!bytes) {
        return {KeyringState::open, std::nullopt, std::nullopt};
    }
    if (!decodeUtf8(*bytes)) {
        return {KeyringState::open, std::nullopt, bytes};
    }
    return {KeyringState::open, text, bytes};
}

// The stored text is still the one the editor started from, byte for byte.
bool isStillBasis(const ProfileRead& read, const std::optional<QByteArray>& basis)
{
    return read.keyring == KeyringState::open && storedBytes(read) == basis;
}

// What the mark beside a line says: for each key on it, who reads it otherwise and why.
QMap<int, QString> lineNotes(const QList<Disagreement>& disagreements)
{
    QMap<int, QString> notes;
    for (const Disagreement& disagreement : disagreements) {
        QString& note = notes[disagreement.line];
        if (!note.isEmpty()) {
            note += u'\n';
        }
        note += DotEnv::Disagreements::noteText(disagreement);
    }
    return notes;
}

} // namespace

ProfileEditor::ProfileEditor(Store& store, const Project& project, const QString& profile,
                             QWidget* parent, ElsewhereNotice* notice)
    : QWidget(parent), m_store(store), m_project(project), m_profile(profile), m_notice(notice)
{
    setObjectName(u"profileEditor"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new EditorToolbar(m_profile);
    m_header = new EditorHeader(m_profile, m_toolbar);
    layout->addWidget(m_header);
    m_banner = new ElsewhereBanner;
    connect(m_banner, &ElsewhereBanner::chosen, this, &ProfileEditor::chooseAfterChange);
    auto* bannerBox = new QVBoxLayout;
    bannerBox->setContentsMargins(Spacing::sheetEdge, 0, Spacing::sheetEdge, Spacing::roomy);
    bannerBox->addWidget(m_banner);
    if (!m_notice) {
        m_notice = new ElsewhereNotice;
        bannerBox->addWidget(m_notice);
    }
    m_draftBanner = new DraftBanner;
    connect(m_draftBanner, &DraftBanner::discardRequested, this, &ProfileEditor::discardDraft);
    bannerBox->addWidget(m_draftBanner);
    layout->addLayout(bannerBox);
    m_body = new QStackedWidget;
    m_unlockNotice = new UnlockNotice;
    m_keyringNotice = new KeyringNotice;
    m_editingArea = buildEditingArea();
    m_body->addWidget(m_unlockNotice);
    m_body->addWidget(m_keyringNotice);
    m_body->addWidget(m_editingArea);
    layout->addWidget(m_body, 1);
    connectParts();

    m_disagreementFinder = new DisagreementFinder(this);
    connect(m_disagreementFinder, &DisagreementFinder::found, this,
            &ProfileEditor::showDisagreements);
    connect(&m_store, &Store::revisionChanged, this, &ProfileEditor::lookAgain);
    connect(&m_store, &Store::keyringStateChanged, this, &ProfileEditor::keyringStateChanged);
    m_lookAgainTimer = new QTimer(this);
    m_lookAgainTimer->setInterval(lookAgainInterval);
    connect(m_lookAgainTimer, &QTimer::timeout, this, [this] {
        if (isVisible()) {
            lookAt(Look::unprompted);
        }
    });
    m_lookAgainTimer->start();
    applyColours();
    showState();
}

void ProfileEditor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ApplicationPaletteChange) {
        applyColours();
    }
    // Coming back to the window is when a text stored from a terminal meanwhile is expected.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        lookAt(Look::unprompted);
    }
}

void ProfileEditor::applyColours()
{
    using namespace InterfaceStyle;
    if (!m_textBox) {
        return;
    }
    // Style sheets hold colours as text: they are written again from the palette of now.
    const QColor boxFill = withOpacity(palette().color(QPalette::Base), 0.55);
    m_textBox->setStyleSheet(
        u"QFrame#textBox { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
            css(boxFill), css(withOpacity(primary(this), 0.08))));
    // Keys are words to read: a pale profile colour gives them a deeper shade of itself.
    m_textView->setAccent(readableOn(
        tint(m_profile), over(boxFill, palette().color(QPalette::Window)), textContrast));
}

void ProfileEditor::setProject(const Project& project)
{
    const bool wasProtected = m_project.isProtected(m_profile);
    m_project = project;
    // Protection turned on elsewhere hides nothing the user typed: it is for showing a stored
    // text, and this one is on the screen already.
    if (!wasProtected && project.isProtected(m_profile) && !m_protectingHere && isUnsaved()) {
        m_unlocked = true;
    }
    // A profile that comes back under the same name is another text: it is asked for again.
    m_comparable.removeIf([&](const QString& name) { return !project.profiles.contains(name); });
    showState();
    lookAgain();
}

void ProfileEditor::discardEdits()
{
    if (isUnsaved()) {
        replaceText(m_saved);
    }
    forgetDraft();
}

void ProfileEditor::offerDraft(ProfileDrafts& drafts, const ProfileDraft& draft)
{
    m_drafts = &drafts;
    m_pendingDraft = draft;
    if (m_loaded && !isLocked()) {
        takeDraft();
    }
}

void ProfileEditor::offerDraftOfGoneProfile(ProfileDrafts& drafts, const ProfileDraft& draft,
                                            bool projectGone)
{
    m_drafts = &drafts;
    m_pendingDraft.reset();
    // Nothing is stored to start from, and nothing is read: there is no profile to read.
    m_loaded = true;
    m_saved.clear();
    m_basis.reset();
    // The text of a protected profile stays behind the lock, though the profile has gone.
    m_goneDraftProtected = draft.isProtected;
    replaceText(draft.text);
    markDeletedElsewhere(projectGone);
}

std::optional<ProfileDraft> ProfileEditor::draft() const
{
    if (!m_loaded || !isUnsaved()) {
        return std::nullopt;
    }
    return ProfileDraft{m_project.id, m_profile, m_text, ProfileDrafts::fingerprint(m_basis),
                        m_project.isProtected(m_profile) || m_goneDraftProtected};
}

void ProfileEditor::takeDraft()
{
    const ProfileDraft draft = *std::exchange(m_pendingDraft, std::nullopt);
    if (draft.text == m_saved) {
        forgetDraft();
        return;
    }
    m_showsDraft = true;
    replaceText(draft.text);
    if (ProfileDrafts::fingerprint(m_basis) != draft.basisFingerprint) {
        // Stored anew since the draft was kept: the user chooses between the two, as with a
        // change made elsewhere while the editor was open.
        m_elsewhere = Elsewhere::changed;
        m_theirs = m_saved;
        m_theirsBasis = m_basis;
        m_basis = ProfileDrafts::basisKnownOnlyBy(draft.basisFingerprint);
    }
    // What is shown is the draft, which the user goes on editing.
    m_notText = false;
    showState();
}

void ProfileEditor::forgetDraft()
{
    if (!m_drafts) {
        return;
    }
    m_drafts->forget(m_project.id, m_profile);
    m_drafts = nullptr;
    m_pendingDraft.reset();
    m_showsDraft = false;
    m_draftBanner->hide();
}

void ProfileEditor::discardDraft()
{
    // Back to the stored text as it is now, whichever text the draft started from.
    m_elsewhere = Elsewhere::none;
    forgetDraft();
    load();
}

void ProfileEditor::markDeletedElsewhere(bool projectGone)
{
    if (m_elsewhere == Elsewhere::deleted && m_projectGone == projectGone) {
        return;
    }
    m_elsewhere = Elsewhere::deleted;
    m_projectGone = projectGone;
    showState();
}

void ProfileEditor::lookAgain()
{
    lookAt(Look::announced);
}

void ProfileEditor::lookAt(Look look)
{
    if (!m_loaded || m_saving || isLocked() || m_unreadable || m_elsewhere == Elsewhere::deleted ||
        !m_project.profiles.contains(m_profile)) {
        return;
    }
    const ProfileRead read = m_store.readProfile(m_project.id, m_profile);
    if (read.keyring != KeyringState::open) {
        return;
    }
    if (isStillBasis(read, m_basis)) {
        m_seenUnprompted.reset();
        if (m_elsewhere == Elsewhere::changed) {
            m_elsewhere = Elsewhere::none;
            showState();
        }
        return;
    }
    if (!isUnsaved()) {
        // A rename elsewhere stores the texts before the list, and the list reaches this window
        // one watcher batch later: a text taken in sooner may be that of another profile that
        // took this name, which the list would then show as this one. Seen a second time, a
        // look later, the list that goes with it is in.
        if (look == Look::unprompted && m_seenUnprompted != storedBytes(read)) {
            m_seenUnprompted = storedBytes(read);
            return;
        }
        m_seenUnprompted.reset();
        // As editors do with a buffer nobody changed: it follows the file.
        m_elsewhere = Elsewhere::none;
        takeStored(read);
        return;
    }
    if (m_elsewhere == Elsewhere::changed && storedBytes(read) == m_theirsBasis) {
        return;
    }
    m_elsewhere = Elsewhere::changed;
    m_theirs = read.text.value_or(QString());
    m_theirsBasis = storedBytes(read);
    showState();
}

void ProfileEditor::continueFrom(const ProfileEditor& previous)
{
    m_unlocked = m_unlocked || previous.m_unlocked;
    // A draft under the old name would be offered next time as one whose profile went; the
    // text is here now, and an end unasked keeps it under the new name.
    if (previous.m_drafts) {
        previous.m_drafts->forget(previous.m_project.id, previous.m_profile);
        m_drafts = previous.m_drafts;
        m_showsDraft = previous.m_showsDraft && previous.isUnsaved();
    }
    showState();
    if (previous.isUnsaved()) {
        replaceText(previous.m_text);
    }
}

// ---- Building

void ProfileEditor::connectParts()
{
    connect(m_toolbar, &EditorToolbar::addVariableRequested, this,
            &ProfileEditor::showAddVariableSheet);
    connect(m_toolbar, &EditorToolbar::compareRequested, this,
            [this](const QString& other) { compareWith(other); });
    connect(m_toolbar, &EditorToolbar::protectionToggled, this, &ProfileEditor::setProtection);
    connect(m_toolbar, &EditorToolbar::deleteRequested, this, [this] { askToDelete(); });
    // Unlocked in this editor already: no second presence check.
    connect(m_toolbar, &EditorToolbar::switchRequested, this, [this] {
        ProjectActions::switchProfile(&m_store, m_project.id, m_profile,
                                      ProjectActions::Authorization::given);
    });
    connect(m_toolbar, &EditorToolbar::saveRequested, this, [this] { save(); });
    // The whole window's: the keyboard may be in the sidebar while the text waits to be saved.
    // Only the editor in sight answers it; the others are hidden.
    auto* saveShortcut = new QShortcut(QKeySequence::Save, this);
    saveShortcut->setContext(Qt::WindowShortcut);
    connect(saveShortcut, &QShortcut::activated, this, [this] {
        if (m_body->currentWidget() == m_editingArea && isUnsaved() &&
            m_elsewhere != Elsewhere::deleted) {
            save();
        }
    });
    connect(m_unlockNotice, &UnlockNotice::unlockRequested, this, [this] { unlock(); });
    connect(m_keyringNotice, &KeyringNotice::unlockKeyringRequested, this,
            [this] { m_store.unlockKeyring(); });
    connect(m_statusLine, &EditorStatusLine::quoteFixesRequested, this,
            &ProfileEditor::showQuoteFixes);
    connect(m_statusLine, &EditorStatusLine::disagreementsRequested, this,
            &ProfileEditor::showDisagreementList);
}

QWidget* ProfileEditor::buildEditingArea()
{
    auto* area = new QWidget;
    area->setObjectName(u"editingArea"_s);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(Spacing::sheetEdge, 0, Spacing::sheetEdge, 0);
    column->setSpacing(0);

    auto* box = new QFrame;
    m_textBox = box;
    box->setObjectName(u"textBox"_s);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(Spacing::tight, Spacing::tight, Spacing::tight, Spacing::tight);
    m_textView = new EnvTextView;
    m_textView->setAccessibleName(DisplayName::spoken(tr("Text of %1").arg(m_profile)));
    connect(m_textView, &EnvTextView::textEdited, this, [this](const QString& text) {
        m_text = text;
        showStatusLine();
    });
    boxLayout->addWidget(m_textView);
    column->addWidget(box, 1);
    m_statusLine = new EditorStatusLine;
    column->addWidget(m_statusLine);
    return area;
}

// ---- State

bool ProfileEditor::isLocked() const
{
    return !m_unlocked && (m_project.isProtected(m_profile) || m_goneDraftProtected);
}

bool ProfileEditor::isActive() const
{
    return m_project.active == m_profile;
}

void ProfileEditor::load(bool keepEdits)
{
    const ProfileRead read = m_store.readProfile(m_project.id, m_profile);
    if (read.keyring != KeyringState::open) {
        m_unreadable = read.keyring;
        showState();
        return;
    }
    m_unreadable.reset();
    m_loaded = true;
    if (keepEdits && isUnsaved()) {
        // The edits stay; whether they still start from what is stored is looked at again.
        showState();
        lookAgain();
        return;
    }
    takeStored(read);
    if (m_pendingDraft) {
        takeDraft();
    }
}

void ProfileEditor::takeStored(const ProfileRead& read)
{
    m_notText = read.isNotText();
    m_saved = read.text.value_or(QString());
    m_basis = storedBytes(read);
    m_text = m_saved;
    m_textView->setText(m_text);
    showState();
}

// For changes made by the program: discarded edits, a new variable, added quotes or text taken
// over from another editor. The text view's setText() clears the undo history, so such a change
// cannot be undone with the keyboard.
void ProfileEditor::replaceText(const QString& text)
{
    m_text = text;
    m_textView->setText(text);
    showStatusLine();
}

QCoro::Task<bool> ProfileEditor::save()
{
    QPointer<ProfileEditor> self = this;
    if (m_elsewhere == Elsewhere::deleted || m_notText) {
        co_return false;
    }
    const QUuid projectId = m_project.id;
    // What the user said about edits in .env, and .env as it was when they said it.
    std::optional<ActiveEnvFile> envChoice;
    QByteArray envAsked;
    for (;;) {
        const QString text = m_text;
        const std::optional<QByteArray> basis = m_basis;
        bool asksAboutEnv = false;
        m_saving = true;
        const GuardedSave save = m_store.saveProfileIf(
            text, m_profile, projectId,
            [&](const Project& now, const ProfileRead& stored) -> std::optional<ActiveEnvFile> {
                // No text here was made from bytes that are not UTF-8: none replaces them.
                if (!isStillBasis(stored, basis) || stored.isNotText()) {
                    return std::nullopt;
                }
                if (now.active != m_profile || !m_store.hasUnsavedEnvEdits(projectId)) {
                    return ActiveEnvFile::rewrite;
                }
                if (envChoice && m_store.envFileFingerprint(projectId) == envAsked) {
                    return envChoice;
                }
                asksAboutEnv = true;
                return std::nullopt;
            });
        if (!self) {
            co_return false;
        }
        m_saving = false;
        qCDebug(profilesLog, "the editor's save of %s: %s", qPrintable(escapeControls(m_profile)),
                saveResultName(save.result, asksAboutEnv));
        if (save.result == GuardedSave::Result::saved) {
            m_saved = text;
            m_basis = text.toUtf8();
            m_elsewhere = Elsewhere::none;
            forgetDraft();
            showState();
            co_return true;
        }
        // Nothing was stored; the text stays here for the next Save.
        if (save.result == GuardedSave::Result::failed ||
            save.result == GuardedSave::Result::listBusy) {
            showState();
            co_return false;
        }
        if (!asksAboutEnv) {
            noteRefusedSave(save.project, save.stored);
            co_return false;
        }
        if (ActionQuestions::bringForwardEdits(projectId)) {
            co_return false;
        }
        envAsked = m_store.envFileFingerprint(projectId);
        const QString choice = co_await Alert::answer(ActionQuestions::edits(
            *save.project, m_profile, ActionQuestions::Replacing::bySave, false));
        if (!self || (choice != u"saveEditsButton" && choice != u"discardEditsButton")) {
            co_return false;
        }
        envChoice = choice == u"saveEditsButton" ? ActiveEnvFile::keep : ActiveEnvFile::rewrite;
    }
}

void ProfileEditor::noteRefusedSave(const std::optional<Project>& listed, const ProfileRead& stored)
{
    if (!listed || !listed->profiles.contains(m_profile)) {
        // The window may have found the profile under a new name already; otherwise the text
        // stays here with the choices of a profile that went.
        markDeletedElsewhere(!listed);
        return;
    }
    if (stored.keyring != KeyringState::open) {
        showState();
        return;
    }
    m_elsewhere = Elsewhere::changed;
    m_theirs = stored.text.value_or(QString());
    m_theirsBasis = storedBytes(stored);
    showState();
}

void ProfileEditor::chooseAfterChange(ElsewhereBanner::Choice choice)
{
    switch (choice) {
    case ElsewhereBanner::Choice::keepAsNew:
        Q_EMIT keepAsNewRequested();
        return;
    case ElsewhereBanner::Choice::discard:
        replaceText(m_saved);
        forgetDraft();
        m_elsewhere = Elsewhere::none;
        showState();
        Q_EMIT elsewhereSettled();
        return;
    case ElsewhereBanner::Choice::keepMine:
        keepMine();
        return;
    case ElsewhereBanner::Choice::keepTheirs: {
        // The user's text is dropped here, by their choice, and only here.
        const QString theirs = m_theirs;
        const std::optional<QByteArray> theirsBasis = m_theirsBasis;
        m_elsewhere = Elsewhere::none;
        forgetDraft();
        takeStored(readOf(theirs, theirsBasis));
        lookAgain();
        return;
    }
    case ElsewhereBanner::Choice::compare: {
        auto* sheet = new CompareView(tr("Your text"), tr("Stored text"),
                                      DotEnv::diff(m_text, m_theirs), this);
        sheet->setObjectName(u"compareElsewhereSheet"_s);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        return;
    }
    }
}

QCoro::Task<> ProfileEditor::keepMine()
{
    // Saved over the text the user was shown as theirs, and over nothing newer.
    m_saved = m_theirs;
    m_basis = m_theirsBasis;
    m_elsewhere = Elsewhere::none;
    showState();
    if (isUnsaved()) {
        co_await save();
    }
}

QCoro::Task<> ProfileEditor::askToDelete()
{
    // The store and the window outlive the editor, which may go while the user is asked (the
    // profile renamed or deleted elsewhere): the question stays, and is answered.
    Store* store = &m_store;
    const QPointer<QWidget> window = this->window();
    const QUuid projectId = m_project.id;
    const QString profile = m_profile;
    // What the question is about: this name with this stored text.
    const ProfileRead asked = store->readProfile(projectId, profile);
    if (asked.keyring != KeyringState::open) {
        co_return;
    }
    const std::optional<QByteArray> askedBytes = storedBytes(asked);
    const QString choice = co_await Alert::answer(ActionQuestions::deletion(profile, window));
    if (choice != u"deleteButton") {
        co_return;
    }
    const auto isGone = [&] {
        const std::optional<Project> now = store->project(projectId);
        return !now || !now->profiles.contains(profile);
    };
    const auto tellNothingDeleted = [&] {
        Alert::answer(EditorQuestions::nothingDeleted(profile, isGone(), window.data()));
    };
    if (isGone() || !isStillBasis(store->readProfile(projectId, profile), askedBytes)) {
        tellNothingDeleted();
        co_return;
    }
    const QPointer<ElsewhereNotice> notice = m_notice;
    const std::optional<AwaitedProfile> awaited = AwaitedProfile::take(*store, projectId, profile);
    const bool authorized = co_await store->authorizeProfile(profile, projectId, tr("delete"));
    if (tellIfGoneWhileAsked(*store, awaited, notice, tr("Nothing was deleted.")) || !authorized) {
        co_return;
    }
    bool changed = false;
    const bool deleted = store->deleteProfileIf(profile, projectId, [&](const ProfileRead& now) {
        changed = !isStillBasis(now, askedBytes);
        return !changed;
    });
    if (!deleted && (changed || isGone())) {
        tellNothingDeleted();
    }
}

void ProfileEditor::keyringStateChanged()
{
    if (m_unreadable && m_store.keyringState() == KeyringState::open) {
        load(true);
    } else if (m_unreadable) {
        showState();
    }
}

QCoro::Task<> ProfileEditor::unlock()
{
    QPointer<ProfileEditor> self = this;
    Store* store = &m_store;
    if (m_goneDraftProtected) {
        // No profile is left to authorize: the user's presence is asked for the kept text.
        const bool verified =
            co_await store->confirm(tr("show the kept text of %1 of %2")
                                        .arg(quotedName(m_profile), fittedName(m_project.name)));
        if (!self || !verified) {
            co_return;
        }
        m_unlocked = true;
        showState();
        co_return;
    }
    const QPointer<ElsewhereNotice> notice = m_notice;
    const std::optional<AwaitedProfile> awaited =
        AwaitedProfile::take(*store, m_project.id, m_profile);
    const bool allowed = co_await store->authorizeProfile(m_profile, m_project.id, tr("show"));
    if (tellIfGoneWhileAsked(*store, awaited, notice, tr("Nothing was unlocked.")) || !self ||
        !allowed) {
        co_return;
    }
    m_unlocked = true;
    // Protection may have been turned on over unsaved edits; they are kept.
    load(true);
}

void ProfileEditor::setProtection(bool on)
{
    if (!on) {
        turnProtectionOff();
        return;
    }
    m_protectingHere = true;
    m_store.setProtected(true, m_profile, m_project.id);
    m_protectingHere = false;
}

QCoro::Task<> ProfileEditor::turnProtectionOff()
{
    QPointer<ProfileEditor> self = this;
    // Until the user is verified the profile stays protected, and the toggle shows it.
    showToolbar();
    Store* store = &m_store;
    const QPointer<ElsewhereNotice> notice = m_notice;
    const QUuid projectId = m_project.id;
    const QString profile = m_profile;
    const std::optional<Project> project = store->project(projectId);
    if (!project || !project->isProtected(profile)) {
        co_return;
    }
    const std::optional<AwaitedProfile> awaited = AwaitedProfile::take(*store, projectId, profile);
    const bool verified = co_await store->confirm(
        tr("stop protecting %1 of %2").arg(quotedName(profile), fittedName(project->name)));
    if (!tellIfGoneWhileAsked(*store, awaited, notice, tr("Protection was not turned off.")) &&
        verified) {
        store->setProtected(false, profile, projectId);
    }
    if (self) {
        showToolbar();
    }
}

// ---- Sheets

QCoro::Task<> ProfileEditor::compareWith(QString other)
{
    // The sheet tells equal values from different ones: for a protected profile that is as good
    // as showing it.
    if (m_project.isProtected(other) && !m_comparable.contains(other)) {
        QPointer<ProfileEditor> self = this;
        const bool allowed = co_await m_store.authorizeProfile(other, m_project.id, tr("compare"));
        if (!self || !allowed) {
            co_return;
        }
        m_comparable.insert(other);
    }
    if (isLocked() || !m_project.profiles.contains(other)) {
        co_return;
    }
    showComparison(other);
}

void ProfileEditor::showComparison(const QString& other)
{
    const ProfileRead read = m_store.readProfile(m_project.id, other);
    // Compared with an empty text, every key would look as if only this profile had it.
    if (read.isNotText()) {
        Alert::answer(Alert::make(
            u"notTextAlert"_s, QMessageBox::Warning,
            tr("%1 is not text Quorvel can show").arg(ActionQuestions::quotedName(other)),
            tr("Its stored bytes are not UTF-8, so its keys can't be compared."),
            {{tr("OK"), QMessageBox::AcceptRole, u"okButton"_s}}, this));
        return;
    }
    auto* sheet = new CompareView(m_profile, other,
                                  DotEnv::diff(m_text, read.text.value_or(QString())), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void ProfileEditor::showAddVariableSheet()
{
    // The sheet gets the keys as they are when it opens, while the new line is worked into m_text
    // as it is when added arrives. The result is an unsaved edit; nothing is written to the store
    // here.
    auto* sheet = new AddVariableSheet(DotEnv::keys(m_text), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &AddVariableSheet::added, this,
            [this](const QString& key, const QString& value) {
                replaceText(DotEnv::set(key, value, m_text));
            });
    sheet->open();
}

void ProfileEditor::showQuoteFixes()
{
    const QList<QuoteFix> fixes = DotEnv::quoteFixes(m_text);
    auto* popover = new QuoteFixesView(fixes, this);
    popover->setWindowFlags(Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    connect(popover, &QuoteFixesView::fixAllRequested, this, [this, fixes, popover] {
        replaceText(DotEnv::apply(fixes, m_text));
        popover->close();
    });
    m_statusLine->popUpAbove(EditorStatusLine::Warning::quotes, popover);
}

void ProfileEditor::showDisagreementList()
{
    auto* popover = new DisagreementsView(m_disagreementFinder->disagreements(), this);
    popover->setWindowFlags(Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    connect(popover, &DisagreementsView::lineChosen, this, [this, popover](int line) {
        popover->close();
        m_textView->moveCursorToLine(line);
        m_textView->setFocus();
    });
    m_statusLine->popUpAbove(EditorStatusLine::Warning::disagreements, popover);
}

// ---- Showing

void ProfileEditor::showState()
{
    showHeader();
    QWidget* body = m_editingArea;
    if (isLocked()) {
        body = m_unlockNotice;
    } else if (m_unreadable) {
        body = m_keyringNotice;
    }
    m_body->setCurrentWidget(body);
    m_toolbar->setVisible(body == m_editingArea);
    // A text whose profile went has no profile to save, switch to or delete.
    m_toolbar->setEnabled(m_elsewhere != Elsewhere::deleted);
    if (m_elsewhere == Elsewhere::deleted) {
        m_banner->showDeleted(m_profile, m_projectGone);
    } else if (m_elsewhere == Elsewhere::changed) {
        m_banner->showChanged(m_profile);
    } else {
        m_banner->hide();
    }
    m_draftBanner->setVisible(m_showsDraft && m_elsewhere == Elsewhere::none &&
                              body == m_editingArea);
    if (body == m_editingArea && !m_loaded) {
        load();
        return;
    }
    if (m_unreadable) {
        m_keyringNotice->showKeyringState(m_store.keyringState());
    }
    showToolbar();
    showStatusLine();
}

void ProfileEditor::showHeader()
{
    m_header->setActive(isActive());
    m_header->setProtected(m_project.isProtected(m_profile));
    m_header->showFolder(m_project.path);
}

void ProfileEditor::showToolbar()
{
    m_toolbar->showProfiles(m_project.profiles);
    m_toolbar->setProtected(m_project.isProtected(m_profile));
    m_toolbar->setActive(isActive());
    m_toolbar->setNotText(m_notText);
}

void ProfileEditor::showStatusLine()
{
    const QString notText =
        tr("%1 is not text Quorvel can show").arg(ActionQuestions::quotedName(m_profile));
    m_textView->setReadOnly(m_notText);
    m_textView->setPlaceholderText(
        m_notText ? tr("%1: its stored bytes are not UTF-8. They stay as they are.").arg(notText)
                  : QString());
    if (m_notText) {
        m_statusLine->showNotText(notText);
    } else {
        m_statusLine->showVariableCount(DotEnv::keys(m_text).size());
    }
    if (m_elsewhere == Elsewhere::deleted) {
        m_statusLine->showStorage(EditorStatusLine::Storage::nowhere);
    } else if (isActive()) {
        m_statusLine->showStorage(EditorStatusLine::Storage::envFile);
    } else {
        m_statusLine->showStorage(EditorStatusLine::Storage::keyring);
    }
    m_statusLine->showQuoteFixes(DotEnv::quoteFixes(m_text).size());
    m_statusLine->setUnsaved(isUnsaved());
    m_toolbar->setUnsaved(isUnsaved());
    m_disagreementFinder->find(m_text);
}

void ProfileEditor::showDisagreements()
{
    const QList<Disagreement>& disagreements = m_disagreementFinder->disagreements();
    m_statusLine->showDisagreeingLines(DotEnv::Disagreements::lineCount(disagreements));
    m_textView->setLineNotes(lineNotes(disagreements));
}

void ProfileEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fades from 0.22 at the top to nothing at 150 pixels, about 0.11 halfway, so the band ends
    // without an edge. The panels are child widgets and are painted over it.
    QLinearGradient band(0, 0, 0, bandHeight);
    const QColor tint = InterfaceStyle::tint(m_profile);
    band.setColorAt(0, InterfaceStyle::withOpacity(tint, 0.22));
    band.setColorAt(1, InterfaceStyle::withOpacity(tint, 0.0));
    painter.fillRect(QRect(0, 0, width(), bandHeight), band);
}
