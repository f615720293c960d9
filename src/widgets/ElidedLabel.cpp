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
    m_name = name;
    setAccessibleName(name);
    updateGeometry();
    showFitted();
}

QSize ElidedLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    return QSize(fontMetrics().horizontalAdvance(DisplayName::oneLine(m_name)) + 2, hint.height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) * 2, QLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    showFitted();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        showFitted();
}

void ElidedLabel::showFitted()
{
    const QString line = DisplayName::oneLine(m_name);
    const QString shown = DisplayName::fitted(m_name, fontMetrics(), width());
    setText(shown);
    setToolTip(shown == line ? QString() : plainToolTip(line));
}
