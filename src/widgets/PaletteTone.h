#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringView>

class QLabel;
class QWidget;

// Text and symbols in one of the interface's text tones (InterfaceStyle::primary, secondary,
// tertiary), taken from the palette of the label's parent again whenever the palette changes, so
// that a label made under a light theme reads under a dark one.
namespace PaletteTone {

using Colour = QColor (*)(const QWidget*);

// A plain-text label in the font, its text in the tone.
QLabel* label(const QString& text, const QFont& font, Colour tone, QWidget* parent = nullptr);
// The label's text follows the tone from now on.
void keepText(QLabel* label, Colour tone);
// The label shows the symbol, `size` pixels square, in the tone; a symbol set again replaces it.
void keepSymbol(QLabel* label, QStringView symbol, int size, Colour tone);

} // namespace PaletteTone
