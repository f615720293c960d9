/*
 * Lays out a symbol and an elidable title in one line, and keeps the symbol, the title's minimum
 * width and the accessible name in step with each new content.
 */
#include "StatusLabel.h"

#include "DisplayName.h"
#include "ElidedLabel.h"
#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "Spacing.h"

#include <QHBoxLayout>
#include <QLabel>

StatusLabel::StatusLabel(QWidget* parent)
    : QWidget(parent), m_symbol(new QLabel(this)), m_title(new ElidedLabel({}, this))
{
    m_title->setFont(InterfaceStyle::font(11));
    PaletteTone::keepText(m_title, InterfaceStyle::secondary);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Spacing::tight);
    layout->addWidget(m_symbol);
    layout->addWidget(m_title);
}

void StatusLabel::setContent(const QString& title, QStringView symbol, Shortening shortening)
{
    m_title->setName(title);
    // Follows setName, so that the hint measures the new title; the 0 lifts a minimum left by an
    // earlier title that had to stay whole.
    m_title->setMinimumWidth(shortening == Shortening::never ? m_title->sizeHint().width() : 0);
    // The symbol is set up again only when its name differs.
    if (m_symbolName != symbol) {
        m_symbolName = symbol.toString();
        PaletteTone::keepSymbol(m_symbol, symbol, 11, InterfaceStyle::secondary);
    }
    setAccessibleName(DisplayName::spoken(title));
}

QString StatusLabel::title() const
{
    return m_title->name();
}
