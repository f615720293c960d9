/*
 * Colours labels with a share of the base text colour and does so again when the palette or the
 * parent changes. The public functions store the tone, and a symbol if there is one, in a
 * ToneKeeper and then call apply(), which the keeper's event filter calls again later.
 */
#include "Tone.h"

#include "InterfaceStyle.h"
#include "SymbolIcons.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace {

// Lives as a child of its label and colours it again on every palette change. The base colour
// comes from the parent, because the label's own text colour is the one being set.
class ToneKeeper : public QObject
{
public:
    ToneKeeper(QLabel* label, qreal tone) : QObject(label), m_label(label), m_tone(tone)
    {
        label->installEventFilter(this);
    }

    static ToneKeeper* of(QLabel* label, qreal tone)
    {
        auto* keeper = label->findChild<ToneKeeper*>(QString(), Qt::FindDirectChildrenOnly);
        if (!keeper)
            keeper = new ToneKeeper(label, tone);
        keeper->m_tone = tone;
        return keeper;
    }

    void setSymbol(QStringView symbol, int size)
    {
        m_symbol = symbol.toString();
        m_size = size;
    }

    // Setting the label's palette sends it a PaletteChange, which eventFilter answers by calling
    // apply() again. m_isApplying ends that inner call at once; without it the calls could nest
    // without end.
    void apply()
    {
        if (m_isApplying)
            return;
        m_isApplying = true;
        const QColor colour = InterfaceStyle::withOpacity(baseColour(), m_tone);
        // Starts from the label's own palette so that its other colour roles are kept.
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, colour);
        m_label->setPalette(palette);
        // A label that only shows text has no symbol here, and setting a pixmap would replace its
        // text.
        if (!m_symbol.isEmpty())
            m_label->setPixmap(
                tintedSymbol(m_symbol, m_size, colour, m_label->devicePixelRatioF()));
        m_isApplying = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        // A new parent may bring another base colour.
        case QEvent::ParentChange:
            if (watched == m_label)
                apply();
            break;
        default:
            break;
        }
        // The event is only observed; the label still has to handle it itself.
        return false;
    }

private:
    QColor baseColour() const
    {
        if (const QWidget* parent = m_label->parentWidget())
            return parent->palette().color(QPalette::WindowText);
        return QApplication::palette(m_label).color(QPalette::WindowText);
    }

    QLabel* m_label;
    qreal m_tone;
    QString m_symbol;
    int m_size = 0;
    bool m_isApplying = false;
};

} // namespace

namespace Tone {

QLabel* label(const QString& text, const QFont& font, qreal tone, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    keepText(label, tone);
    return label;
}

void keepText(QLabel* label, qreal tone)
{
    ToneKeeper::of(label, tone)->apply();
}

void keepSymbol(QLabel* label, QStringView symbol, int size, qreal tone)
{
    ToneKeeper* keeper = ToneKeeper::of(label, tone);
    // Stored before apply(), which draws the pixmap from the symbol and size.
    keeper->setSymbol(symbol, size);
    keeper->apply();
}

} // namespace Tone
