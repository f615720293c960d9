#pragma once

#include "DetailNotice.h"

#include <optional>

// Stands at the top of the profiles window's detail pane while the chosen profile's project has
// no active profile and its .env holds text that no profile has, as after the active profile was
// deleted here or in a terminal: the next switch would replace that text. It offers to keep it.
class EnvNotKeptNotice : public DetailNotice
{
    Q_OBJECT

public:
    explicit EnvNotKeptNotice(QWidget* parent = nullptr);

    // Shown for the project of that name, or hidden when `projectName` is none.
    void showFor(const std::optional<QString>& projectName);

Q_SIGNALS:
    void keepRequested();
};
