#pragma once

#include "TintedSymbol.h"

#include <QAbstractButton>
#include <QString>

class HoverFade;

// A full-width command row of the panel's footer: a symbol in a 20-pixel column, the title, and
// at the right end a short text or a symbol. 30 pixels high; the whole row is the button, and
// Space or Enter presses it. Symbols are drawn in the palette's text colours when painted.
class MenuRowLabel : public QAbstractButton
{
    Q_OBJECT

public:
    MenuRowLabel(const QString& title, const QString& symbol, const QString& trailingText = {},
                 QWidget* parent = nullptr);

    // A symbol at the right end instead of a text.
    void setTrailingSymbol(const QString& symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TintedSymbol m_symbol;
    QString m_trailingText;
    TintedSymbol m_trailingSymbol;
    HoverFade* m_hover;
};
