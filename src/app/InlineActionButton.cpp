/*
 * Sizes and paints a push button as a capsule, without the style's own button drawing. The look
 * chosen at construction decides font, padding and colours. Size hints and painting share
 * padding(), so a button given its size hint has room for its whole text, and a narrower one
 * shortens it with an ellipsis.
 */
#include "InlineActionButton.h"

#include "InterfaceStyle.h"
#include "Spacing.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

InlineActionButton::InlineActionButton(const QString& text, Look look, QWidget* parent)
    : QPushButton(text, parent), m_look(look)
{
    setFont(look == Look::quiet ? InterfaceStyle::font(11, QFont::Medium)
                                : InterfaceStyle::font(13));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Its text is short or already fitted: a capsule never shortens it further.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Space on each side of the text. Both size hints and the text rectangle in paintEvent() must use
// the same value, or text that was measured to fit would be cut.
int InlineActionButton::padding() const
{
    return m_look == Look::quiet ? Spacing::regular : Spacing::wide;
}

QSize InlineActionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int above = m_look == Look::quiet ? Spacing::hairline : Spacing::tight;
    const int height = metrics.height() + 2 * above;
    // Rounded up: the text must fit the width that elidedText() measures unrounded.
    const int advance = qCeil(QFontMetricsF(font()).horizontalAdvance(text()));
    return {advance + 2 * padding(), height};
}

QSize InlineActionButton::minimumSizeHint() const
{
    // The least useful width: both paddings and a single ellipsis, which is what the elided text
    // shrinks to.
    return {2 * padding() + QFontMetrics(font()).horizontalAdvance(QChar(0x2026)),
            sizeHint().height()};
}

void InlineActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The focus ring's pen is 1.5 wide and reaches 0.75 outside the path; the inset of 1 keeps it
    // inside the widget.
    const QRectF capsule = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Half the height as radius turns both ends into half circles.
    const qreal radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);

    const QColor ink = InterfaceStyle::primary(this);
    const QColor accent = InterfaceStyle::accent(this);
    QColor fill;
    QColor label;
    if (m_look == Look::quiet) {
        fill = InterfaceStyle::withOpacity(ink, isDown() ? 0.16 : 0.08);
        label = ink;
    } else {
        fill = isDown() ? accent.darker(115) : accent;
        label = palette().color(QPalette::HighlightedText);
    }
    // Replaces the label colour of either look; the fill stays as chosen above.
    if (!isEnabled()) {
        label = InterfaceStyle::tertiary(this);
    }
    painter.fillPath(path, fill);
    if (hasFocus()) {
        // The ring must differ from the fill: accent around the quiet grey, text colour around the
        // accent.
        painter.setPen(QPen(m_look == Look::quiet ? accent : ink, 1.5));
        painter.drawPath(path);
    }

    painter.setFont(font());
    painter.setPen(label);
    const QRect textRect = rect().adjusted(padding(), 0, -padding(), 0);
    painter.drawText(textRect, Qt::AlignCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

void InlineActionButton::keyPressEvent(QKeyEvent* event)
{
    // QPushButton presses on Enter only when it is a default or auto-default button; handled here,
    // Enter works for each of these buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
