/*
 * Paints a wrapped icon as a flat shape in a palette colour that is looked up on each request, so
 * a new palette shows at the next repaint. paint() turns the rectangle into device pixels and
 * hands it to pixmap(), which picks the colour by mode, then takes the tinted image from the
 * application-wide QPixmapCache or makes it and stores it there. Sizes and nullness are answered
 * by the wrapped icon.
 */
#include "SymbolIconEngine.h"

#include "SymbolIcons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>

namespace {

QColor textColour(QIcon::Mode mode)
{
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
    case QIcon::Disabled:
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    case QIcon::Selected:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case QIcon::Normal:
    case QIcon::Active:
        break;
    }
    return palette.color(QPalette::Active, QPalette::WindowText);
}

} // namespace

SymbolIconEngine::SymbolIconEngine(QIcon source) : m_source(std::move(source)) {}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                             QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Asked for in device pixels: a 16 by 16 rectangle at ratio 2 gives 32 by 32, and the ratio
    // set afterwards makes that cover 16 by 16 again.
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    const QColor colour = textColour(mode);
    // The colour stands in the key instead of the mode, so a changed palette misses the old
    // entries, and Normal and Active share one image.
    const QString cacheKey = QStringLiteral("quorvel-symbol-%1-%2x%3-%4-%5")
                                 .arg(m_source.cacheKey())
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(int(state))
                                 .arg(colour.rgba());
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached)) {
        return cached;
    }
    // The source's own disabled form is a faded copy; the colour says it instead.
    cached = tinted(m_source.pixmap(size, 1.0, QIcon::Normal, state), colour);
    QPixmapCache::insert(cacheKey, cached);
    return cached;
}

QSize SymbolIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return m_source.actualSize(size, mode, state);
}

QList<QSize> SymbolIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return m_source.availableSizes(mode, state);
}

QIconEngine* SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(m_source);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("SymbolIconEngine");
}

bool SymbolIconEngine::isNull()
{
    return m_source.isNull();
}
