/*
 * Derives the interface's colours from the current palettes and its font sizes from the user's
 * font, and builds labels and buttons with them. The colours that take a widget read that widget's
 * palette, while the warnings' orange reads the application's and profile colours come from
 * profileTint(). Colours are returned by value, so a palette change shows only when a caller asks
 * again.
 */
#include "InterfaceStyle.h"

#include "ProfileTint.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace InterfaceStyle {
namespace {

constexpr qreal bodyPixels = 13;

} // namespace

QColor primary(const QWidget* widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// Fainter text is still text: both keep a contrast of 4.5:1 on the window's colour.
QColor secondary(const QWidget* widget)
{
    return withOpacity(primary(widget), 0.62);
}

QColor tertiary(const QWidget* widget)
{
    return withOpacity(primary(widget), 0.55);
}

QColor accent(const QWidget* widget)
{
    return widget->palette().color(QPalette::Highlight);
}

QColor orange()
{
    // The bright orange reads on a dark window only; on a light one a deeper orange keeps the
    // warnings' symbols and words legible.
    const bool lightWindow =
        QGuiApplication::palette().color(QPalette::Window).lightnessF() >= 0.5f;
    return lightWindow ? QColor(140, 72, 0) : QColor::fromRgbF(1.0f, 0.58f, 0.0f);
}

QColor blue()
{
    return QColor::fromRgbF(0.0f, 0.48f, 1.0f);
}

QColor green()
{
    return QColor::fromRgbF(0.2f, 0.78f, 0.35f);
}

QColor red()
{
    // Goes through the same mapping as a profile named "prod", so isRedClass() has the exact
    // colour to compare with.
    return tint(QStringLiteral("prod"));
}

QColor tint(const QString& profile)
{
    const ProfileTint components = profileTint(profile);
    return QColor::fromRgbF(float(components.red), float(components.green), float(components.blue));
}

bool isRedClass(const QString& profile)
{
    // rgb() leaves alpha out and compares the channels as 8-bit values.
    return tint(profile).rgb() == red().rgb();
}

QColor withOpacity(QColor colour, qreal opacity)
{
    // Multiplies instead of replacing, so fading twice compounds: alpha 0.5 at opacity 0.62 gives
    // 0.31.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

bool isDark(const QWidget* widget)
{
    return widget->palette().color(QPalette::Window).lightnessF() < 0.5;
}

QFont font(int pixels, QFont::Weight weight)
{
    // The sizes were chosen beside a 13 px body text; the user's own font size scales them.
    QFont font = QApplication::font();
    // pointSizeF() is -1 for a font sized in pixels, so that kind is scaled by pixelSize()
    // instead. With a 10 pt font, pixels = 26 gives 20 pt.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * pixels / bodyPixels);
    else
        font.setPixelSize(qRound(qreal(font.pixelSize()) * pixels / bodyPixels));
    font.setWeight(weight);
    return font;
}

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // Without this, QLabel would guess the format and could render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QPushButton* prominentButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Qualified because the local variable hides the function of the same name.
    const QColor accent = InterfaceStyle::accent(button);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 6px; padding: 5px 14px; }"
                                         " QPushButton:pressed { background: %2; }"
                                         " QPushButton:disabled { background: %3; color: %4; }")
                              .arg(css(accent), css(accent.darker(115)),
                                   css(withOpacity(primary(button), 0.08)), css(tertiary(button))));
    return button;
}

QString css(const QColor& colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF());
}

} // namespace InterfaceStyle
