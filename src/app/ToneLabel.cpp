#include "ToneLabel.h"

#include <QEvent>

ToneLabel::ToneLabel(Tone tone, const QFont& font, QWidget* parent) : QLabel(parent), m_tone(tone)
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

// The label's own text colour is the toned one, so the tone is taken from its parent's; a
// label without a parent yet takes it when it gets one.
void ToneLabel::takeColour()
{
    if (!parentWidget())
        return;
    const QColor colour = m_tone(parentWidget());
    if (palette().color(QPalette::WindowText) == colour)
        return;
    QPalette own = palette();
    own.setColor(QPalette::WindowText, colour);
    setPalette(own);
}
