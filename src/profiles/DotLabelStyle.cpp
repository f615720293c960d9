/*
 * Pairs a child label with a dot painted by the widget itself, the left margin keeping the two
 * apart. The label also holds the title that title() returns.
 */
#include "DotLabelStyle.h"

#include "DisplayName.h"
#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "Spacing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int dotSize = 6;
constexpr int gap = Spacing::snug;

} // namespace

DotLabelStyle::DotLabelStyle(const QString& title, QWidget* parent) : QWidget(parent)
{
    m_title = PaletteTone::label(title, InterfaceStyle::font(11), InterfaceStyle::secondary, this);
    m_title->setObjectName(u"dotLabelTitle"_s);
    auto* layout = new QHBoxLayout(this);
    // The dot is painted in the left margin, so the title starts after it and the gap.
    layout->setContentsMargins(dotSize + gap, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
    // Fixed both ways, so a surrounding layout neither stretches nor squeezes it away from its
    // size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(DisplayName::spoken(title));
}

QString DotLabelStyle::title() const
{
    return m_title->text();
}

void DotLabelStyle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(InterfaceStyle::orange());
    // Dividing by 2.0 keeps the half pixel when centring: a height of 20 puts the top at 7, a
    // height of 17 at 5.5.
    painter.drawEllipse(QRectF(0, (height() - dotSize) / 2.0, dotSize, dotSize));
}
