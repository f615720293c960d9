#pragma once

#include <QFont>
#include <QString>
#include <QStringView>

class QLabel;
class QWidget;

// Text and symbols drawn as a share of the window's text colour. The colour is taken again
// whenever the palette changes, so a label made under a light theme reads under a dark one.
namespace Tone {

constexpr qreal primary = 1.0;
constexpr qreal secondary = 0.55;
constexpr qreal tertiary = 0.35;

// A plain-text label in the font, its text in the tone.
QLabel* label(const QString& text, const QFont& font, qreal tone, QWidget* parent = nullptr);
// The label's text follows the tone from now on.
void keepText(QLabel* label, qreal tone);
// The label shows the symbol, `size` pixels square, in the tone; a symbol set again replaces it.
void keepSymbol(QLabel* label, QStringView symbol, int size, qreal tone);

} // namespace Tone
