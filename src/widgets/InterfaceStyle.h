#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QPushButton;
class QWidget;

// The colours and fonts of the panel and the profiles window. Sizes are device-independent
// pixels beside a 13 px body text, scaled to the user's own font size.
namespace InterfaceStyle {

QColor primary(const QWidget* widget);
QColor secondary(const QWidget* widget);
QColor tertiary(const QWidget* widget);
QColor accent(const QWidget* widget);
// The warnings' colour, for the application palette of the moment.
QColor orange();
QColor blue();
QColor green();
// The colour profile names of the red class get.
QColor red();
// The colour of a profile name, and whether it is the red class's.
QColor tint(const QString& profile);
bool isRedClass(const QString& profile);
QColor withOpacity(QColor colour, qreal opacity);
bool isDark(const QWidget* widget);

// Contrast as the web's accessibility guidelines measure it: a text needs 4.5:1 against what is
// painted behind it, a symbol 3:1.
constexpr qreal textContrast = 4.5;
constexpr qreal symbolContrast = 3.0;
qreal contrast(const QColor& first, const QColor& second);
// What `top`, with its opacity, shows as over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom);
// The colour as it shows over `ground`, made deeper or lighter in the same hue until it stands
// out from `ground` by the ratio `needed`; unchanged when it does already. A profile keeps its
// colour, and only where that colour would fade into the background is a shade of it drawn instead.
QColor readableOn(const QColor& ink, const QColor& ground, qreal needed);

QFont font(int pixels, QFont::Weight weight = QFont::Normal);

// A plain-text label in that font and colour.
QLabel* label(const QString& text, const QFont& font, const QColor& colour,
              QWidget* parent = nullptr);
// A push button filled with the accent colour: the one main thing to do where it stands.
QPushButton* prominentButton(const QString& text, QWidget* parent = nullptr);
// The colour as a style sheet writes it.
QString css(const QColor& colour);

} // namespace InterfaceStyle
