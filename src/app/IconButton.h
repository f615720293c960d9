#pragma once

#include <QAbstractButton>
#include <QIcon>

class HoverFade;

// A small square symbol button, as a project row shows on hover. The title is its tooltip and
// accessible name; it is never drawn.
class IconButton : public QAbstractButton
{
    Q_OBJECT

public:
    IconButton(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon; // looked up once: a hover fade repaints the button many times
    HoverFade* m_hover;
};
