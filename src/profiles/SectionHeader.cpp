/*
 * Lays out a project's name and two buttons, and turns clicks and menu choices into signals.
 * setProject() fills in each text that depends on the project, in the constructor and again
 * whenever the project changes, so the widget itself can stay. The menu button and the context
 * menu event both end in popUpProjectMenu(), which makes a new menu each time.
 */
#include "SectionHeader.h"

#include "DisplayName.h"
#include "ElidedLabel.h"
#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "PlainToolTip.h"
#include "PlatformWords.h"
#include "Project.h"
#include "Spacing.h"
#include "SymbolIcons.h"
#include "TildePath.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QToolButton* headerButton(const QString& objectName, const QString& name, QStringView symbol,
                          QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(name);
    button->setAccessibleName(DisplayName::spoken(name));
    button->setIcon(symbolIcon(symbol));
    button->setIconSize(QSize(12, 12));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    // Reached by Tab from the header once the keyboard is on it: the mouse is not the only way
    // to a new profile, and a hundred projects are not a hundred stops of Tab.
    button->setFocusPolicy(Qt::ClickFocus);
    return button;
}

} // namespace

SectionHeader::SectionHeader(const Project& project, QWidget* parent)
    : QWidget(parent), m_label(new ElidedLabel({}, this)),
      m_newProfileButton(headerButton(u"newProfileButton"_s, tr("New Profile"), u"plus", this)),
      m_menuButton(
          headerButton(u"projectMenuButton"_s, tr("Project Actions"), u"ellipsis.circle", this))
{
    setObjectName(u"sectionHeader"_s);
    // SidebarNavigation raises this to StrongFocus while the header is the line that takes Tab.
    setFocusPolicy(Qt::ClickFocus);
    m_label->setObjectName(u"projectName"_s);
    m_label->setFont(InterfaceStyle::font(11, QFont::DemiBold));
    PaletteTone::keepText(m_label, InterfaceStyle::secondary);
    // With its width ignored, a long name cannot force the header wider: the label gets what the
    // buttons leave.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(m_newProfileButton, &QToolButton::clicked, this, &SectionHeader::newProfileRequested);
    // Popped up rather than run as the button's own menu, which would wait in an event loop
    // of its own.
    connect(m_menuButton, &QToolButton::clicked, this, [this] {
        popUpProjectMenu(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(Spacing::roomy, Spacing::tight, Spacing::tight, 0);
    layout->setSpacing(Spacing::hairline);
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
    layout->addSpacing(Spacing::tight);
    layout->addWidget(m_newProfileButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_menuButton, 0, Qt::AlignVCenter);
    setProject(project);
}

void SectionHeader::setProject(const Project& project)
{
    // Kept apart from the label, which may show the name shortened: typing in the sidebar searches
    // by the full name.
    m_projectName = project.name;
    m_label->setName(project.name);
    setAccessibleName(DisplayName::spoken(project.name));
    // Shown over the whole header; the name's own tooltip, when it is shortened, comes first.
    setToolTip(plainToolTip(DisplayName::oneLine(tildePath(project.path))));
    // Said in place of the tooltip, which may be markup.
    setAccessibleDescription(DisplayName::spoken(tildePath(project.path)));
    const QString where = tr("New profile in %1").arg(DisplayName::oneLine(project.name));
    m_newProfileButton->setToolTip(plainToolTip(where));
    m_newProfileButton->setAccessibleDescription(
        DisplayName::spoken(tr("In %1").arg(project.name)));
    m_menuButton->setToolTip(plainToolTip(DisplayName::oneLine(project.name)));
    m_menuButton->setAccessibleDescription(DisplayName::spoken(tr("Of %1").arg(project.name)));
}

QList<QWidget*> SectionHeader::focusOrder() const
{
    // SidebarColumn chains the buttons behind the header in this order, and SidebarNavigation
    // switches their focus policy along with the header's.
    return {m_newProfileButton, m_menuButton};
}

QMenu* SectionHeader::makeProjectMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(u"sectionMenu"_s);
    menu->addAction(symbolIcon(u"folder"), platformWords().revealInFileManager, this,
                    &SectionHeader::revealRequested);
    menu->addSeparator();
    QAction* remove = menu->addAction(symbolIcon(u"trash"), tr("Remove Project\u2026"), this,
                                      &SectionHeader::removeRequested);
    remove->setObjectName(u"removeProjectAction"_s);
    return menu;
}

void SectionHeader::popUpProjectMenu(const QPoint& at)
{
    QMenu* menu = makeProjectMenu(this);
    // popup() returns at once, so the menu has to outlive this call. Deleting it on close keeps
    // used menus from piling up as children of the header.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

void SectionHeader::contextMenuEvent(QContextMenuEvent* event)
{
    // Without the mouse there is no pointer position to go by, so the menu opens at the header's
    // lower edge, in line with the name. The event that SidebarNavigation sends for Shift+F10
    // comes this way too.
    popUpProjectMenu(event->reason() == QContextMenuEvent::Mouse
                         ? event->globalPos()
                         : mapToGlobal(QPoint(m_label->x(), height())));
}

void SectionHeader::paintEvent(QPaintEvent*)
{
    // Focus on one of the buttons does not count as the header's own, so the frame goes away when
    // Tab moves on to them.
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // The frame is inset by 4 on the left, 2 on the right and 1 above and below: a header of 200
    // by 24 gets a frame of 194 by 22.
    focus.rect = rect().adjusted(4, 1, -2, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}
