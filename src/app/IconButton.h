#pragma once

#include <QAbstractButton>

class HoverFade;

// A small square symbol button, as a project row shows on hover. The title is its tooltip and
// accessible name; it is never drawn.
class IconButton : public QAbstractButton
{
    Q_OBJECT

public:
    IconButton(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    bool isHovered() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    HoverFade* m_hover;
};
