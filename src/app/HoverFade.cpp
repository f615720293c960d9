/*
 * Turns the hover events of one widget into a level from 0 to 1 that the widget reads when it
 * paints. The event filter calls setHovered(), which either runs the animation or jumps to the end
 * value; both ways store the level first and then ask for a repaint.
 */
#include "HoverFade.h"

#include "ReducedMotion.h"

#include <QEvent>
#include <QStyle>
#include <QWidget>

HoverFade::HoverFade(QWidget* widget) : QObject(widget), m_widget(widget)
{
    // Qt sends hover events only to widgets with this attribute; the filter below depends on them.
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
    m_fade.setDuration(120);
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_level = value.toReal();
        m_widget->update();
    });
}

void HoverFade::setHovered(bool hovered)
{
    if (m_hovered == hovered) {
        return;
    }
    m_hovered = hovered;
    m_fade.stop();
    if (isAnimated()) {
        // Starting from the present level avoids a jump: a pointer that leaves when the level is
        // 0.4 fades from 0.4 to 0.
        m_fade.setStartValue(m_level);
        m_fade.setEndValue(hovered ? 1.0 : 0.0);
        m_fade.start();
    } else {
        m_level = hovered ? 1.0 : 0.0;
        m_widget->update();
    }
    Q_EMIT hoveredChanged(hovered);
}

bool HoverFade::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        if (event->type() == QEvent::HoverEnter) {
            setHovered(true);
        } else if (event->type() == QEvent::HoverLeave) {
            setHovered(false);
        }
    }
    return QObject::eventFilter(watched, event);
}

// Off when the style gives animations no time or the desktop asks for less motion.
bool HoverFade::isAnimated() const
{
    return m_widget->style()->styleHint(QStyle::SH_Widget_Animation_Duration, nullptr, m_widget) >
               0 &&
           !ReducedMotion::isOn();
}
