/*
 * Leaves all knowledge of lines and notes to the view: painting and tooltip requests are passed on
 * in this widget's own coordinates, and the view answers for the blocks now in sight.
 */
#include "LineMarkArea.h"

#include "EnvTextView.h"
#include "PlainToolTip.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QToolTip>

LineMarkArea::LineMarkArea(EnvTextView* view) : QWidget(view), m_view(view)
{
    setObjectName(QStringLiteral("lineMarkArea"));
}

QSize LineMarkArea::sizeHint() const
{
    return {m_view->lineMarkAreaWidth(), 0};
}

bool LineMarkArea::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QString note = m_view->noteAt(help->pos().y());
    // No note at this height: a tooltip still open from another line is taken away.
    if (note.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), plainToolTip(note), this);
    }
    return true;
}

void LineMarkArea::paintEvent(QPaintEvent* event)
{
    m_view->paintLineMarks(*this, event->rect());
}
