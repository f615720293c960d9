#include "InlineActionStyle.h"

#include "PanelStyle.h"

#include <QPushButton>

namespace InlineActionStyle {

namespace {

QString rgba(const QColor& colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF());
}

} // namespace

void apply(QPushButton* button)
{
    const QColor text = PanelStyle::primary(button);
    button->setFont(PanelStyle::font(11, QFont::Medium));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    const int capsuleHeight = QFontMetrics(button->font()).height() + 4;
    button->setFixedHeight(capsuleHeight);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                         " border-radius: %3px; padding: 2px 8px; }"
                                         "QPushButton:pressed { background: %4; }")
                              .arg(rgba(PanelStyle::withOpacity(text, 0.08)), rgba(text))
                              .arg(capsuleHeight / 2)
                              .arg(rgba(PanelStyle::withOpacity(text, 0.16))));
}

} // namespace InlineActionStyle
