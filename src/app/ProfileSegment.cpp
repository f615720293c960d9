#include "ProfileSegment.h"

#include "InterfaceStyle.h"
#include "PlainToolTip.h"
#include "PlatformWords.h"
#include "SymbolIcons.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 8;
constexpr int dotSize = 6;
constexpr int gap = 5;
constexpr int lockSize = 8;
constexpr int segmentHeight = 24;

} // namespace

ProfileSegment::ProfileSegment(const QString& name, bool isActive, bool isProtected,
                               QWidget* parent)
    : QAbstractButton(parent), m_active(isActive), m_protected(isProtected),
      m_lockIcon(isProtected ? symbolIcon(u"lock.fill") : QIcon())
{
    setText(name);
    setObjectName(u"segment:"_s + name);
    setFont(InterfaceStyle::font(12, QFont::Medium));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCheckable(false);
    if (isActive)
        setToolTip(plainToolTip(name + u" is in .env"_s));
    else
        setToolTip(
            plainToolTip(u"Switch .env to "_s + name +
                         (isProtected ? platformWords().protectedSegmentSuffix : QString())));
    setAccessibleName(isActive ? name + u", active"_s : name);
}

QSize ProfileSegment::sizeHint() const
{
    int width = padding + dotSize + gap + QFontMetrics(font()).horizontalAdvance(text());
    if (m_protected)
        width += gap + lockSize;
    return {width + padding, segmentHeight};
}

QSize ProfileSegment::minimumSizeHint() const
{
    return {10, segmentHeight};
}

bool ProfileSegment::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hovered = event->type() == QEvent::HoverEnter;
        update();
    }
    return QAbstractButton::event(event);
}

QColor ProfileSegment::foreground() const
{
    if (m_active) {
        return InterfaceStyle::isRedClass(text()) ? InterfaceStyle::red()
                                                  : InterfaceStyle::primary(this);
    }
    return m_hovered ? InterfaceStyle::primary(this) : InterfaceStyle::secondary(this);
}

void ProfileSegment::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_active && (m_hovered || hasFocus())) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(background,
                         InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.07));
    }

    const QFontMetrics metrics(font());
    int contentWidth = dotSize + gap + metrics.horizontalAdvance(text());
    if (m_protected)
        contentWidth += gap + lockSize;
    const int available = width() - 2 * padding;
    int x = padding + qMax(0, (available - contentWidth) / 2);
    const int middle = height() / 2;

    painter.setPen(Qt::NoPen);
    painter.setBrush(
        InterfaceStyle::withOpacity(InterfaceStyle::tint(text()), m_active ? 1.0 : 0.55));
    painter.drawEllipse(QRectF(x, middle - dotSize / 2.0, dotSize, dotSize));
    x += dotSize + gap;

    const int lockSpace = m_protected ? gap + lockSize : 0;
    const int nameWidth = qMax(0, width() - padding - lockSpace - x);
    const QString name = metrics.elidedText(text(), Qt::ElideRight, nameWidth);
    painter.setFont(font());
    painter.setPen(foreground());
    painter.drawText(QRect(x, 0, nameWidth, height()), Qt::AlignVCenter, name);
    x += metrics.horizontalAdvance(name);

    if (m_protected) {
        painter.setOpacity(0.75);
        m_lockIcon.paint(&painter, QRect(x + gap, middle - lockSize / 2, lockSize, lockSize));
    }
}
