#include "WarningLine.h"

#include "InterfaceStyle.h"
#include "SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int symbolSize = 11;

// The symbol recoloured in the warning's tint, whatever colours the icon theme gave it.
QPixmap tintedSymbol(const QString& symbol, const QColor& tint, qreal ratio)
{
    QPixmap pixmap = symbolIcon(symbol).pixmap(QSize(symbolSize, symbolSize), ratio);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), tint);
    return pixmap;
}

} // namespace

WarningLine::WarningLine(const QString& text, const QString& symbol, const QColor& tint,
                         QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_text(new QLabel(text, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* icon = new QLabel(this);
    icon->setPixmap(tintedSymbol(symbol, tint, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, Qt::AlignTop);

    m_text->setObjectName(QStringLiteral("warningText"));
    m_text->setFont(InterfaceStyle::font(11));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, InterfaceStyle::secondary(this));
    m_text->setPalette(palette);
    // At most two lines; what does not fit is cut off.
    m_text->setMaximumHeight(2 * QFontMetrics(m_text->font()).lineSpacing());
    layout->addWidget(m_text, 1, Qt::AlignTop);

    if (trailing) {
        layout->addSpacing(4);
        layout->addWidget(trailing, 0, Qt::AlignTop);
    }
    setAccessibleName(text);
}

QString WarningLine::text() const
{
    return m_text->text();
}
