/*
 * Builds the band once, with empty labels, and starts hidden; a derived class fills it through
 * setTexts, connects button() and can rename the labels for lookup with nameTexts. The words take
 * the spare width between symbol and button. The background is painted by hand beneath these
 * children.
 */
#include "DetailNotice.h"

#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "Spacing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Has the widget parameter because keepSymbol takes a tone as a function; the colour is the same
// for any widget.
QColor noticeSymbolTone(const QWidget*)
{
    return InterfaceStyle::orange();
}

} // namespace

DetailNotice::DetailNotice(const QString& symbol, const QString& buttonText, QWidget* parent)
    : QFrame(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::wide, Spacing::roomy, Spacing::wide, Spacing::roomy);
    row->setSpacing(Spacing::roomy);
    auto* mark = new QLabel;
    mark->setFixedSize(18, 18);
    PaletteTone::keepSymbol(mark, symbol, 14, noticeSymbolTone);
    row->addWidget(mark, 0, Qt::AlignTop);

    auto* words = new QVBoxLayout;
    words->setSpacing(Spacing::hairline);
    m_title =
        PaletteTone::label({}, InterfaceStyle::font(13, QFont::DemiBold), InterfaceStyle::primary);
    m_title->setObjectName(u"noticeTitle"_s);
    m_title->setWordWrap(true);
    words->addWidget(m_title);
    m_detail = PaletteTone::label({}, InterfaceStyle::font(11), InterfaceStyle::secondary);
    m_detail->setObjectName(u"noticeDetail"_s);
    m_detail->setWordWrap(true);
    words->addWidget(m_detail);
    row->addLayout(words, 1);

    m_button = new QPushButton(buttonText);
    // In a dialog, an auto-default button can be pressed by Return; this one must be chosen
    // deliberately.
    m_button->setAutoDefault(false);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    hide();
}

void DetailNotice::setTexts(const QString& title, const QString& detail)
{
    m_title->setText(title);
    m_detail->setText(detail);
}

void DetailNotice::nameTexts(const QString& title, const QString& detail)
{
    m_title->setObjectName(title);
    m_detail->setObjectName(detail);
}

void DetailNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange = InterfaceStyle::orange();
    painter.setPen(QPen(InterfaceStyle::withOpacity(orange, 0.45), 1));
    painter.setBrush(InterfaceStyle::withOpacity(orange, 0.12));
    // The contents rectangle leaves out margins set from outside, so they stay unpainted as space
    // around the band. The half-pixel inset keeps the 1-pixel outline inside: a width of 100 is
    // drawn from 0.5 to 99.5, and the pen covers 0 to 100.
    painter.drawRoundedRect(QRectF(contentsRect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
