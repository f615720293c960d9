#pragma once

#include <QWidget>

// Takes a widget out of sight and out of the way of name lookups at once, and
// deletes it once control is back in the event loop: the click whose change to the store
// replaced it may still be running in it.
inline void removeWidgetLater(QWidget* widget)
{
    widget->hide();
    widget->setObjectName({});
    widget->deleteLater();
}
