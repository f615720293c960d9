#pragma once

#include <QString>
#include <functional>

// One entry a platform adds to the panel's settings menu, shown with the panel's own symbols.
struct SettingsMenuItem
{
    QString objectName;
    QString symbol; // a symbol name of the interface's icon table
    QString text;
    std::function<void()> trigger;
};
