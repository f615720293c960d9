#include "DraftBanner.h"

#include "InterfaceStyle.h"
#include "Tone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QColor draftSymbolTone(const QWidget*)
{
    return InterfaceStyle::orange();
}

} // namespace

DraftBanner::DraftBanner(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"draftBanner"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* symbol = new QLabel;
    symbol->setFixedSize(18, 18);
    Tone::keepSymbol(symbol, u"doc.text", 14, draftSymbolTone);
    row->addWidget(symbol, 0, Qt::AlignTop);

    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    QLabel* title = Tone::label(u"Unsaved text from your last session was kept."_s,
                                InterfaceStyle::font(13, QFont::DemiBold), InterfaceStyle::primary);
    title->setObjectName(u"draftTitle"_s);
    title->setWordWrap(true);
    words->addWidget(title);
    QLabel* detail = Tone::label(u"It isn't saved yet. Save it, or discard it."_s,
                                 InterfaceStyle::font(11), InterfaceStyle::secondary);
    detail->setObjectName(u"draftDetail"_s);
    detail->setWordWrap(true);
    words->addWidget(detail);
    row->addLayout(words, 1);

    auto* discard = new QPushButton(u"Discard"_s);
    discard->setObjectName(u"discardDraftButton"_s);
    discard->setAutoDefault(false);
    connect(discard, &QPushButton::clicked, this, &DraftBanner::discardRequested);
    row->addWidget(discard, 0, Qt::AlignVCenter);
    hide();
}

void DraftBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange = InterfaceStyle::orange();
    painter.setPen(QPen(InterfaceStyle::withOpacity(orange, 0.45), 1));
    painter.setBrush(InterfaceStyle::withOpacity(orange, 0.12));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
