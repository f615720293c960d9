#pragma once

#include "TintedSymbol.h"

#include <QAbstractButton>

class HoverFade;

// A small square symbol button, as a project row shows. The title is its tooltip and
// accessible name; it is never drawn. The symbol is drawn in the palette's text colour; Space or
// Enter presses it.
class IconButton : public QAbstractButton
{
    Q_OBJECT

public:
    IconButton(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    QSize sizeHint() const override;

Q_SIGNALS:
    void focusChanged(bool hasFocus);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TintedSymbol m_symbol;
    HoverFade* m_hover;
};
