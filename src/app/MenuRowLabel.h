#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QString>

class HoverFade;

// A full-width command row of the panel's footer: a symbol in a 20-pixel column, the title, and
// at the right end a short text or a symbol. 30 pixels high; the whole row is the button.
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

private:
    // Looked up once: a hover fade repaints the row many times.
    QIcon m_icon;
    QString m_trailingText;
    QIcon m_trailingIcon;
    HoverFade* m_hover;
};
