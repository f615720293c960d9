#include "MenuView.h"

#include "AppMark.h"
#include "ApplicationAccessible.h"
#include "FreedMemoryReturn.h"
#include "InlineActionButton.h"
#include "InterfaceStyle.h"
#include "KeyringStateText.h"
#include "MenuRowLabel.h"
#include "PaletteTone.h"
#include "ProjectRow.h"
#include "Spacing.h"
#include "Store.h"
#include "SymbolIcons.h"
#include "TildePath.h"
#include "WrappedTextSizes.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A thin line across the panel, optionally inset.
class Divider : public QWidget
{
public:
    explicit Divider(int inset = 0, QWidget* parent = nullptr) : QWidget(parent), m_inset(inset)
    {
        setFixedHeight(1);
        setObjectName(u"divider"_s);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect().adjusted(m_inset, 0, -m_inset, 0),
                         InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.15 * 0.6));
    }

private:
    int m_inset;
};

// The desktop's own quit shortcut where its theme names one, else the usual Ctrl+Q.
QKeySequence quitShortcut()
{
    const QKeySequence platform(QKeySequence::Quit);
    return platform.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : platform;
}

// A screen reader announces the panel as a window of its own, not as an anonymous filler.
QAccessibleInterface* panelAccessible(const QString& className, QObject* object)
{
    if (className != u"MenuView" || !object || !object->isWidgetType()) {
        return nullptr;
    }
    auto* panel = static_cast<QWidget*>(object);
    return new QAccessibleWidget(panel,
                                 panel->isWindow() ? QAccessible::Window : QAccessible::Grouping);
}

void installPanelAccessible()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(panelAccessible);
    }
    installed = true;
    // The panel's menus are popups, which the application does not list by itself.
    ApplicationAccessible::install();
}

qreal relativeLuminance(const QColor& colour)
{
    const auto linear = [](float channel) {
        return channel <= 0.03928f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The mark is drawn in the accent colour where that stands out from the window, as a symbol
// must (3:1); some dark schemes pick an accent too deep for that, and the text colour serves.
QColor markColour(const QWidget* widget)
{
    const qreal accent = relativeLuminance(InterfaceStyle::accent(widget));
    const qreal window = relativeLuminance(widget->palette().color(QPalette::Window));
    const qreal contrast = (qMax(accent, window) + 0.05) / (qMin(accent, window) + 0.05);
    return contrast >= 3.0 ? InterfaceStyle::accent(widget) : InterfaceStyle::primary(widget);
}

// A row of the list held back from the first showing still takes its place: the scroll range is
// the same before and after it is shown.
QWidget* keepingPlaceWhileHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    return widget;
}

int attentionCount(const Store& store)
{
    int count = 0;
    for (const Warnings& warnings : store.warnings()) {
        count += warnings.isEmpty() ? 0 : 1;
    }
    return count;
}

} // namespace

MenuView::MenuView(Store& store, int width, int maxListHeight,
                   std::unique_ptr<PlatformSettingsItems> platformItems, QWidget* parent)
    : QWidget(parent), m_store(store), m_platformItems(std::move(platformItems)),
      m_maxListHeight(maxListHeight), m_textSizes(std::make_shared<WrappedTextSizes>())
{
    installPanelAccessible();
    setObjectName(u"menuView"_s);
    setAccessibleName(tr("Quorvel"));
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(makeKeyringLine());
    layout->addWidget(makeProjectListLine());
    layout->addWidget(new Divider);
    m_emptyState = makeEmptyState();
    layout->addWidget(m_emptyState);
    layout->addWidget(makeProjectList());
    layout->addWidget(new Divider);
    layout->addWidget(makeFooter());
    showPaletteColours();

    auto* quit = new QShortcut(quitShortcut(), this);
    connect(quit, &QShortcut::activated, this, &MenuView::quitRequested);
    // The launch-at-login mark is read when the settings menu opens: that signal leaves the
    // panel alone.
    for (auto changed : {&Store::projectsChanged, &Store::warningsChanged}) {
        connect(&m_store, changed, this, [this] {
            showAttention();
            showProjects();
        });
    }
    connect(&m_store, &Store::keyringStateChanged, this, &MenuView::showKeyringState);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { keepInView(now); });
    showAttention();
    showKeyringState();
    showProjects();
}

// The rows' own destruction moves the focus, and what then follows a focus change must not reach
// a panel that is already half gone.
MenuView::~MenuView()
{
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

QString MenuView::attentionText(int count)
{
    if (count <= 0) {
        return {};
    }
    if (count == 1) {
        return tr("1 needs attention");
    }
    return tr("%1 need attention").arg(count);
}

QWidget* MenuView::makeHeader()
{
    auto* header = new QWidget;
    header->setObjectName(u"header"_s);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(Spacing::broad, Spacing::roomy, Spacing::broad, Spacing::roomy);
    layout->setSpacing(Spacing::regular);
    m_appMark = new QLabel;
    m_appMark->setObjectName(u"appMark"_s);
    layout->addWidget(m_appMark);
    auto* title =
        PaletteTone::label({}, InterfaceStyle::font(13, QFont::DemiBold), InterfaceStyle::primary);
    title->setText(tr("Quorvel"));
    title->setObjectName(u"title"_s);
    layout->addWidget(title);
    layout->addStretch(1);
    // Orange on a faint orange, set again with the palette in showPaletteColours().
    m_badge = InterfaceStyle::label({}, InterfaceStyle::font(11, QFont::Medium),
                                    InterfaceStyle::orange());
    m_badge->setObjectName(u"attentionBadge"_s);
    m_badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(m_badge);
    return header;
}

// One line under the header while no profile can be read or stored, saying why.
QWidget* MenuView::makeKeyringLine()
{
    m_keyringLine = new QWidget;
    m_keyringLine->setObjectName(u"keyringLine"_s);
    auto* layout = new QHBoxLayout(m_keyringLine);
    layout->setContentsMargins(Spacing::broad, 0, Spacing::broad, Spacing::regular);
    layout->setSpacing(Spacing::close);
    m_keyringText = PaletteTone::label({}, InterfaceStyle::font(11), InterfaceStyle::secondary);
    m_keyringText->setObjectName(u"keyringText"_s);
    m_keyringText->setWordWrap(true);
    layout->addWidget(m_keyringText, 1);
    m_unlockButton = new InlineActionButton(tr("Unlock"));
    m_unlockButton->setObjectName(u"unlockButton"_s);
    connect(m_unlockButton, &QPushButton::clicked, this, [this] { m_store.unlockKeyring(); });
    layout->addWidget(m_unlockButton);
    return m_keyringLine;
}

QString MenuView::projectListText(const ProjectListDamage& damage)
{
    QString unread;
    if (damage.isWhollyUnreadable) {
        unread = tr("The project list couldn't be read");
    } else if (damage.skippedEntries == 1) {
        unread = tr("1 project couldn't be read");
    } else if (damage.skippedEntries > 1) {
        unread = tr("%1 projects couldn't be read").arg(damage.skippedEntries);
    } else {
        unread = tr("Part of the project list couldn't be read");
    }
    if (damage.keptCopy.isEmpty()) {
        return tr("%1, and no copy of the list could be kept: changes to the project list "
                  "won't be saved.")
            .arg(unread);
    }
    return tr("%1; the original list was kept in %2").arg(unread, tildePath(damage.keptCopy));
}

// Shown for the whole run when the stored list was damaged at start: the user learns that
// projects are missing and where their entries still are.
QWidget* MenuView::makeProjectListLine()
{
    const std::optional<ProjectListDamage>& damage = m_store.projectListDamage();
    auto* line = PaletteTone::label({}, InterfaceStyle::font(11), InterfaceStyle::secondary);
    line->setText(damage ? projectListText(*damage) : QString());
    line->setObjectName(u"projectListLine"_s);
    line->setWordWrap(true);
    line->setContentsMargins(Spacing::broad, 0, Spacing::broad, Spacing::regular);
    line->setVisible(damage.has_value());
    return line;
}

QWidget* MenuView::makeEmptyState()
{
    auto* empty = new QWidget;
    empty->setObjectName(u"emptyState"_s);
    auto* layout = new QVBoxLayout(empty);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(Spacing::roomy);
    m_emptySymbol = new QLabel;
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_emptySymbol);
    auto* title =
        PaletteTone::label({}, InterfaceStyle::font(13, QFont::DemiBold), InterfaceStyle::primary);
    title->setText(tr("No projects yet"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* text = PaletteTone::label({}, InterfaceStyle::font(12), InterfaceStyle::secondary);
    text->setText(tr("Add a folder and its .env files become profiles you can switch between."));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addSpacing(Spacing::hairline);
    m_emptyAddButton =
        new InlineActionButton(tr("Add Project\u2026"), InlineActionButton::Look::prominent);
    m_emptyAddButton->setObjectName(u"emptyStateAddButton"_s);
    m_emptyAddButton->setDefault(true);
    connect(m_emptyAddButton, &QPushButton::clicked, this, &MenuView::addProjectRequested);
    layout->addWidget(m_emptyAddButton, 0, Qt::AlignHCenter);
    return empty;
}

QWidget* MenuView::makeProjectList()
{
    m_list = new QScrollArea;
    m_list->setObjectName(u"projectList"_s);
    m_list->setAccessibleName(tr("Projects"));
    // Tab goes to the rows' controls, which scroll into view; the list itself is no stop.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listContent = new QWidget;
    m_listContent->setObjectName(u"projectListContent"_s);
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(Spacing::close, Spacing::close, Spacing::close,
                                     Spacing::close);
    m_listLayout->setSpacing(0);
    m_list->setWidget(m_listContent);
    // A row whose content changed (a warning, a wrapped line) asks for a new layout: the list
    // grows with it up to its maximum.
    m_listContent->installEventFilter(this);
    return m_list;
}

MenuRowLabel* MenuView::addFooterRow(QLayout* layout, const QString& objectName,
                                     const QString& title, const QString& symbol,
                                     const QString& trailingText)
{
    auto* row = new MenuRowLabel(title, symbol, trailingText);
    row->setObjectName(objectName);
    layout->addWidget(row);
    m_footerRows.append(row);
    return row;
}

QWidget* MenuView::makeFooter()
{
    auto* footer = new QWidget;
    footer->setObjectName(u"footer"_s);
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(Spacing::close, Spacing::close, Spacing::close, Spacing::close);
    layout->setSpacing(0);

    MenuRowLabel* add =
        addFooterRow(layout, u"addProjectRow"_s, tr("Add Project\u2026"), u"plus"_s);
    connect(add, &MenuRowLabel::clicked, this, &MenuView::addProjectRequested);

    MenuRowLabel* profiles =
        addFooterRow(layout, u"editProfilesRow"_s, tr("Edit Profiles"), u"slider.horizontal.3"_s);
    profiles->setTrailingSymbol(u"arrow.up.right"_s);
    connect(profiles, &MenuRowLabel::clicked, this, &MenuView::profilesRequested);

    auto* dividerFrame = new QWidget;
    auto* dividerLayout = new QVBoxLayout(dividerFrame);
    dividerLayout->setContentsMargins(Spacing::regular, Spacing::tight, Spacing::regular,
                                      Spacing::tight);
    dividerLayout->addWidget(new Divider);
    layout->addWidget(dividerFrame);

    m_settingsRow = addFooterRow(layout, u"settingsRow"_s, tr("Settings"), u"gearshape"_s);
    m_settingsRow->setTrailingSymbol(u"chevron.right"_s);
    connect(m_settingsRow, &MenuRowLabel::clicked, this, &MenuView::openSettingsMenu);

    MenuRowLabel* quit = addFooterRow(layout, u"quitRow"_s, tr("Quit Quorvel"), u"power"_s,
                                      quitShortcut().toString(QKeySequence::NativeText));
    connect(quit, &MenuRowLabel::clicked, this, &MenuView::quitRequested);
    return footer;
}

void MenuView::openSettingsMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(u"settingsMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTitle(tr("Settings"));
    menu->setAccessibleName(menu->title());
    QAction* launch = menu->addAction(tr("Launch at Login"));
    launch->setObjectName(u"launchAtLoginAction"_s);
    launch->setCheckable(true);
    launch->setChecked(m_store.launchAtLogin());
    connect(launch, &QAction::triggered, this,
            [this] { m_store.setLaunchAtLogin(!m_store.launchAtLogin()); });
    addPlatformSettingsItems(*menu);
    menu->popup(m_settingsRow->mapToGlobal(QPoint(m_settingsRow->width(), 0)));
}

void MenuView::addPlatformSettingsItems(QMenu& menu)
{
    if (!m_platformItems) {
        return;
    }
    for (const SettingsMenuItem& item : m_platformItems->items()) {
        QAction* action = menu.addAction(symbolIcon(item.symbol), item.text, this, item.trigger);
        action->setObjectName(item.objectName);
    }
}

// Pictures drawn in palette colours are drawn again when the palette changes: a switch between
// light and dark while the application runs.
void MenuView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        showPaletteColours();
    }
}

void MenuView::showPaletteColours()
{
    // The warnings' orange depends on the palette too: deeper on a light window.
    const QColor orange = InterfaceStyle::orange();
    const int badgeHeight = QFontMetrics(m_badge->font()).height() + 6;
    m_badge->setStyleSheet(
        u"QLabel { color: %1; background: %2; border-radius: %3px; padding: 3px 8px; }"_s
            .arg(InterfaceStyle::css(orange),
                 InterfaceStyle::css(InterfaceStyle::withOpacity(orange, 0.14)))
            .arg(badgeHeight / 2));
    const qreal ratio = devicePixelRatioF();
    m_appMark->setPixmap(appMarkPixmap(18, ratio, markColour(this), std::nullopt));
    m_emptySymbol->setPixmap(
        tintedSymbol(u"folder.badge.plus", 28, InterfaceStyle::secondary(this), ratio));
}

void MenuView::showAttention()
{
    m_badge->setText(attentionText(attentionCount(m_store)));
    m_badge->setVisible(!m_badge->text().isEmpty());
}

void MenuView::showKeyringState()
{
    const KeyringState state = m_store.keyringState();
    m_keyringLine->setVisible(state != KeyringState::open);
    m_unlockButton->setVisible(state == KeyringState::locked);
    m_keyringText->setText(keyringStateText(state));
}

// A row that stays is updated, not replaced: what the user points at or has focused survives.
void MenuView::showProjects()
{
    const QList<Project>& projects = m_store.projects();
    m_emptyState->setVisible(projects.isEmpty());
    m_list->setVisible(!projects.isEmpty());

    QHash<QUuid, ProjectRow*> rows;
    for (const Project& project : projects) {
        ProjectRow* row = m_rows.take(project.id);
        if (!row) {
            row = new ProjectRow(m_store, m_textSizes, m_listContent);
            keepingPlaceWhileHidden(row);
            // Widgets added to a panel that is already shown stay hidden until shown.
            row->show();
        }
        row->showProject(project, m_store.warnings().value(project.id));
        rows.insert(project.id, row);
    }
    // A project goes only after its removal was confirmed in an alert: no click runs in its row.
    qDeleteAll(m_rows);
    m_rows = rows;
    placeRows();
    orderTabs();
    fitListHeight();
}

// The rows in the store's order with a divider between each two; the layout is filled again
// only when the order or the set of rows changed.
void MenuView::placeRows()
{
    const QList<Project>& projects = m_store.projects();
    const qsizetype dividers = qMax(qsizetype(0), projects.size() - 1);
    while (m_dividers.size() < dividers) {
        m_dividers.append(keepingPlaceWhileHidden(new Divider(10, m_listContent)));
    }
    while (m_dividers.size() > dividers) {
        delete m_dividers.takeLast();
    }
    QList<QWidget*> wanted;
    for (qsizetype i = 0; i < projects.size(); ++i) {
        if (i > 0) {
            wanted.append(m_dividers[i - 1]);
        }
        wanted.append(m_rows.value(projects[i].id));
    }

    QList<QWidget*> placed;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        placed.append(m_listLayout->itemAt(i)->widget());
    }
    if (placed == wanted) {
        return;
    }
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        delete item;
    }
    for (QWidget* widget : std::as_const(wanted)) {
        m_listLayout->addWidget(widget);
        widget->show();
    }
}

// Tab follows what the eye reads: the keyring line, the rows from the top, then the footer.
void MenuView::orderTabs()
{
    QList<QWidget*> order{m_unlockButton, m_emptyAddButton};
    for (const Project& project : m_store.projects()) {
        order += m_rows.value(project.id)->tabStops();
    }
    order += m_footerRows;
    // Held weakly: a widget deleted and another made at its address is a change.
    const QList<QPointer<QWidget>> held(order.cbegin(), order.cend());
    if (held == m_tabOrder) {
        return;
    }
    m_tabOrder = held;
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

void MenuView::fitListHeight()
{
    m_listLayout->activate();
    // The list spans the panel; a panel that is not laid out yet is as wide as it will be.
    const int width = this->width();
    const int content = m_listContent->hasHeightForWidth() ? m_listContent->heightForWidth(width)
                                                           : m_listContent->sizeHint().height();
    m_list->setFixedHeight(qMin(content, m_maxListHeight));
    adjustSize();
}

bool MenuView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listContent && event->type() == QEvent::LayoutRequest) {
        QMetaObject::invokeMethod(this, &MenuView::fitListHeight, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void MenuView::keepInView(QWidget* focused)
{
    if (focused && m_listContent->isAncestorOf(focused)) {
        m_list->ensureWidgetVisible(focused, 0, 6);
    }
}

void MenuView::setVisible(bool visible)
{
    if (visible && isHidden()) {
        holdBackRowsOutOfSight();
    }
    QWidget::setVisible(visible);
}

// Where each row starts is added up from the heights the layout gives the rows above it; a row
// that starts below the list's visible part, scrolled as it stands, waits for the panel's first
// paint of this opening: showing every row again costs each opening as much as all rows in sight.
// A list shorter than its maximum has every row in sight.
void MenuView::holdBackRowsOutOfSight()
{
    // Rows held back by an opening that closed before it was painted may be in sight now.
    showHeldBackRows();
    if (m_list->isHidden()) {
        return;
    }
    const QMargins margins = m_listLayout->contentsMargins();
    const int width = this->width() - margins.left() - margins.right();
    const int sightEnd = m_list->verticalScrollBar()->value() + m_maxListHeight;
    int top = margins.top();
    int i = 0;
    for (; i < m_listLayout->count() && top < sightEnd; ++i) {
        QLayoutItem* item = m_listLayout->itemAt(i);
        top += item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    }
    // Heights are never negative: once one row starts below sight, all that follow do.
    for (; i < m_listLayout->count(); ++i) {
        QWidget* row = m_listLayout->itemAt(i)->widget();
        row->hide();
        m_heldBack.append(row);
    }
}

void MenuView::showHeldBackRows()
{
    const QList<QPointer<QWidget>> heldBack = std::exchange(m_heldBack, {});
    for (const QPointer<QWidget>& widget : heldBack) {
        if (widget) {
            widget->show();
        }
    }
}

// The rest of the rows follow the first paint at once, so that the panel is there as soon as
// the rows in sight are.
void MenuView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_heldBack.isEmpty()) {
        QMetaObject::invokeMethod(this, &MenuView::showHeldBackRows, Qt::QueuedConnection);
    }
}

// Tab skips hidden widgets: a key pressed before the rest of the rows are shown must still
// reach every row. The row it reaches scrolls into view even before the window is active, when
// no focus change is announced.
bool MenuView::focusNextPrevChild(bool next)
{
    showHeldBackRows();
    const bool moved = QWidget::focusNextPrevChild(next);
    keepInView(focusWidget());
    return moved;
}

// Every opening reads the active profiles and refreshes the rows; what that took is handed back
// once the panel is out of sight, so a session of openings does not grow the process.
void MenuView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    returnFreedMemoryToSystemLater();
}
