#include "ProjectRow.h"

#include "FileManagerReveal.h"
#include "HoverFade.h"
#include "IconButton.h"
#include "InlineActionStyle.h"
#include "InterfaceStyle.h"
#include "PlainToolTip.h"
#include "PlatformWords.h"
#include "ProjectActions.h"
#include "RetiredWidget.h"
#include "SegmentGrid.h"
#include "Store.h"
#include "SymbolIcons.h"
#include "TildePath.h"
#include "WarningLine.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* makeLabel(const QString& objectName, const QFont& font, const QColor& colour,
                  QWidget* parent)
{
    QLabel* label = InterfaceStyle::label({}, font, colour, parent);
    label->setObjectName(objectName);
    return label;
}

// Kept in its place while hidden, so the name line does not move on hover.
void keepPlaceWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

ProjectRow::ProjectRow(Store& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_hover(new HoverFade(this)),
      m_name(makeLabel(u"projectName"_s, InterfaceStyle::font(13, QFont::DemiBold),
                       InterfaceStyle::primary(this), this)),
      m_path(makeLabel(u"projectPath"_s, InterfaceStyle::font(11), InterfaceStyle::tertiary(this),
                       this)),
      m_revealButton(new IconButton(platformWords().revealInFileManager, u"folder"_s, this)),
      m_removeButton(new IconButton(u"Remove Project\u2026"_s, u"trash"_s, this)),
      m_grid(new SegmentGrid(this)),
      m_noProfiles(makeLabel(u"noProfiles"_s, InterfaceStyle::font(11),
                             InterfaceStyle::secondary(this), this)),
      m_warnings(new QWidget(this)), m_warningLayout(new QVBoxLayout(m_warnings))
{
    m_revealButton->setObjectName(u"revealButton"_s);
    m_removeButton->setObjectName(u"removeButton"_s);
    m_noProfiles->setText(u"No profiles yet. Add one in Edit Profiles."_s);
    m_path->setMinimumWidth(20);
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_warningLayout->setContentsMargins(0, 0, 0, 0);
    m_warningLayout->setSpacing(5);

    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    nameLine->addWidget(m_name, 0, Qt::AlignBaseline);
    nameLine->addWidget(m_path, 1, Qt::AlignBaseline);
    nameLine->addSpacing(4);
    for (IconButton* button : {m_revealButton, m_removeButton}) {
        keepPlaceWhenHidden(button);
        button->hide();
        nameLine->addWidget(button, 0, Qt::AlignVCenter);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(nameLine);
    layout->addWidget(m_grid);
    layout->addWidget(m_noProfiles);
    layout->addWidget(m_warnings);

    connect(m_hover, &HoverFade::hoveredChanged, this, [this](bool hovered) {
        m_revealButton->setVisible(hovered);
        m_removeButton->setVisible(hovered);
    });
    connect(m_grid, &SegmentGrid::segmentClicked, this, &ProjectRow::requestSwitch);
    connect(m_revealButton, &IconButton::clicked, this, &ProjectRow::reveal);
    connect(m_removeButton, &IconButton::clicked, this, &ProjectRow::requestRemoval);
    setAttribute(Qt::WA_Hover);
}

void ProjectRow::showProject(const Project& project, const Warnings& warnings)
{
    m_project = project;
    setObjectName(u"projectRow:"_s + project.name);
    setAccessibleName(project.name);
    m_name->setText(project.name);
    showPath();
    m_grid->setVisible(!project.profiles.isEmpty());
    m_noProfiles->setVisible(project.profiles.isEmpty());
    m_grid->showProfiles(project);
    showWarnings(warnings);
}

void ProjectRow::showPath()
{
    const QString path = tildePath(m_project.path);
    m_path->setToolTip(plainToolTip(m_project.path));
    // The end of the path stays visible.
    m_path->setText(
        m_path->fontMetrics().elidedText(path, Qt::ElideLeft, qMax(20, m_path->width())));
}

void ProjectRow::showWarnings(const Warnings& warnings)
{
    while (QLayoutItem* item = m_warningLayout->takeAt(0)) {
        retireWidget(item->widget());
        delete item;
    }
    if (warnings.unreadable) {
        // No "Save to" here: there is no text to save.
        auto* line = new WarningLine(u"Can't read .env"_s, u"pencil.circle.fill"_s,
                                     InterfaceStyle::orange(), nullptr, m_warnings);
        line->setToolTip(u"It isn't UTF-8 text, can't be opened, or is larger than 16 MiB"_s);
        m_warningLayout->addWidget(line);
    } else if (warnings.edited) {
        auto* save = new QPushButton(u"Save to "_s + m_project.active.value_or(QString()));
        save->setObjectName(u"saveToActiveButton"_s);
        InlineActionStyle::apply(save);
        connect(save, &QPushButton::clicked, this, [this] { m_store.saveEnvEdits(m_project.id); });
        m_warningLayout->addWidget(new WarningLine(u"Edited outside Quorvel"_s,
                                                   u"pencil.circle.fill"_s,
                                                   InterfaceStyle::orange(), save, m_warnings));
    }
    if (!warnings.missing.isEmpty()) {
        auto* line = new WarningLine(u"Missing "_s + warnings.missing.join(u", "_s),
                                     u"exclamationmark.circle.fill"_s, InterfaceStyle::orange(),
                                     nullptr, m_warnings);
        line->setToolTip(u"Declared in .env.example but not in this profile"_s);
        m_warningLayout->addWidget(line);
    }
    if (warnings.tracked) {
        auto* line = new WarningLine(u".env is tracked by git"_s, u"lock.open.fill"_s,
                                     InterfaceStyle::red(), nullptr, m_warnings);
        line->setToolTip(u"Secrets in .env go into the repository's history"_s);
        m_warningLayout->addWidget(line);
    }
    if (warnings.notIgnored) {
        auto* line = new WarningLine(u".env isn't in .gitignore"_s, u"lock.open.fill"_s,
                                     InterfaceStyle::red(), nullptr, m_warnings);
        line->setToolTip(u"Secrets in .env could be committed"_s);
        m_warningLayout->addWidget(line);
    }
    for (int i = 0; i < m_warningLayout->count(); ++i)
        m_warningLayout->itemAt(i)->widget()->show();
    m_warnings->setVisible(!warnings.isEmpty());
}

void ProjectRow::paintEvent(QPaintEvent*)
{
    if (m_hover->level() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(background, InterfaceStyle::withOpacity(InterfaceStyle::primary(this),
                                                             0.04 * m_hover->level()));
}

void ProjectRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showPath();
}

void ProjectRow::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(symbolIcon(u"folder"), platformWords().revealInFileManager, this,
                    &ProjectRow::reveal);
    menu->addSeparator();
    menu->addAction(symbolIcon(u"trash"), u"Remove Project\u2026"_s, this,
                    &ProjectRow::requestRemoval);
    menu->popup(event->globalPos());
}

void ProjectRow::requestSwitch(const QString& profile)
{
    ProjectActions::switchProfile(&m_store, m_project.id, profile,
                                  ProjectActions::Authorization::ask);
}

void ProjectRow::requestRemoval()
{
    ProjectActions::removeProject(&m_store, m_project.id, nullptr);
}

void ProjectRow::reveal()
{
    revealInFileManager(m_project.path);
}
