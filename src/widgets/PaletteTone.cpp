#include "PaletteTone.h"

#include "SymbolIcons.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace {

// Lives as a child of its label and colours it again on every palette change. The tone comes
// from the parent, because the label's own text colour is the one being set.
class ToneKeeper : public QObject
{
public:
    ToneKeeper(QLabel* label, PaletteTone::Colour tone)
        : QObject(label), m_label(label), m_tone(tone)
    {
        label->installEventFilter(this);
    }

    static ToneKeeper* of(QLabel* label, PaletteTone::Colour tone)
    {
        auto* keeper = label->findChild<ToneKeeper*>(QString(), Qt::FindDirectChildrenOnly);
        if (!keeper) {
            keeper = new ToneKeeper(label, tone);
        }
        keeper->m_tone = tone;
        return keeper;
    }

    void setSymbol(QStringView symbol, int size)
    {
        m_symbol = symbol.toString();
        m_size = size;
    }

    void apply()
    {
        // Without a parent there is no palette to take the tone from yet; it comes with one.
        const QWidget* parent = m_label->parentWidget();
        if (m_isApplying || !parent) {
            return;
        }
        m_isApplying = true;
        const QColor colour = m_tone(parent);
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, colour);
        m_label->setPalette(palette);
        if (!m_symbol.isEmpty()) {
            m_label->setPixmap(
                tintedSymbol(m_symbol, m_size, colour, m_label->devicePixelRatioF()));
        }
        m_isApplying = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::ParentChange:
            if (watched == m_label) {
                apply();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QLabel* m_label;
    PaletteTone::Colour m_tone;
    QString m_symbol;
    int m_size = 0;
    bool m_isApplying = false;
};

} // namespace

namespace PaletteTone {

QLabel* label(const QString& text, const QFont& font, PaletteTone::Colour tone, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    keepText(label, tone);
    return label;
}

void keepText(QLabel* label, PaletteTone::Colour tone)
{
    ToneKeeper::of(label, tone)->apply();
}

void keepSymbol(QLabel* label, QStringView symbol, int size, PaletteTone::Colour tone)
{
    ToneKeeper* keeper = ToneKeeper::of(label, tone);
    keeper->setSymbol(symbol, size);
    keeper->apply();
}

} // namespace PaletteTone
