#include "ElidedLabel.h"

#include "DisplayName.h"
#include "PlainToolTip.h"

#include <QEvent>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setName(const QString& name)
{
    if (name == m_name && !text().isEmpty())
        return;
    m_name = name;
    setAccessibleName(name);
    updateGeometry();
    refit();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(DisplayName::oneLine(m_name)) + 2, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QChar(0x2026)) + 2, metrics.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refit();
}

void ElidedLabel::refit()
{
    const QString whole = DisplayName::oneLine(m_name);
    const QString shown = DisplayName::fitted(m_name, fontMetrics(), width());
    setText(shown);
    setToolTip(shown == whole ? QString() : plainToolTip(whole));
}
