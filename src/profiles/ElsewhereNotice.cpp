#include "ElsewhereNotice.h"

#include "ActionQuestions.h"
#include "InterfaceStyle.h"
#include "Tone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using ActionQuestions::quotedName;

QColor noticeSymbolTone(const QWidget*)
{
    return InterfaceStyle::orange();
}

QString titleFor(const QString& profile, AwaitedProfile::Fate fate)
{
    switch (fate) {
    case AwaitedProfile::Fate::renamed:
        return quotedName(profile) + u" was renamed elsewhere"_s;
    case AwaitedProfile::Fate::deleted:
        return quotedName(profile) + u" was deleted elsewhere"_s;
    case AwaitedProfile::Fate::same:
    case AwaitedProfile::Fate::replaced:
        break;
    }
    return quotedName(profile) + u" was changed elsewhere"_s;
}

QString detailFor(const AwaitedProfile::Outcome& outcome, const QString& notDone)
{
    switch (outcome.fate) {
    case AwaitedProfile::Fate::renamed:
        return u"It is "_s + quotedName(outcome.newName) + u" now. "_s + notDone;
    case AwaitedProfile::Fate::deleted:
        return outcome.projectGone ? u"Its project was removed too. "_s + notDone : notDone;
    case AwaitedProfile::Fate::same:
    case AwaitedProfile::Fate::replaced:
        break;
    }
    return u"The name may stand for another profile now. "_s + notDone;
}

} // namespace

ElsewhereNotice::ElsewhereNotice(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"elsewhereNotice"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* symbol = new QLabel;
    symbol->setFixedSize(18, 18);
    Tone::keepSymbol(symbol, u"exclamationmark.triangle.fill", 14, noticeSymbolTone);
    row->addWidget(symbol, 0, Qt::AlignTop);

    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_title = Tone::label({}, InterfaceStyle::font(13, QFont::DemiBold), InterfaceStyle::primary);
    m_title->setObjectName(u"noticeTitle"_s);
    m_title->setWordWrap(true);
    words->addWidget(m_title);
    m_detail = Tone::label({}, InterfaceStyle::font(11), InterfaceStyle::secondary);
    m_detail->setObjectName(u"noticeDetail"_s);
    m_detail->setWordWrap(true);
    words->addWidget(m_detail);
    row->addLayout(words, 1);

    auto* dismiss = new QPushButton(u"OK"_s);
    dismiss->setObjectName(u"dismissNoticeButton"_s);
    dismiss->setAutoDefault(false);
    connect(dismiss, &QPushButton::clicked, this, &QWidget::hide);
    row->addWidget(dismiss, 0, Qt::AlignVCenter);
    hide();
}

void ElsewhereNotice::tell(const QString& profile, const AwaitedProfile::Outcome& outcome,
                           const QString& notDone)
{
    m_title->setText(titleFor(profile, outcome.fate));
    m_detail->setText(detailFor(outcome, notDone));
    show();
}

void ElsewhereNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange = InterfaceStyle::orange();
    painter.setPen(QPen(InterfaceStyle::withOpacity(orange, 0.45), 1));
    painter.setBrush(InterfaceStyle::withOpacity(orange, 0.12));
    painter.drawRoundedRect(QRectF(contentsRect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
