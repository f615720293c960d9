#pragma once

#include "AwaitedProfile.h"
#include "DetailNotice.h"

// Stands at the top of the profiles window's detail pane once an answer came in for a profile
// that was renamed or deleted in another process while the user was asked: what happened, and
// that the answer was not acted on. Nothing modal: it stays until dismissed or another profile
// is chosen.
class ElsewhereNotice : public DetailNotice
{
    Q_OBJECT

public:
    explicit ElsewhereNotice(QWidget* parent = nullptr);

    // `notDone` says what the answer would have done, as a sentence.
    void tell(const QString& profile, const AwaitedProfile::Outcome& outcome,
              const QString& notDone);
};
