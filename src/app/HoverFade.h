#pragma once

#include <QObject>
#include <QVariantAnimation>

class QWidget;

// The faint highlight of the panel's rows and buttons: follows the pointer over a widget and
// fades in and out with an ease-out curve of 0.12 s, repainting the widget as it goes; it
// switches at once where the desktop or the style turns animations off.
class HoverFade : public QObject
{
    Q_OBJECT

public:
    explicit HoverFade(QWidget* widget);

    // 0 when not hovered, 1 when hovered, in between while fading.
    qreal level() const { return m_level; }
    void setHovered(bool hovered);

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isAnimated() const;
    QWidget* m_widget;
    bool m_hovered = false;
    qreal m_level = 0;
    QVariantAnimation m_fade;
};
