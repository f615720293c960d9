#include "ElsewhereNotice.h"

#include "ActionQuestions.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

using ActionQuestions::quotedName;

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

ElsewhereNotice::ElsewhereNotice(QWidget* parent)
    : DetailNotice(u"exclamationmark.triangle.fill"_s, u"OK"_s, parent)
{
    setObjectName(u"elsewhereNotice"_s);
    button()->setObjectName(u"dismissNoticeButton"_s);
    connect(button(), &QPushButton::clicked, this, &QWidget::hide);
}

void ElsewhereNotice::tell(const QString& profile, const AwaitedProfile::Outcome& outcome,
                           const QString& notDone)
{
    setTexts(titleFor(profile, outcome.fate), detailFor(outcome, notDone));
    show();
}
