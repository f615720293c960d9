#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <algorithm>
#include <cmath>
#include <iterator>

// Contrast as the web's accessibility guidelines measure it: text needs 4.5:1 against what is
// behind it, symbols 3:1.

inline qreal relativeLuminance(const QColor& colour)
{
    const auto channel = [](qreal c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The contrast of a colour, drawn with its alpha over the background, against it.
inline qreal contrastRatio(const QColor& ink, const QColor& background)
{
    const qreal alpha = ink.alphaF();
    const QColor shown =
        QColor::fromRgbF(float(ink.redF() * alpha + background.redF() * (1 - alpha)),
                         float(ink.greenF() * alpha + background.greenF() * (1 - alpha)),
                         float(ink.blueF() * alpha + background.blueF() * (1 - alpha)));
    const qreal a = relativeLuminance(shown) + 0.05;
    const qreal b = relativeLuminance(background) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

// The "darker" colour scheme many desktops ship, in QPalette's role order as colour schemes
// list them.
inline QPalette darkerSchemePalette()
{
    const char16_t* const colours[]{
        u"#ffffff", u"#424245", u"#979797", u"#5e5c5b", u"#302f2e", u"#4a4947", u"#ffffff",
        u"#ffffff", u"#ffffff", u"#3d3d3d", u"#222020", u"#e7e4e0", u"#12608a", u"#f9f9f9",
        u"#0986d3", u"#a70b06", u"#5c5b5a", u"#ffffff", u"#3f3f36", u"#ffffff", u"#80ffffff"};
    QPalette palette;
    for (int role = 0; role < int(std::size(colours)); ++role) {
        if (role != QPalette::NoRole) {
            palette.setColor(QPalette::ColorRole(role), QColor(QString::fromUtf16(colours[role])));
        }
    }
    return palette;
}
