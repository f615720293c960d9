#include "ToneLabel.h"

#include "InterfaceStyle.h"

#include <QApplication>
#include <QEvent>

ToneLabel::ToneLabel(qreal opacity, const QFont& font, QWidget* parent)
    : QLabel(parent), m_opacity(opacity)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    takeColour();
}

void ToneLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        takeColour();
}

void ToneLabel::takeColour()
{
    // The label's own text colour is the toned one: the base is its parent's.
    const QPalette base = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    const QColor colour = InterfaceStyle::withOpacity(base.color(QPalette::WindowText), m_opacity);
    if (palette().color(QPalette::WindowText) == colour)
        return;
    QPalette own = palette();
    own.setColor(QPalette::WindowText, colour);
    setPalette(own);
}
