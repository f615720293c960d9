/*
 * Gives an existing push button the capsule look through a style sheet. The colours are read once
 * per call and written into the sheet as text, so a palette change shows only after another call.
 */
#include "InlineActionStyle.h"

#include "InterfaceStyle.h"

#include <QPushButton>

namespace InlineActionStyle {

void apply(QPushButton* button)
{
    const QColor text = InterfaceStyle::primary(button);
    button->setFont(InterfaceStyle::font(11, QFont::Medium));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The font must be set before it is measured here. A font height of 14 gives a capsule of 18
    // and a radius of 9.
    const int capsuleHeight = QFontMetrics(button->font()).height() + 4;
    button->setFixedHeight(capsuleHeight);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                         " border-radius: %3px; padding: 2px 8px; }"
                                         "QPushButton:pressed { background: %4; }")
                              .arg(InterfaceStyle::css(InterfaceStyle::withOpacity(text, 0.08)),
                                   InterfaceStyle::css(text))
                              .arg(capsuleHeight / 2)
                              .arg(InterfaceStyle::css(InterfaceStyle::withOpacity(text, 0.16))));
}

} // namespace InlineActionStyle
