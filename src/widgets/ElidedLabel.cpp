/*
 * Keeps the full name apart from QLabel's own text, which holds only what fits. A new name, a
 * resize or a font change leads to fit(), which shortens the name to the inner width and sets the
 * tooltip and accessible description to match. The size hint is measured from the full name, so a
 * shortened label still asks its layout for the whole width.
 */
#include "ElidedLabel.h"

#include "DisplayName.h"
#include "PlainToolTip.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QtMath>

ElidedLabel::ElidedLabel(const QString& name, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setName(name);
}

void ElidedLabel::setName(const QString& name)
{
    m_name = name;
    setAccessibleName(DisplayName::spoken(name));
    fit();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    // Rounded up: the whole name must fit the width that elidedText() measures unrounded.
    const QMargins margins = contentsMargins();
    const int advance =
        qCeil(QFontMetricsF(font()).horizontalAdvance(DisplayName::oneLine(m_name)));
    // A name 80.3 pixels wide with a margin() of 2 and no contents margins asks for 81 + 4 = 85;
    // fit() takes the 4 off again and has 81 left.
    return {advance + margins.left() + margins.right() + 2 * margin(), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the "…" and a letter or two.
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")) + margins.left() +
                margins.right() + 2 * margin(),
            QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fit();
    }
}

void ElidedLabel::fit()
{
    const QString whole = DisplayName::oneLine(m_name);
    const QString shown =
        DisplayName::fitted(m_name, fontMetrics(), contentsRect().width() - 2 * margin());
    QLabel::setText(shown);
    setToolTip(shown == whole ? QString() : plainToolTip(whole));
    // Said in place of the tooltip, which may be markup.
    setAccessibleDescription(shown == whole ? QString() : DisplayName::spoken(m_name));
}
