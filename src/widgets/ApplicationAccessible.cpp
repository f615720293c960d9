#include "ApplicationAccessible.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

QAccessibleInterface* applicationAccessible(const QString&, QObject* object)
{
    if (!object || object != QCoreApplication::instance()) {
        return nullptr;
    }
    return new ApplicationAccessible;
}

} // namespace

int ApplicationAccessible::childCount() const
{
    return int(windows().size());
}

int ApplicationAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child || !child->object()) {
        return -1;
    }
    return int(windows().indexOf(child->object()));
}

QAccessibleInterface* ApplicationAccessible::child(int index) const
{
    const QObjectList shown = windows();
    if (index < 0 || index >= shown.size()) {
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(shown.at(index));
}

QObjectList ApplicationAccessible::windows()
{
    QObjectList list;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() == Qt::Desktop) {
            continue;
        }
        // A closed menu is kept for the next time it opens: it is no part of what is in sight.
        if (window->type() == Qt::Popup && !window->isVisible()) {
            continue;
        }
        QAccessibleInterface* root = window->accessibleRoot();
        if (root && root->object()) {
            list.append(root->object());
        }
    }
    return list;
}

void ApplicationAccessible::install()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    QAccessible::installFactory(applicationAccessible);
    // The interface Qt made before is kept in its cache and would keep answering.
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(qApp);
    if (current && !dynamic_cast<ApplicationAccessible*>(current)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    }
}
