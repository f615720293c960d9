/*
 * Turns what became of a profile during a question into a title and a detail, and shows both in a
 * notice that can be dismissed. tell() is the way in: the fate picks the title in titleFor() and
 * the detail in detailFor(), so a new fate needs a case in both. Dismissing only hides the notice,
 * and a later tell() replaces its texts and shows it again.
 */
#include "ElsewhereNotice.h"

#include "ActionQuestions.h"

#include <QCoreApplication>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

using ActionQuestions::quotedName;

QString titleFor(const QString& profile, AwaitedProfile::Fate fate)
{
    switch (fate) {
    case AwaitedProfile::Fate::renamed:
        return QCoreApplication::translate("ElsewhereNotice", "%1 was renamed elsewhere")
            .arg(quotedName(profile));
    case AwaitedProfile::Fate::deleted:
        return QCoreApplication::translate("ElsewhereNotice", "%1 was deleted elsewhere")
            .arg(quotedName(profile));
    // Both leave the switch for the general wording below, which also covers a value outside the
    // enumeration.
    case AwaitedProfile::Fate::same:
    case AwaitedProfile::Fate::replaced:
        break;
    }
    return QCoreApplication::translate("ElsewhereNotice", "%1 was changed elsewhere")
        .arg(quotedName(profile));
}

QString detailFor(const AwaitedProfile::Outcome& outcome, const QString& notDone)
{
    switch (outcome.fate) {
    case AwaitedProfile::Fate::renamed:
        // Both arguments go in with one call: chained calls would search the inserted name as
        // well, and a profile named "a%2" would have part of its name replaced by the sentence.
        return QCoreApplication::translate("ElsewhereNotice", "It is %1 now. %2")
            .arg(quotedName(outcome.newName), notDone);
    case AwaitedProfile::Fate::deleted:
        // The title already says that the profile was deleted, so the detail adds only a project
        // that went with it, and otherwise is the caller's sentence alone.
        return outcome.projectGone ? QCoreApplication::translate("ElsewhereNotice",
                                                                 "Its project was removed too. %1")
                                         .arg(notDone)
                                   : notDone;
    case AwaitedProfile::Fate::same:
    case AwaitedProfile::Fate::replaced:
        break;
    }
    return QCoreApplication::translate("ElsewhereNotice",
                                       "The name may stand for another profile now. %1")
        .arg(notDone);
}

} // namespace

ElsewhereNotice::ElsewhereNotice(QWidget* parent)
    : DetailNotice(u"exclamationmark.triangle.fill"_s, tr("OK"), parent)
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
