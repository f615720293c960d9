#pragma once

#include <QAccessibleObject>
#include <QObjectList>

// The application as a screen reader walks it from the top: every window, and every menu and
// popover while it is open. Qt's own leaves out windows of type Popup, so an open menu or
// popover list was heard only through its focus and could not be found or read as a whole.
class ApplicationAccessible : public QAccessibleApplication
{
public:
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* child(int index) const override;

    // Takes the place of Qt's for the application, also when a screen reader already asked for
    // that one. Safe to call more than once.
    static void install();

private:
    static QObjectList windows();
};
