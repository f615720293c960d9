#include "InterfaceStyle.h"

#include "ProductionProfile.h"
#include "ProfileTint.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

namespace InterfaceStyle {
namespace {

constexpr qreal bodyPixels = 13;

qreal relativeLuminance(const QColor& colour)
{
    const auto linear = [](qreal channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The lightness nearest to the colour's own at which it stands out from the ground, moving one
// way only (towards black or towards white); none when even black or white do not suffice.
std::optional<QColor> shadeTowards(const QColor& colour, const QColor& ground, qreal ratio,
                                   bool deeper)
{
    const float hue = std::max(colour.hslHueF(), 0.0f);
    const float saturation = colour.hslSaturationF();
    const auto shade = [&](float lightness) {
        return QColor::fromHslF(hue, saturation, lightness);
    };
    float reaching = deeper ? 0.0f : 1.0f;
    if (contrast(shade(reaching), ground) < ratio) {
        return std::nullopt;
    }
    // The colour itself falls short: on the way to black or white it falls short up to some
    // lightness and holds from there on, so halving the way finds that lightness.
    float falling = colour.lightnessF();
    for (int step = 0; step < 24; ++step) {
        const float middle = (reaching + falling) / 2;
        (contrast(shade(middle), ground) >= ratio ? reaching : falling) = middle;
    }
    return shade(reaching);
}

// Writes the prominent button's style sheet again whenever the palette changes: a style sheet
// holds its colours as text. The colours come from the application's palette, since the style
// sheet's own colours become the button's.
class ProminentLook : public QObject
{
public:
    explicit ProminentLook(QPushButton* button) : QObject(button), m_button(button)
    {
        button->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_button && (event->type() == QEvent::PaletteChange ||
                                    event->type() == QEvent::ApplicationPaletteChange)) {
            apply();
        }
        return false;
    }

private:
    void apply()
    {
        if (m_isApplying) {
            return;
        }
        m_isApplying = true;
        const QPalette palette = QApplication::palette(m_button);
        const QColor ink = palette.color(QPalette::WindowText);
        // White words on the accent: where the accent is too light for them, a deeper shade.
        const QColor fill = readableOn(palette.color(QPalette::Highlight), Qt::white, textContrast);
        const QString sheet =
            QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                           " border-radius: 6px; padding: 5px 14px; }"
                           " QPushButton:pressed { background: %2; }"
                           " QPushButton:disabled { background: %3; color: %4; }")
                .arg(css(fill), css(fill.darker(115)), css(withOpacity(ink, 0.08)),
                     css(withOpacity(ink, 0.55)));
        if (m_button->styleSheet() != sheet) {
            m_button->setStyleSheet(sheet);
        }
        m_isApplying = false;
    }

    QPushButton* m_button;
    bool m_isApplying = false;
};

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

namespace {

QColor colourOf(const ProfileTint& components)
{
    return QColor::fromRgbF(float(components.red), float(components.green), float(components.blue));
}

} // namespace

QColor red()
{
    return colourOf(productionTint());
}

QColor tint(const QString& profile)
{
    return colourOf(profileTint(profile));
}

bool isRedClass(const QString& profile)
{
    return isProductionProfileName(profile);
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

qreal contrast(const QColor& first, const QColor& second)
{
    const qreal a = relativeLuminance(first) + 0.05;
    const qreal b = relativeLuminance(second) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

QColor over(const QColor& top, const QColor& bottom)
{
    const float alpha = top.alphaF();
    const auto mix = [alpha](float above, float below) {
        return above * alpha + below * (1 - alpha);
    };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

QColor readableOn(const QColor& ink, const QColor& ground, qreal needed)
{
    const QColor opaqueGround = over(ground, Qt::white);
    const QColor shown = over(ink, opaqueGround);
    if (contrast(shown, opaqueGround) >= needed) {
        return ink;
    }
    // A shade found at the bare ratio falls just below it once painted: channels are rounded to
    // eight bits and the edges of small shapes and letters are softened.
    const qreal ratio = needed * 1.03;
    // Away from the ground first: deeper on a light ground, lighter on a dark one.
    const bool lightGround = contrast(opaqueGround, Qt::black) >= contrast(opaqueGround, Qt::white);
    for (const bool deeper : {lightGround, !lightGround}) {
        if (const std::optional<QColor> shade = shadeTowards(shown, opaqueGround, ratio, deeper)) {
            return *shade;
        }
    }
    return lightGround ? QColor(Qt::black) : QColor(Qt::white);
}

QFont font(int pixels, QFont::Weight weight)
{
    // The sizes were chosen beside a 13 px body text; the user's own font size scales them.
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * pixels / bodyPixels);
    } else {
        font.setPixelSize(qRound(qreal(font.pixelSize()) * pixels / bodyPixels));
    }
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
    new ProminentLook(button);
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
