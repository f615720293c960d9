#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

// The shown top-level window of that type and object name, or null: how a test finds the alert
// or dialog that a person would see.
template <typename T> T* openWindow(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<T*>(widget);
        if (window && window->objectName() == objectName && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}
