#include "EnvNotKeptNotice.h"

#include "DisplayName.h"
#include "InterfaceStyle.h"
#include "Tone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QColor noticeSymbolTone(const QWidget*)
{
    return InterfaceStyle::orange();
}

} // namespace

EnvNotKeptNotice::EnvNotKeptNotice(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"envNotKeptNotice"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* symbol = new QLabel;
    symbol->setFixedSize(18, 18);
    Tone::keepSymbol(symbol, u"pencil.circle.fill", 14, noticeSymbolTone);
    row->addWidget(symbol, 0, Qt::AlignTop);

    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_title = Tone::label({}, InterfaceStyle::font(13, QFont::DemiBold), InterfaceStyle::primary);
    m_title->setObjectName(u"noticeTitle"_s);
    m_title->setWordWrap(true);
    words->addWidget(m_title);
    QLabel* detail = Tone::label(u"No profile is active, so switching to one would replace it."_s,
                                 InterfaceStyle::font(11), InterfaceStyle::secondary);
    detail->setObjectName(u"noticeDetail"_s);
    detail->setWordWrap(true);
    words->addWidget(detail);
    row->addLayout(words, 1);

    auto* keep = new QPushButton(u"Keep as Profile\u2026"_s);
    keep->setObjectName(u"keepEnvButton"_s);
    keep->setAutoDefault(false);
    connect(keep, &QPushButton::clicked, this, &EnvNotKeptNotice::keepRequested);
    row->addWidget(keep, 0, Qt::AlignVCenter);
    hide();
}

void EnvNotKeptNotice::showFor(const std::optional<QString>& projectName)
{
    if (projectName)
        m_title->setText(DisplayName::oneLine(*projectName) + u"/.env holds text no profile has"_s);
    setVisible(projectName.has_value());
}

void EnvNotKeptNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange = InterfaceStyle::orange();
    painter.setPen(QPen(InterfaceStyle::withOpacity(orange, 0.45), 1));
    painter.setBrush(InterfaceStyle::withOpacity(orange, 0.12));
    painter.drawRoundedRect(QRectF(contentsRect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
