/*
 * Matches project names against the typed text and turns a few keys into signals, leaving the
 * clearing, closing and moving of the focus to whoever is connected.
 */
#include "ProjectFilterField.h"

#include <QKeyEvent>

using namespace Qt::StringLiterals;

ProjectFilterField::ProjectFilterField(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(u"projectFilter"_s);
    setPlaceholderText(tr("Filter Projects"));
    setAccessibleName(tr("Filter Projects"));
    setClearButtonEnabled(true);
}

bool ProjectFilterField::admits(const QString& projectName) const
{
    const QString typed = text().trimmed();
    // Blank text admits every project; " api " is trimmed to "api" and admits "My-API".
    return typed.isEmpty() || projectName.contains(typed, Qt::CaseInsensitive);
}

void ProjectFilterField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        Q_EMIT dismissed();
        return;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT sidebarRequested();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}
