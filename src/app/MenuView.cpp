#include "MenuView.h"

#include "AppMark.h"
#include "FreedMemory.h"
#include "InlineActionStyle.h"
#include "InstallCommand.h"
#include "InterfaceStyle.h"
#include "KeyringStateText.h"
#include "MenuRowLabel.h"
#include "ProjectRow.h"
#include "RetiredWidget.h"
#include "Store.h"
#include "SymbolIcons.h"
#include "TildePath.h"
#include "Updater.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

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

int attentionCount(const Store& store)
{
    int count = 0;
    for (const Warnings& warnings : store.warnings())
        count += warnings.isEmpty() ? 0 : 1;
    return count;
}

} // namespace

MenuView::MenuView(Store& store, int width, int maxListHeight, QWidget* parent)
    : QWidget(parent), m_store(store), m_maxListHeight(maxListHeight)
{
    setObjectName(u"menuView"_s);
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

    m_list = new QScrollArea;
    m_list->setObjectName(u"projectList"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listContent = new QWidget;
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(6, 6, 6, 6);
    m_listLayout->setSpacing(0);
    m_list->setWidget(m_listContent);
    layout->addWidget(m_list);

    layout->addWidget(new Divider);
    layout->addWidget(makeFooter());

    auto* quit = new QShortcut(quitShortcut(), this);
    connect(quit, &QShortcut::activated, this, &MenuView::quitRequested);
    for (auto changed : {&Store::projectsChanged, &Store::warningsChanged,
                         &Store::launchAtLoginChanged, &Store::keyringStateChanged})
        connect(&m_store, changed, this, &MenuView::showStore);
    showStore();
}

QString MenuView::attentionText(int count)
{
    if (count <= 0)
        return {};
    if (count == 1)
        return u"1 needs attention"_s;
    return QString::number(count) + u" need attention"_s;
}

QWidget* MenuView::makeHeader()
{
    auto* header = new QWidget;
    header->setObjectName(u"header"_s);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(8);
    auto* mark = new QLabel;
    mark->setObjectName(u"appMark"_s);
    mark->setPixmap(
        appMarkPixmap(18, devicePixelRatioF(), InterfaceStyle::accent(this), std::nullopt));
    layout->addWidget(mark);
    auto* title = InterfaceStyle::label(u"Quorvel"_s, InterfaceStyle::font(13, QFont::DemiBold),
                                        InterfaceStyle::primary(this));
    title->setObjectName(u"title"_s);
    layout->addWidget(title);
    layout->addStretch(1);
    m_badge = InterfaceStyle::label({}, InterfaceStyle::font(11, QFont::Medium),
                                    InterfaceStyle::orange());
    m_badge->setObjectName(u"attentionBadge"_s);
    m_badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int badgeHeight = QFontMetrics(m_badge->font()).height() + 6;
    m_badge->setStyleSheet(
        u"QLabel { background: %1; border-radius: %2px; padding: 3px 8px; }"_s
            .arg(InterfaceStyle::css(InterfaceStyle::withOpacity(InterfaceStyle::orange(), 0.14)))
            .arg(badgeHeight / 2));
    layout->addWidget(m_badge);
    return header;
}

// One line under the header while no profile can be read or stored, saying why.
QWidget* MenuView::makeKeyringLine()
{
    m_keyringLine = new QWidget;
    m_keyringLine->setObjectName(u"keyringLine"_s);
    auto* layout = new QHBoxLayout(m_keyringLine);
    layout->setContentsMargins(14, 0, 14, 8);
    layout->setSpacing(6);
    m_keyringText =
        InterfaceStyle::label({}, InterfaceStyle::font(11), InterfaceStyle::secondary(this));
    m_keyringText->setObjectName(u"keyringText"_s);
    m_keyringText->setWordWrap(true);
    layout->addWidget(m_keyringText, 1);
    m_unlockButton = new QPushButton(u"Unlock"_s);
    m_unlockButton->setObjectName(u"unlockButton"_s);
    InlineActionStyle::apply(m_unlockButton);
    connect(m_unlockButton, &QPushButton::clicked, this, [this] { m_store.unlockKeyring(); });
    layout->addWidget(m_unlockButton);
    return m_keyringLine;
}

QString MenuView::projectListText(const ProjectListDamage& damage)
{
    QString unread;
    if (damage.isWhollyUnreadable)
        unread = u"The project list couldn't be read"_s;
    else if (damage.skippedEntries == 1)
        unread = u"1 project couldn't be read"_s;
    else if (damage.skippedEntries > 1)
        unread = QString::number(damage.skippedEntries) + u" projects couldn't be read"_s;
    else
        unread = u"Part of the project list couldn't be read"_s;
    if (damage.keptCopy.isEmpty())
        return unread + u", and no copy of the list could be kept: changes to the project list "
                        u"won't be saved."_s;
    return unread + u"; the original list was kept in "_s + tildePath(damage.keptCopy);
}

// Shown for the whole run when the stored list was damaged at start: the user learns that
// projects are missing and where their entries still are.
QWidget* MenuView::makeProjectListLine()
{
    const std::optional<ProjectListDamage>& damage = m_store.projectListDamage();
    auto* line = InterfaceStyle::label(damage ? projectListText(*damage) : QString(),
                                       InterfaceStyle::font(11), InterfaceStyle::secondary(this));
    line->setObjectName(u"projectListLine"_s);
    line->setWordWrap(true);
    line->setContentsMargins(14, 0, 14, 8);
    line->setVisible(damage.has_value());
    return line;
}

QWidget* MenuView::makeEmptyState()
{
    auto* empty = new QWidget;
    empty->setObjectName(u"emptyState"_s);
    auto* layout = new QVBoxLayout(empty);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(10);
    auto* symbol = new QLabel;
    symbol->setPixmap(symbolIcon(u"folder.badge.plus").pixmap(28, 28));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    auto* title =
        InterfaceStyle::label(u"No projects yet"_s, InterfaceStyle::font(13, QFont::DemiBold),
                              InterfaceStyle::primary(this));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* text =
        InterfaceStyle::label(u"Add a folder and its .env files become profiles you can switch "
                              u"between."_s,
                              InterfaceStyle::font(12), InterfaceStyle::secondary(this));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addSpacing(2);
    auto* add = new QPushButton(u"Add Project\u2026"_s);
    add->setObjectName(u"emptyStateAddButton"_s);
    add->setDefault(true);
    add->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; "
                       "border-radius: 5px; padding: 3px 10px; }"_s.arg(
                           InterfaceStyle::css(InterfaceStyle::accent(this)),
                           InterfaceStyle::css(palette().color(QPalette::HighlightedText))));
    connect(add, &QPushButton::clicked, this, &MenuView::addProjectRequested);
    layout->addWidget(add, 0, Qt::AlignHCenter);
    return empty;
}

QWidget* MenuView::makeFooter()
{
    auto* footer = new QWidget;
    footer->setObjectName(u"footer"_s);
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(0);

    auto* add = new MenuRowLabel(u"Add Project\u2026"_s, u"plus"_s);
    add->setObjectName(u"addProjectRow"_s);
    connect(add, &MenuRowLabel::clicked, this, &MenuView::addProjectRequested);
    layout->addWidget(add);

    auto* profiles = new MenuRowLabel(u"Edit Profiles"_s, u"slider.horizontal.3"_s);
    profiles->setObjectName(u"editProfilesRow"_s);
    profiles->setTrailingSymbol(u"arrow.up.right"_s);
    connect(profiles, &MenuRowLabel::clicked, this, &MenuView::profilesRequested);
    layout->addWidget(profiles);

    auto* dividerFrame = new QWidget;
    auto* dividerLayout = new QVBoxLayout(dividerFrame);
    dividerLayout->setContentsMargins(8, 4, 8, 4);
    dividerLayout->addWidget(new Divider);
    layout->addWidget(dividerFrame);

    m_settingsRow = new MenuRowLabel(u"Settings"_s, u"gearshape"_s);
    m_settingsRow->setObjectName(u"settingsRow"_s);
    m_settingsRow->setTrailingSymbol(u"chevron.right"_s);
    connect(m_settingsRow, &MenuRowLabel::clicked, this, [this] {
        auto* menu = new QMenu(this);
        menu->setObjectName(u"settingsMenu"_s);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* launch = menu->addAction(u"Launch at Login"_s);
        launch->setObjectName(u"launchAtLoginAction"_s);
        launch->setCheckable(true);
        launch->setChecked(m_store.launchAtLogin());
        connect(launch, &QAction::triggered, this,
                [this] { m_store.setLaunchAtLogin(!m_store.launchAtLogin()); });
        QAction* copy = menu->addAction(symbolIcon(u"terminal"),
                                        u"Copy \u201Cquorvel\u201D Command-Line Install Command"_s,
                                        this, [] { copyInstallCommand(); });
        copy->setObjectName(u"copyInstallCommandAction"_s);
        if (Updater::isConfigured()) {
            QAction* update = menu->addAction(symbolIcon(u"arrow.triangle.2.circlepath"),
                                              u"Check for Updates\u2026"_s);
            update->setObjectName(u"checkForUpdatesAction"_s);
        }
        menu->popup(m_settingsRow->mapToGlobal(QPoint(m_settingsRow->width(), 0)));
    });
    layout->addWidget(m_settingsRow);

    auto* quit = new MenuRowLabel(u"Quit Quorvel"_s, u"power"_s,
                                  quitShortcut().toString(QKeySequence::NativeText));
    quit->setObjectName(u"quitRow"_s);
    connect(quit, &MenuRowLabel::clicked, this, &MenuView::quitRequested);
    layout->addWidget(quit);
    return footer;
}

void MenuView::showStore()
{
    m_badge->setText(attentionText(attentionCount(m_store)));
    m_badge->setVisible(!m_badge->text().isEmpty());
    showKeyringState();
    showProjects();
}

void MenuView::showKeyringState()
{
    const KeyringState state = m_store.keyringState();
    m_keyringLine->setVisible(state != KeyringState::open);
    m_unlockButton->setVisible(state == KeyringState::locked);
    m_keyringText->setText(keyringStateText(state));
}

// Rows are kept by project and updated in place, so a lit segment can slide to its new place.
void MenuView::showProjects()
{
    const QList<Project>& projects = m_store.projects();
    m_emptyState->setVisible(projects.isEmpty());
    m_list->setVisible(!projects.isEmpty());

    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (item->widget() && item->widget()->objectName() == u"divider")
            delete item->widget();
        delete item;
    }
    QHash<QUuid, ProjectRow*> rows;
    for (const Project& project : projects) {
        ProjectRow* row = m_rows.take(project.id);
        if (!row)
            row = new ProjectRow(m_store, m_listContent);
        row->showProject(project, m_store.warnings().value(project.id));
        // Widgets added to a panel that is already shown stay hidden until shown themselves.
        if (!rows.isEmpty()) {
            auto* divider = new Divider(10, m_listContent);
            m_listLayout->addWidget(divider);
            divider->show();
        }
        m_listLayout->addWidget(row);
        row->show();
        rows.insert(project.id, row);
    }
    for (ProjectRow* gone : std::as_const(m_rows))
        retireWidget(gone);
    m_rows = rows;
    fitListHeight();
}

void MenuView::fitListHeight()
{
    m_listLayout->activate();
    m_list->setFixedHeight(qMin(m_listContent->sizeHint().height(), m_maxListHeight));
    adjustSize();
}

// Every opening reads the active profiles and rebuilds the rows; what that took is handed back
// once the panel is out of sight, so a session of openings does not grow the process.
void MenuView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    returnFreedMemoryLater();
}
