#include "ProfileEditor.h"

#include "ActionQuestions.h"
#include "AddVariableSheet.h"
#include "Alert.h"
#include "ApplicationAccessible.h"
#include "AwaitedProfile.h"
#include "CompareView.h"
#include "ControlEscapes.h"
#include "DisagreementFinder.h"
#include "Disagreements.h"
#include "DisagreementsView.h"
#include "DisplayName.h"
#include "DotEnv.h"
#include "DotLabelStyle.h"
#include "DraftBanner.h"
#include "EditorQuestions.h"
#include "ElidedLabel.h"
#include "ElsewhereNotice.h"
#include "EnvTextView.h"
#include "InterfaceStyle.h"
#include "KeyringStateText.h"
#include "PlainToolTip.h"
#include "PlatformWords.h"
#include "ProfilesLog.h"
#include "ProjectActions.h"
#include "QuoteFixesView.h"
#include "StatusLabel.h"
#include "Store.h"
#include "SymbolIcons.h"
#include "Tag.h"
#include "TildePath.h"
#include "Tone.h"
#include "Utf8.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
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
    if (!awaited)
        return false;
    const AwaitedProfile::Outcome outcome = awaited->now(store);
    if (outcome.fate == AwaitedProfile::Fate::same)
        return false;
    if (notice)
        notice->tell(awaited->name(), outcome, notDone);
    return true;
}

std::optional<QByteArray> storedBytes(const ProfileRead& read)
{
    if (!read.text)
        return read.bytes;
    return read.text->toUtf8();
}

// The stored bytes that were shown as theirs, read again as the store would have read them.
ProfileRead readOf(const QString& text, const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return {KeyringState::open, std::nullopt, std::nullopt};
    if (!decodeUtf8(*bytes))
        return {KeyringState::open, std::nullopt, bytes};
    return {KeyringState::open, text, bytes};
}

// The stored text is still the one the editor started from, byte for byte.
bool isStillBasis(const ProfileRead& read, const std::optional<QByteArray>& basis)
{
    return read.keyring == KeyringState::open && storedBytes(read) == basis;
}

QToolButton* toolButton(const QString& text, QStringView symbol, const QString& toolTip,
                        const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(text);
    button->setIcon(symbolIcon(symbol));
    button->setToolTip(toolTip);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

// A plain button of the status line in the warnings' orange, which takes Return as well as Space
// once a keyboard user has tabbed to it.
QToolButton* statusButton(const QString& toolTip, const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFont(InterfaceStyle::font(11));
    button->setToolTip(toolTip);
    // Its words are the whole message: the labels beside it give way first.
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), button);
        shortcut->setContext(Qt::WidgetShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
    }
    return button;
}

void colourStatusButton(QToolButton* button, QStringView symbol)
{
    const QColor orange = InterfaceStyle::orange();
    button->setIcon(tintedSymbol(symbol, 12, orange, button->devicePixelRatioF()));
    button->setStyleSheet(u"color: %1;"_s.arg(InterfaceStyle::css(orange)));
}

// An open menu is announced and found by the name of the button that opened it.
void nameMenu(QMenu* menu, const QString& name)
{
    ApplicationAccessible::install();
    menu->setTitle(name);
    menu->setAccessibleName(name);
}

// What the mark beside a line says: for each key on it, who reads it otherwise and why.
QMap<int, QString> lineNotes(const QList<Disagreement>& disagreements)
{
    QMap<int, QString> notes;
    for (const Disagreement& disagreement : disagreements) {
        QString& note = notes[disagreement.line];
        if (!note.isEmpty())
            note += u'\n';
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
    layout->addWidget(buildHeader());
    m_banner = new ElsewhereBanner;
    connect(m_banner, &ElsewhereBanner::chosen, this, &ProfileEditor::chooseAfterChange);
    auto* bannerBox = new QVBoxLayout;
    bannerBox->setContentsMargins(20, 0, 20, 10);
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
    m_lockPanel = buildLockPanel();
    m_keyringPanel = buildKeyringPanel();
    m_editingArea = buildEditingArea();
    m_body->addWidget(m_lockPanel);
    m_body->addWidget(m_keyringPanel);
    m_body->addWidget(m_editingArea);
    layout->addWidget(m_body, 1);

    m_disagreementFinder = new DisagreementFinder(this);
    connect(m_disagreementFinder, &DisagreementFinder::found, this,
            &ProfileEditor::showDisagreements);
    connect(&m_store, &Store::revisionChanged, this, &ProfileEditor::revisionChanged);
    connect(&m_store, &Store::keyringStateChanged, this, &ProfileEditor::keyringStateChanged);
    m_lookAgainTimer = new QTimer(this);
    m_lookAgainTimer->setInterval(lookAgainInterval);
    connect(m_lookAgainTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            lookAt(Look::unprompted);
    });
    m_lookAgainTimer->start();
    applyColours();
    showState();
}

void ProfileEditor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColours();
    // Coming back to the window is when a text stored from a terminal meanwhile is expected.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        lookAt(Look::unprompted);
}

void ProfileEditor::applyColours()
{
    using namespace InterfaceStyle;
    if (!m_textBox)
        return;
    // Style sheets hold colours as text: they are written again from the palette of now.
    const QColor boxFill = withOpacity(palette().color(QPalette::Base), 0.55);
    m_textBox->setStyleSheet(
        u"QFrame#textBox { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
            css(boxFill), css(withOpacity(primary(this), 0.08))));
    // Keys are words to read: a pale profile colour gives them a deeper shade of itself.
    m_textView->setAccent(readableOn(
        tint(m_profile), over(boxFill, palette().color(QPalette::Window)), textContrast));
    m_lockSymbol->setStyleSheet(
        u"background: %1; border-radius: 28px;"_s.arg(css(withOpacity(primary(this), 0.06))));
    colourStatusButton(m_quoteButton, u"exclamationmark.triangle.fill");
    colourStatusButton(m_disagreementButton, u"exclamationmark.circle.fill");
}

void ProfileEditor::setProject(const Project& project)
{
    const bool wasProtected = m_project.isProtected(m_profile);
    m_project = project;
    // Protection turned on elsewhere hides nothing the user typed: it is for showing a stored
    // text, and this one is on the screen already.
    if (!wasProtected && project.isProtected(m_profile) && !m_protectingHere && isUnsaved())
        m_unlocked = true;
    // A profile that comes back under the same name is another text: it is asked for again.
    m_comparable.removeIf([&](const QString& name) { return !project.profiles.contains(name); });
    showState();
    lookAgain();
}

void ProfileEditor::discardEdits()
{
    if (isUnsaved())
        replaceText(m_saved);
    forgetDraft();
}

void ProfileEditor::offerDraft(ProfileDrafts& drafts, const ProfileDraft& draft)
{
    m_drafts = &drafts;
    m_pendingDraft = draft;
    if (m_loaded && !isLocked())
        takeDraft();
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
    if (!m_loaded || !isUnsaved())
        return std::nullopt;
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
    if (!m_drafts)
        return;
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
    if (m_elsewhere == Elsewhere::deleted && m_projectGone == projectGone)
        return;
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
        !m_project.profiles.contains(m_profile))
        return;
    const ProfileRead read = m_store.readProfile(m_project.id, m_profile);
    if (read.keyring != KeyringState::open)
        return;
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
    if (m_elsewhere == Elsewhere::changed && storedBytes(read) == m_theirsBasis)
        return;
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
    if (previous.isUnsaved())
        replaceText(previous.m_text);
}

// ---- Building

QWidget* ProfileEditor::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(u"editorHeader"_s);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    m_toolbar = buildToolbar();
    column->addWidget(m_toolbar);

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setContentsMargins(24, 20, 24, 0);
    titleBlock->setSpacing(5);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = new ElidedLabel;
    m_title->setObjectName(u"profileTitle"_s);
    m_title->setFont(InterfaceStyle::font(24, QFont::Bold));
    m_title->setName(m_profile);
    // A long name is shortened; the tags stay beside it and in sight.
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    titleRow->addWidget(m_title, 0, Qt::AlignBaseline);
    m_activeTag = new Tag(u"In .env"_s, u"checkmark", InterfaceStyle::tint(m_profile));
    m_activeTag->setObjectName(u"activeTag"_s);
    titleRow->addWidget(m_activeTag, 0, Qt::AlignVCenter);
    m_protectedTag = new Tag(platformWords().protectedTag, u"lock.fill", QColor());
    m_protectedTag->setObjectName(u"protectedTag"_s);
    titleRow->addWidget(m_protectedTag, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    titleBlock->addLayout(titleRow);
    m_folder = new ElidedLabel;
    m_folder->setFont(InterfaceStyle::font(12));
    Tone::keepText(m_folder, InterfaceStyle::secondary);
    m_folder->setObjectName(u"projectFolder"_s);
    m_folder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleBlock->addWidget(m_folder);
    column->addLayout(titleBlock);
    return header;
}

QWidget* ProfileEditor::buildToolbar()
{
    auto* toolbar = new QWidget;
    toolbar->setObjectName(u"editorToolbar"_s);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(12, 8, 12, 0);
    row->setSpacing(6);
    row->addStretch(1);

    m_addVariableButton = toolButton(
        u"Add Variable"_s, u"plus",
        u"Add a KEY=value line, quoted for you when the value needs it"_s, u"addVariableButton"_s);
    connect(m_addVariableButton, &QToolButton::clicked, this, &ProfileEditor::showAddVariableSheet);
    row->addWidget(m_addVariableButton);

    m_compareButton = toolButton(u"Compare"_s, u"arrow.left.arrow.right",
                                 u"Which keys differ from another profile"_s, u"compareButton"_s);
    m_compareMenu = new QMenu(m_compareButton);
    m_compareMenu->setObjectName(u"compareMenu"_s);
    nameMenu(m_compareMenu, m_compareButton->text());
    m_compareButton->setMenu(m_compareMenu);
    m_compareButton->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(m_compareButton);

    QToolButton* more =
        toolButton(u"More"_s, u"ellipsis.circle", platformWords().moreTooltip, u"moreButton"_s);
    auto* moreMenu = new QMenu(more);
    moreMenu->setObjectName(u"moreMenu"_s);
    nameMenu(moreMenu, more->text());
    m_protectAction = moreMenu->addAction(platformWords().requireProtection);
    m_protectAction->setObjectName(u"requireProtectionAction"_s);
    m_protectAction->setCheckable(true);
    connect(m_protectAction, &QAction::triggered, this, [this](bool on) {
        if (on) {
            m_protectingHere = true;
            m_store.setProtected(true, m_profile, m_project.id);
            m_protectingHere = false;
        } else
            turnProtectionOff();
    });
    moreMenu->addSeparator();
    QAction* remove = moreMenu->addAction(u"Delete Profile\u2026"_s);
    remove->setObjectName(u"deleteProfileAction"_s);
    connect(remove, &QAction::triggered, this, [this] { askToDelete(); });
    more->setMenu(moreMenu);
    more->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(more);

    m_switchButton = new QPushButton(u"Switch To"_s);
    m_switchButton->setObjectName(u"switchToButton"_s);
    m_switchButton->setToolTip(u"Writes this profile to .env, replacing what's there"_s);
    m_switchButton->setAutoDefault(false);
    // Unlocked in this editor already: no second presence check.
    connect(m_switchButton, &QPushButton::clicked, this, [this] {
        ProjectActions::switchProfile(&m_store, m_project.id, m_profile,
                                      ProjectActions::Authorization::given);
    });
    row->addWidget(m_switchButton);

    m_saveButton = InterfaceStyle::prominentButton(u"Save"_s);
    m_saveButton->setObjectName(u"saveButton"_s);
    m_saveButton->setAutoDefault(false);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    row->addWidget(m_saveButton);
    // The whole window's: the keyboard may be in the sidebar while the text waits to be saved.
    // Only the editor in sight answers it; the others are hidden.
    auto* saveShortcut = new QShortcut(QKeySequence::Save, this);
    saveShortcut->setContext(Qt::WindowShortcut);
    connect(saveShortcut, &QShortcut::activated, this, [this] {
        if (m_body->currentWidget() == m_editingArea && isUnsaved() &&
            m_elsewhere != Elsewhere::deleted)
            save();
    });
    return toolbar;
}

QWidget* ProfileEditor::buildLockPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(u"lockPanel"_s);
    auto* column = new QVBoxLayout(panel);
    column->setSpacing(12);
    column->addStretch(1);
    m_lockSymbol = new QLabel;
    m_lockSymbol->setObjectName(u"lockSymbol"_s);
    m_lockSymbol->setFixedSize(56, 56);
    m_lockSymbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_lockSymbol, 0, Qt::AlignHCenter);
    Tone::keepSymbol(m_lockSymbol, u"lock.fill", 26, InterfaceStyle::secondary);
    column->addWidget(Tone::label(u"This profile is protected"_s,
                                  InterfaceStyle::font(14, QFont::DemiBold),
                                  InterfaceStyle::primary),
                      0, Qt::AlignHCenter);
    column->addWidget(Tone::label(platformWords().protectionExplanation, InterfaceStyle::font(12),
                                  InterfaceStyle::secondary),
                      0, Qt::AlignHCenter);
    column->addSpacing(4);
    QPushButton* unlockButton = InterfaceStyle::prominentButton(platformWords().unlockButton);
    unlockButton->setObjectName(u"unlockProfileButton"_s);
    connect(unlockButton, &QPushButton::clicked, this, [this] { unlock(); });
    // The default action: outside a dialog a default button does not answer Return by itself.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), panel);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, unlockButton, &QPushButton::click);
    }
    column->addWidget(unlockButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return panel;
}

QWidget* ProfileEditor::buildKeyringPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(u"keyringPanel"_s);
    auto* column = new QVBoxLayout(panel);
    column->setSpacing(12);
    column->addStretch(1);
    m_keyringText =
        Tone::label({}, InterfaceStyle::font(13, QFont::Medium), InterfaceStyle::primary);
    m_keyringText->setObjectName(u"keyringText"_s);
    m_keyringText->setWordWrap(true);
    m_keyringText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_keyringText);
    m_unlockKeyringButton = new QPushButton(u"Unlock"_s);
    m_unlockKeyringButton->setObjectName(u"unlockKeyringButton"_s);
    connect(m_unlockKeyringButton, &QPushButton::clicked, this,
            [this] { m_store.unlockKeyring(); });
    column->addWidget(m_unlockKeyringButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return panel;
}

QWidget* ProfileEditor::buildEditingArea()
{
    auto* area = new QWidget;
    area->setObjectName(u"editingArea"_s);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(0);

    auto* box = new QFrame;
    m_textBox = box;
    box->setObjectName(u"textBox"_s);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    m_textView = new EnvTextView;
    m_textView->setAccessibleName(DisplayName::spoken(u"Text of "_s + m_profile));
    m_textView->setAccent(InterfaceStyle::tint(m_profile));
    connect(m_textView, &EnvTextView::textEdited, this, [this](const QString& text) {
        m_text = text;
        showStatusLine();
    });
    boxLayout->addWidget(m_textView);
    column->addWidget(box, 1);
    column->addWidget(buildStatusLine());
    return area;
}

QWidget* ProfileEditor::buildStatusLine()
{
    auto* line = new QWidget;
    line->setObjectName(u"statusLine"_s);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(4, 10, 4, 10);
    row->setSpacing(14);
    m_variableCount = new StatusLabel;
    m_variableCount->setObjectName(u"variableCount"_s);
    row->addWidget(m_variableCount);
    m_storage = new StatusLabel;
    m_storage->setObjectName(u"storageLabel"_s);
    row->addWidget(m_storage);
    row->addStretch(1);

    m_disagreementButton = statusButton(
        u"Other programs that load .env files read these lines otherwise than quorvel run"_s,
        u"disagreementButton"_s);
    m_disagreementButton->setVisible(false);
    connect(m_disagreementButton, &QToolButton::clicked, this,
            &ProfileEditor::showDisagreementList);
    row->addWidget(m_disagreementButton);

    m_quoteButton = statusButton(
        u"Spaces in an unquoted value: shells and some loaders stop at the first space"_s,
        u"quoteButton"_s);
    connect(m_quoteButton, &QToolButton::clicked, this, &ProfileEditor::showQuoteFixes);
    row->addWidget(m_quoteButton);

    m_unsavedLabel = new DotLabelStyle(u"Unsaved changes"_s);
    m_unsavedLabel->setObjectName(u"unsavedLabel"_s);
    row->addWidget(m_unsavedLabel);
    return line;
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
    if (m_pendingDraft)
        takeDraft();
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

void ProfileEditor::replaceText(const QString& text)
{
    m_text = text;
    m_textView->setText(text);
    showStatusLine();
}

QCoro::Task<bool> ProfileEditor::save()
{
    QPointer<ProfileEditor> self = this;
    if (m_elsewhere == Elsewhere::deleted || m_notText)
        co_return false;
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
                if (!isStillBasis(stored, basis) || stored.isNotText())
                    return std::nullopt;
                if (now.active != m_profile || !m_store.hasUnsavedEnvEdits(projectId))
                    return ActiveEnvFile::rewrite;
                if (envChoice && m_store.envFileFingerprint(projectId) == envAsked)
                    return envChoice;
                asksAboutEnv = true;
                return std::nullopt;
            });
        if (!self)
            co_return false;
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
        if (ActionQuestions::bringForwardEdits(projectId))
            co_return false;
        envAsked = m_store.envFileFingerprint(projectId);
        const QString choice = co_await Alert::answer(ActionQuestions::edits(
            *save.project, m_profile, ActionQuestions::Replacing::bySave, false));
        if (!self || (choice != u"saveEditsButton" && choice != u"discardEditsButton"))
            co_return false;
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
        auto* sheet =
            new CompareView(u"Your text"_s, u"Stored text"_s, DotEnv::diff(m_text, m_theirs), this);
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
    if (isUnsaved())
        co_await save();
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
    if (asked.keyring != KeyringState::open)
        co_return;
    const std::optional<QByteArray> askedBytes = storedBytes(asked);
    const QString choice = co_await Alert::answer(ActionQuestions::deletion(profile, window));
    if (choice != u"deleteButton")
        co_return;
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
    const bool authorized = co_await store->authorizeProfile(profile, projectId, u"delete"_s);
    if (tellIfGoneWhileAsked(*store, awaited, notice, u"Nothing was deleted."_s) || !authorized)
        co_return;
    bool changed = false;
    const bool deleted = store->deleteProfileIf(profile, projectId, [&](const ProfileRead& now) {
        changed = !isStillBasis(now, askedBytes);
        return !changed;
    });
    if (!deleted && (changed || isGone()))
        tellNothingDeleted();
}

void ProfileEditor::revisionChanged()
{
    lookAgain();
}

void ProfileEditor::keyringStateChanged()
{
    if (m_unreadable && m_store.keyringState() == KeyringState::open)
        load(true);
    else if (m_unreadable)
        showState();
}

QCoro::Task<> ProfileEditor::unlock()
{
    QPointer<ProfileEditor> self = this;
    Store* store = &m_store;
    if (m_goneDraftProtected) {
        // No profile is left to authorize: the user's presence is asked for the kept text.
        const bool verified =
            co_await store->confirm(u"show the kept text of "_s + quotedName(m_profile) +
                                    u" of "_s + fittedName(m_project.name));
        if (!self || !verified)
            co_return;
        m_unlocked = true;
        showState();
        co_return;
    }
    const QPointer<ElsewhereNotice> notice = m_notice;
    const std::optional<AwaitedProfile> awaited =
        AwaitedProfile::take(*store, m_project.id, m_profile);
    const bool allowed = co_await store->authorizeProfile(m_profile, m_project.id, u"show"_s);
    if (tellIfGoneWhileAsked(*store, awaited, notice, u"Nothing was unlocked."_s) || !self ||
        !allowed)
        co_return;
    m_unlocked = true;
    // Protection may have been turned on over unsaved edits; they are kept.
    load(true);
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
    if (!project || !project->isProtected(profile))
        co_return;
    const std::optional<AwaitedProfile> awaited = AwaitedProfile::take(*store, projectId, profile);
    const bool verified = co_await store->confirm(u"stop protecting "_s + quotedName(profile) +
                                                  u" of "_s + fittedName(project->name));
    if (!tellIfGoneWhileAsked(*store, awaited, notice, u"Protection was not turned off."_s) &&
        verified)
        store->setProtected(false, profile, projectId);
    if (self)
        showToolbar();
}

// ---- Sheets

QCoro::Task<> ProfileEditor::compareWith(QString other)
{
    // The sheet tells equal values from different ones: for a protected profile that is as good
    // as showing it.
    if (m_project.isProtected(other) && !m_comparable.contains(other)) {
        QPointer<ProfileEditor> self = this;
        const bool allowed = co_await m_store.authorizeProfile(other, m_project.id, u"compare"_s);
        if (!self || !allowed)
            co_return;
        m_comparable.insert(other);
    }
    if (isLocked() || !m_project.profiles.contains(other))
        co_return;
    showComparison(other);
}

void ProfileEditor::showComparison(const QString& other)
{
    const ProfileRead read = m_store.readProfile(m_project.id, other);
    // Compared with an empty text, every key would look as if only this profile had it.
    if (read.isNotText()) {
        Alert::answer(
            Alert::make(u"notTextAlert"_s, QMessageBox::Warning,
                        ActionQuestions::quotedName(other) + u" is not text Quorvel can show"_s,
                        u"Its stored bytes are not UTF-8, so its keys can't be "
                        u"compared."_s,
                        {{u"OK"_s, QMessageBox::AcceptRole, u"okButton"_s}}, this));
        return;
    }
    auto* sheet = new CompareView(m_profile, other,
                                  DotEnv::diff(m_text, read.text.value_or(QString())), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void ProfileEditor::showAddVariableSheet()
{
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
    popover->adjustSize();
    const QPoint anchor = m_quoteButton->mapToGlobal(QPoint(m_quoteButton->width(), 0));
    popover->move(anchor - QPoint(popover->width(), popover->height() + 4));
    popover->show();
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
    popover->adjustSize();
    const QPoint anchor =
        m_disagreementButton->mapToGlobal(QPoint(m_disagreementButton->width(), 0));
    popover->move(anchor - QPoint(popover->width(), popover->height() + 4));
    popover->show();
}

// ---- Showing

void ProfileEditor::showState()
{
    showHeader();
    QWidget* body = m_editingArea;
    if (isLocked())
        body = m_lockPanel;
    else if (m_unreadable)
        body = m_keyringPanel;
    m_body->setCurrentWidget(body);
    m_toolbar->setVisible(body == m_editingArea);
    // A text whose profile went has no profile to save, switch to or delete.
    m_toolbar->setEnabled(m_elsewhere != Elsewhere::deleted);
    if (m_elsewhere == Elsewhere::deleted)
        m_banner->showDeleted(m_profile, m_projectGone);
    else if (m_elsewhere == Elsewhere::changed)
        m_banner->showChanged(m_profile);
    else
        m_banner->hide();
    m_draftBanner->setVisible(m_showsDraft && m_elsewhere == Elsewhere::none &&
                              body == m_editingArea);
    if (body == m_editingArea && !m_loaded) {
        load();
        return;
    }
    if (m_unreadable) {
        const bool locked = m_store.keyringState() == KeyringState::locked;
        m_keyringText->setText(keyringStateText(m_store.keyringState()));
        m_unlockKeyringButton->setVisible(locked);
    }
    showToolbar();
    showStatusLine();
}

void ProfileEditor::showHeader()
{
    m_activeTag->setVisible(isActive());
    m_protectedTag->setVisible(m_project.isProtected(m_profile));
    m_folder->setName(tildePath(m_project.path));
}

void ProfileEditor::showToolbar()
{
    m_compareMenu->clear();
    m_compareMenu->addSection(u"Compare with"_s);
    for (const QString& other : std::as_const(m_project.profiles)) {
        if (other == m_profile)
            continue;
        QAction* item = m_compareMenu->addAction(DisplayName::oneLine(other));
        connect(item, &QAction::triggered, this, [this, other] { compareWith(other); });
    }
    m_compareButton->setVisible(m_project.profiles.size() > 1);
    m_protectAction->setChecked(m_project.isProtected(m_profile));
    m_switchButton->setVisible(!isActive());
    // Deleting, protecting and renaming stay: they take the bytes as they are.
    m_addVariableButton->setEnabled(!m_notText);
    m_compareButton->setEnabled(!m_notText);
    m_switchButton->setEnabled(!m_notText);
}

void ProfileEditor::showStatusLine()
{
    const QString notText =
        ActionQuestions::quotedName(m_profile) + u" is not text Quorvel can show"_s;
    m_textView->setReadOnly(m_notText);
    m_textView->setPlaceholderText(
        m_notText ? notText + u": its stored bytes are not UTF-8. They stay as they are."_s
                  : QString());
    const qsizetype variables = DotEnv::keys(m_text).size();
    if (m_notText)
        m_variableCount->setContent(notText, u"exclamationmark.triangle.fill");
    else
        m_variableCount->setContent(variables == 1 ? u"1 variable"_s
                                                   : QString::number(variables) + u" variables"_s,
                                    u"list.bullet", StatusLabel::Shortening::never);
    if (m_elsewhere == Elsewhere::deleted)
        m_storage->setContent(u"Not stored anywhere"_s, u"exclamationmark.triangle.fill");
    else if (isActive())
        m_storage->setContent(u"Saving also updates .env"_s, u"doc.text");
    else
        m_storage->setContent(u"Stored in your "_s + platformWords().secretStore, u"key");
    const qsizetype fixes = DotEnv::quoteFixes(m_text).size();
    m_quoteButton->setVisible(fixes > 0);
    m_quoteButton->setText(fixes == 1 ? u"1 value needs quotes"_s
                                      : QString::number(fixes) + u" values need quotes"_s);
    m_unsavedLabel->setVisible(isUnsaved());
    m_saveButton->setEnabled(isUnsaved());
    m_disagreementFinder->find(m_text);
}

void ProfileEditor::showDisagreements()
{
    const QList<Disagreement>& disagreements = m_disagreementFinder->disagreements();
    const int lines = DotEnv::Disagreements::lineCount(disagreements);
    m_disagreementButton->setVisible(lines > 0);
    m_disagreementButton->setText(DotEnv::Disagreements::lineCountText(lines));
    m_textView->setLineNotes(lineNotes(disagreements));
}

void ProfileEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient band(0, 0, 0, bandHeight);
    const QColor tint = InterfaceStyle::tint(m_profile);
    band.setColorAt(0, InterfaceStyle::withOpacity(tint, 0.22));
    band.setColorAt(1, InterfaceStyle::withOpacity(tint, 0.0));
    painter.fillRect(QRect(0, 0, width(), bandHeight), band);
}
