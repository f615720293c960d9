/*
 * Installs a factory that Qt asks for an accessible interface, giving sidebar rows, the main
 * window and dialogs their roles. For anything else it returns null, and Qt goes on to look
 * elsewhere.
 */
#include "WindowRoles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// A profile's row is an item of a list to a screen reader, and says whether it is the chosen one.
class RowAccessible : public QAccessibleWidget
{
public:
    explicit RowAccessible(QWidget* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        // Read by property name, since only a QWidget is known here; renaming the property would
        // silently make each row report itself as unselected.
        state.selected = widget()->property("highlighted").toBool();
        return state;
    }
};

QAccessibleInterface* windowRole(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) {
        return nullptr;
    }
    // Comes before the isWindow() test, which a row inside the sidebar would fail.
    if (className == u"SidebarRow") {
        return new RowAccessible(widget);
    }
    if (!widget->isWindow()) {
        return nullptr;
    }
    if (className == u"ProfilesView") {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    // Qt asks with the most derived class name first, so a message box is matched here before its
    // base class QDialog.
    if (className == u"QMessageBox") {
        return new QAccessibleWidget(widget, QAccessible::AlertMessage);
    }
    if (className == u"QDialog") {
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    }
    return nullptr;
}

} // namespace

void installWindowRoles()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    QAccessible::installFactory(windowRole);
}
