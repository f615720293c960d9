#include "EnvNotKeptNotice.h"

#include "DisplayName.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

EnvNotKeptNotice::EnvNotKeptNotice(QWidget* parent)
    : DetailNotice(u"pencil.circle.fill"_s, u"Keep as Profile\u2026"_s, parent)
{
    setObjectName(u"envNotKeptNotice"_s);
    button()->setObjectName(u"keepEnvButton"_s);
    connect(button(), &QPushButton::clicked, this, &EnvNotKeptNotice::keepRequested);
}

void EnvNotKeptNotice::showFor(const std::optional<QString>& projectName)
{
    if (projectName) {
        setTexts(DisplayName::oneLine(*projectName) + u"/.env holds text no profile has"_s,
                 u"No profile is active, so switching to one would replace it."_s);
    }
    setVisible(projectName.has_value());
}
