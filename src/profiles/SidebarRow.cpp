#include "SidebarRow.h"

#include "InterfaceStyle.h"
#include "PlatformWords.h"
#include "SymbolIcons.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QRadialGradient>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

constexpr int margin = 10;
constexpr int spacing = 8;
constexpr int dotSize = 10;
constexpr int lockSize = 10;
constexpr int minimumGap = 4;
constexpr int rowHeight = 26;

QString accessibleLabel(const QString& name, bool isActive, bool isProtected)
{
    QString label = name;
    if (isActive)
        label += u", active"_s;
    if (isProtected)
        label += u", protected"_s;
    return label;
}

} // namespace

SidebarRow::SidebarRow(const QString& name, bool isActive, bool isProtected, QWidget* parent)
    : QWidget(parent), m_name(name), m_isActive(isActive), m_isProtected(isProtected)
{
    setObjectName(u"sidebarRow"_s);
    setAccessibleName(accessibleLabel(name, isActive, isProtected));
    if (isProtected)
        m_lock = symbolIcon(u"lock.fill").pixmap(QSize(lockSize, lockSize), devicePixelRatioF());
}

void SidebarRow::setHighlighted(bool highlighted)
{
    if (m_isHighlighted == highlighted)
        return;
    m_isHighlighted = highlighted;
    update();
}

QRect SidebarRow::lockRect() const
{
    if (!m_isProtected)
        return {};
    return QRect(width() - margin - lockSize, (height() - lockSize) / 2, lockSize, lockSize);
}

QRectF SidebarRow::dotRect() const
{
    return QRectF(margin, (height() - dotSize) / 2.0, dotSize, dotSize);
}

QRect SidebarRow::nameRect() const
{
    const int left = margin + dotSize + spacing;
    const int right = m_isProtected ? lockRect().left() - minimumGap : width() - margin;
    return QRect(left, 0, qMax(0, right - left), height());
}

QSize SidebarRow::sizeHint() const
{
    const QFontMetrics metrics(InterfaceStyle::font(13, QFont::DemiBold));
    int width = margin + dotSize + spacing + metrics.horizontalAdvance(m_name) + margin;
    if (m_isProtected)
        width += minimumGap + lockSize;
    return QSize(width, rowHeight);
}

QSize SidebarRow::minimumSizeHint() const
{
    return QSize(margin + dotSize + spacing + margin, rowHeight);
}

bool SidebarRow::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    if (lockRect().contains(help->pos()))
        QToolTip::showText(help->globalPos(), platformWords().protectionRequired, this, lockRect());
    else
        QToolTip::hideText();
    return true;
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintDot(painter);

    painter.setFont(InterfaceStyle::font(13, m_isActive ? QFont::DemiBold : QFont::Normal));
    painter.setPen(m_isHighlighted ? palette().color(QPalette::HighlightedText)
                                   : InterfaceStyle::primary(this));
    const QRect text = nameRect();
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_name, Qt::ElideRight, text.width()));

    if (m_isProtected)
        paintLock(painter);
}

void SidebarRow::paintDot(QPainter& painter) const
{
    const QColor tint = InterfaceStyle::tint(m_name);
    const QRectF frame = dotRect();
    if (m_isActive) {
        // The glow: the filled circle's shadow, blurred by 3 around its edge.
        const QPointF centre = frame.center();
        const qreal filledRadius = dotSize / 2.0 - 2;
        const qreal blur = 3;
        QRadialGradient glow(centre, filledRadius + blur);
        glow.setColorAt(0, InterfaceStyle::withOpacity(tint, 0.6));
        glow.setColorAt(filledRadius / (filledRadius + blur),
                        InterfaceStyle::withOpacity(tint, 0.3));
        glow.setColorAt(1, InterfaceStyle::withOpacity(tint, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, filledRadius + blur, filledRadius + blur);
        painter.setBrush(tint);
        painter.drawEllipse(frame.adjusted(2, 2, -2, -2));
    }
    // Stroked inside the frame: the pen's middle runs half its width in from the edge.
    const qreal lineWidth = 1.5;
    painter.setPen(QPen(tint, lineWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = lineWidth / 2;
    painter.drawEllipse(frame.adjusted(inset, inset, -inset, -inset));
}

void SidebarRow::paintLock(QPainter& painter) const
{
    if (m_lock.isNull())
        return;
    const QColor colour = m_isHighlighted ? palette().color(QPalette::HighlightedText)
                                          : InterfaceStyle::secondary(this);
    painter.drawPixmap(lockRect(), tinted(m_lock, colour));
}

void SidebarRow::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(u"rowMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(u"Rename\u2026"_s, this, &SidebarRow::renameRequested);
    menu->popup(event->globalPos());
}
