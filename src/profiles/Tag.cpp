#include "Tag.h"

#include "DisplayName.h"
#include "InterfaceStyle.h"
#include "SymbolIcons.h"
#include "Tone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

// A symbol at a small scale beside 11 px text.
constexpr int symbolSize = 10;

} // namespace

Tag::Tag(const QString& text, QStringView symbol, const QColor& tint, QWidget* parent)
    : QWidget(parent), m_text(new QLabel(text, this)), m_tint(tint)
{
    m_text->setObjectName(u"tagText"_s);
    m_text->setFont(InterfaceStyle::font(11, QFont::DemiBold));
    m_text->setTextFormat(Qt::PlainText);
    auto* icon = new QLabel(this);
    icon->setObjectName(u"tagSymbol"_s);
    if (tint.isValid()) {
        QPalette palette = m_text->palette();
        palette.setColor(QPalette::WindowText, tint);
        m_text->setPalette(palette);
        icon->setPixmap(tintedSymbol(symbol, symbolSize, tint, devicePixelRatioF()));
    } else {
        Tone::keepText(m_text, InterfaceStyle::secondary);
        Tone::keepSymbol(icon, symbol, symbolSize, InterfaceStyle::secondary);
    }
    // A symbol without an icon leaves no gap before the text.
    icon->setVisible(!icon->pixmap().isNull());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(4);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(DisplayName::spoken(text));
}

QString Tag::text() const
{
    return m_text->text();
}

QColor Tag::tint() const
{
    return m_tint.isValid() ? m_tint : InterfaceStyle::secondary(this);
}

void Tag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const qreal radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, InterfaceStyle::withOpacity(tint(), 0.14));
}
