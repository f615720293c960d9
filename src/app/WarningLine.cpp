#include "WarningLine.h"

#include "DisplayName.h"
#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "Spacing.h"
#include "SymbolIcons.h"
#include "WrappedTextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int symbolSize = 11;

} // namespace

WarningLine::WarningLine(const QString& symbol, Tint tint,
                         std::shared_ptr<WrappedTextSizes> textSizes, QWidget* trailing,
                         QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_tint(tint), m_icon(new QLabel(this)),
      m_text(new WrappedTextLabel(std::move(textSizes), this))
{
    m_text->setFont(InterfaceStyle::font(11));
    PaletteTone::keepText(m_text, InterfaceStyle::secondary);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Spacing::close);

    m_icon->setAlignment(Qt::AlignTop);
    showSymbol();
    layout->addWidget(m_icon, 0, Qt::AlignTop);

    m_text->setObjectName(QStringLiteral("warningText"));
    // A long word is cut off at the row's edge instead of widening the row.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // At most two lines; what does not fit is cut off.
    m_text->setMaximumHeight(2 * QFontMetrics(m_text->font()).lineSpacing());
    layout->addWidget(m_text, 1, Qt::AlignTop);

    if (trailing) {
        layout->addSpacing(Spacing::tight);
        layout->addWidget(trailing, 0, Qt::AlignTop);
    }
}

QString WarningLine::text() const
{
    return m_text->text();
}

void WarningLine::setText(const QString& text)
{
    m_text->setText(text);
    setSpokenText(text);
}

void WarningLine::setSpokenText(const QString& text)
{
    setAccessibleName(DisplayName::spoken(text));
    m_text->setAccessibleName(accessibleName());
}

void WarningLine::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::PaletteChange) {
        showSymbol();
    }
}

// The symbol recoloured in the warning's tint, whatever colours the icon theme gave it.
void WarningLine::showSymbol()
{
    m_icon->setPixmap(tintedSymbol(m_symbol, symbolSize, m_tint(), devicePixelRatioF()));
}
