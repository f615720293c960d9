#include "Tag.h"

#include "DisplayName.h"
#include "InterfaceStyle.h"
#include "Spacing.h"
#include "SymbolIcons.h"

#include <QEvent>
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
    : QWidget(parent), m_text(new QLabel(text, this)), m_icon(new QLabel(this)),
      m_symbol(symbol.toString()), m_tint(tint)
{
    m_text->setObjectName(u"tagText"_s);
    m_text->setFont(InterfaceStyle::font(11, QFont::DemiBold));
    m_text->setTextFormat(Qt::PlainText);
    m_icon->setObjectName(u"tagSymbol"_s);
    showColours();
    // A symbol without an icon leaves no gap before the text.
    m_icon->setVisible(!m_icon->pixmap().isNull());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(Spacing::regular, Spacing::sliver, Spacing::regular,
                               Spacing::sliver);
    layout->setSpacing(Spacing::tight);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(DisplayName::spoken(text));
}

QString Tag::text() const
{
    return m_text->text();
}

// m_tint stays invalid when none was given, so the fallback is looked up at each call and follows
// the current theme.
QColor Tag::tint() const
{
    return m_tint.isValid() ? m_tint : InterfaceStyle::secondary(this);
}

// A tag stands in the editor's header, where the band of the profile's colour may lie beneath
// its capsule: the words are held to their contrast against the deepest such ground.
QColor Tag::ground() const
{
    using namespace InterfaceStyle;
    const QColor window = palette().color(QPalette::Window);
    const QColor band = m_tint.isValid() ? over(withOpacity(m_tint, 0.22), window) : window;
    return over(withOpacity(tint(), 0.14), band);
}

void Tag::showColours()
{
    const QColor ink = InterfaceStyle::readableOn(tint(), ground(), InterfaceStyle::textContrast);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, ink);
    m_text->setPalette(palette);
    m_icon->setPixmap(tintedSymbol(m_symbol, symbolSize, ink, devicePixelRatioF()));
}

void Tag::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::ParentChange:
        showColours();
        break;
    default:
        break;
    }
}

void Tag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Half the height makes the ends full semicircles: a tag 20 px high gets a radius of 10.
    const qreal radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, InterfaceStyle::withOpacity(tint(), 0.14));
}
