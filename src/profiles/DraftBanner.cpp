/*
 * A DetailNotice with fixed wording whose button only emits discardRequested; showing the banner,
 * hiding it and forgetting the text are left to its owner.
 */
#include "DraftBanner.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

DraftBanner::DraftBanner(QWidget* parent) : DetailNotice(u"doc.text"_s, tr("Discard"), parent)
{
    setObjectName(u"draftBanner"_s);
    nameTexts(u"draftTitle"_s, u"draftDetail"_s);
    setTexts(tr("Unsaved text from your last session was kept."),
             tr("It isn't saved yet. Save it, or discard it."));
    button()->setObjectName(u"discardDraftButton"_s);
    connect(button(), &QPushButton::clicked, this, &DraftBanner::discardRequested);
}
