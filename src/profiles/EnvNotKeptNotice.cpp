/*
 * Words a notice for one project and passes its button's click on as keepRequested(), keeping
 * nothing itself.
 */
#include "EnvNotKeptNotice.h"

#include "DisplayName.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

EnvNotKeptNotice::EnvNotKeptNotice(QWidget* parent)
    : DetailNotice(u"pencil.circle.fill"_s, tr("Keep as Profile\u2026"), parent)
{
    setObjectName(u"envNotKeptNotice"_s);
    button()->setObjectName(u"keepEnvButton"_s);
    connect(button(), &QPushButton::clicked, this, &EnvNotKeptNotice::keepRequested);
}

void EnvNotKeptNotice::showFor(const std::optional<QString>& projectName)
{
    // Without a name the old texts stay, unseen; a name that is present but empty still shows the
    // notice.
    if (projectName) {
        setTexts(tr("%1/.env holds text no profile has").arg(DisplayName::oneLine(*projectName)),
                 tr("No profile is active, so switching to one would replace it."));
    }
    setVisible(projectName.has_value());
}
