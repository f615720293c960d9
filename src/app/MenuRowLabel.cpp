/*
 * Lays out and paints one command row by hand, with no child widgets for its parts. The icon
 * column is placed from the left and the trailing text or symbol from the right, and the title
 * gets what remains between them, elided if needed. sizeHint() adds up the same constants that
 * paintEvent() subtracts, so the two must change together. A HoverFade child drives the highlight
 * behind it all.
 */
#include "MenuRowLabel.h"

#include "DisplayName.h"
#include "HoverFade.h"
#include "InterfaceStyle.h"
#include "Spacing.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int rowHeight = 30;
constexpr int padding = Spacing::regular;
constexpr int iconColumn = 20;
constexpr int symbolSize = 15;
constexpr int gap = Spacing::roomy;
constexpr int minimumGap = Spacing::wide;
constexpr int trailingSymbolSize = 11;

} // namespace

MenuRowLabel::MenuRowLabel(const QString& title, const QString& symbol, const QString& trailingText,
                           QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_trailingText(trailingText),
      m_hover(new HoverFade(this))
{
    setText(title);
    setAccessibleName(DisplayName::spoken(title));
    setFont(InterfaceStyle::font(13));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MenuRowLabel::setTrailingSymbol(const QString& symbol)
{
    m_trailingSymbol = TintedSymbol(symbol);
    update();
}

void MenuRowLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

QSize MenuRowLabel::sizeHint() const
{
    // At exactly this width the title rectangle in paintEvent() is as wide as the title's advance,
    // so nothing is elided.
    const QFontMetrics metrics(font());
    int width = padding + iconColumn + gap + metrics.horizontalAdvance(text()) + minimumGap;
    // A trailing text takes precedence: when both are set, the symbol is neither measured here nor
    // painted.
    if (!m_trailingText.isEmpty()) {
        width += metrics.horizontalAdvance(m_trailingText);
    } else if (!m_trailingSymbol.isNull()) {
        width += trailingSymbolSize;
    }
    return {width + padding, rowHeight};
}

QSize MenuRowLabel::minimumSizeHint() const
{
    // Asks layouts not to squeeze the row below its full title; eliding serves only when it gets
    // less width anyway.
    return sizeHint();
}

void MenuRowLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hover->level() > 0 || hasFocus()) {
        // Focus shows the full highlight at once, whatever the pointer does.
        const qreal level = hasFocus() ? 1.0 : m_hover->level();
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(background,
                         InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.08 * level));
    }

    const QRect iconFrame(padding, 0, iconColumn, rowHeight);
    // QRect::center() rounds down in whole pixels: in the 20-pixel column it lies 9 from the left,
    // and minus 15 / 2 = 7 the symbol starts 2 pixels in, with 3 left over on the right.
    const QRect iconRect(iconFrame.center().x() - symbolSize / 2, (rowHeight - symbolSize) / 2,
                         symbolSize, symbolSize);
    m_symbol.paint(painter, iconRect, InterfaceStyle::primary(this), devicePixelRatioF());

    // Left edge of whatever stands at the right end. It moves left by the width of the text or
    // symbol and then limits the title; with neither, the title may run up to the minimum gap
    // before the padding.
    int trailingLeft = width() - padding;
    if (!m_trailingText.isEmpty()) {
        painter.setFont(font());
        painter.setPen(InterfaceStyle::secondary(this));
        const int textWidth = QFontMetrics(font()).horizontalAdvance(m_trailingText);
        trailingLeft -= textWidth;
        painter.drawText(QRect(trailingLeft, 0, textWidth, rowHeight), Qt::AlignVCenter,
                         m_trailingText);
    } else if (!m_trailingSymbol.isNull()) {
        trailingLeft -= trailingSymbolSize;
        m_trailingSymbol.paint(painter,
                               QRect(trailingLeft, (rowHeight - trailingSymbolSize) / 2,
                                     trailingSymbolSize, trailingSymbolSize),
                               InterfaceStyle::secondary(this), devicePixelRatioF());
    }

    // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the column's
    // true end.
    const int titleLeft = iconFrame.right() + 1 + gap;
    // Clamped because a very narrow row would otherwise give the title a negative width.
    const int titleWidth = qMax(0, trailingLeft - minimumGap - titleLeft);
    painter.setFont(font());
    painter.setPen(InterfaceStyle::primary(this));
    painter.drawText(QRect(titleLeft, 0, titleWidth, rowHeight), Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, titleWidth));
}
