#include "DraftBanner.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

DraftBanner::DraftBanner(QWidget* parent) : DetailNotice(u"doc.text"_s, u"Discard"_s, parent)
{
    setObjectName(u"draftBanner"_s);
    nameTexts(u"draftTitle"_s, u"draftDetail"_s);
    setTexts(u"Unsaved text from your last session was kept."_s,
             u"It isn't saved yet. Save it, or discard it."_s);
    button()->setObjectName(u"discardDraftButton"_s);
    connect(button(), &QPushButton::clicked, this, &DraftBanner::discardRequested);
}
