#include "SectionHeader.h"

#include "InterfaceStyle.h"
#include "PlainToolTip.h"
#include "PlatformWords.h"
#include "Project.h"
#include "SymbolIcons.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

SectionHeader::SectionHeader(const Project& project, QWidget* parent)
    : QWidget(parent), m_name(project.name),
      m_label(InterfaceStyle::label({}, InterfaceStyle::font(11, QFont::DemiBold),
                                    InterfaceStyle::secondary(this), this)),
      m_newProfileButton(new QToolButton(this))
{
    setObjectName(u"sectionHeader"_s);
    setAccessibleName(project.name);
    m_label->setObjectName(u"projectName"_s);
    // Inside the list, a label would take the list's text role, which its colour leaves alone.
    m_label->setForegroundRole(QPalette::WindowText);
    m_label->setToolTip(plainToolTip(project.path));
    // A long name is shortened rather than widening the sidebar.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_label->setMinimumWidth(20);

    m_newProfileButton->setObjectName(u"newProfileButton"_s);
    m_newProfileButton->setText(u"New Profile"_s);
    m_newProfileButton->setAccessibleName(u"New Profile"_s);
    m_newProfileButton->setToolTip(plainToolTip(u"New profile in "_s + project.name));
    m_newProfileButton->setIcon(symbolIcon(u"plus"));
    m_newProfileButton->setIconSize(QSize(12, 12));
    m_newProfileButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_newProfileButton->setAutoRaise(true);
    m_newProfileButton->setFocusPolicy(Qt::TabFocus);
    connect(m_newProfileButton, &QToolButton::clicked, this, &SectionHeader::newProfileRequested);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 4, 0);
    layout->setSpacing(6);
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
    layout->addWidget(m_newProfileButton, 0, Qt::AlignVCenter);
    showName();
}

void SectionHeader::showName()
{
    m_label->setText(
        m_label->fontMetrics().elidedText(m_name, Qt::ElideRight, qMax(20, m_label->width())));
}

void SectionHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showName();
}

void SectionHeader::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(u"sectionMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(symbolIcon(u"folder"), platformWords().revealInFileManager, this,
                    &SectionHeader::revealRequested);
    menu->addSeparator();
    menu->addAction(symbolIcon(u"trash"), u"Remove Project\u2026"_s, this,
                    &SectionHeader::removeRequested);
    menu->popup(event->globalPos());
}
