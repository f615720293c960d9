/*
 * Keeps no marks of its own: width, notes, mark positions and painting are all asked of the
 * EnvTextView. What it adds is the tooltip, the spoken wording and the message to screen readers.
 */
#include "LineMarkArea.h"

#include "DisplayName.h"
#include "EnvTextView.h"
#include "LineMarkStripAccessible.h"
#include "PlainToolTip.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QToolTip>

using namespace Qt::StringLiterals;

LineMarkArea::LineMarkArea(EnvTextView* view) : QWidget(view), m_view(view)
{
    // Has to come before a screen reader first asks for this widget's element, as Qt keeps the one
    // it made then.
    LineMarkStripAccessible::install();
    setObjectName(u"lineMarkArea"_s);
    setAccessibleName(tr("Lines read differently elsewhere"));
}

QSize LineMarkArea::sizeHint() const
{
    return {m_view->lineMarkAreaWidth(), 0};
}

QList<int> LineMarkArea::markedBlocks() const
{
    return m_view->markedBlocks();
}

QString LineMarkArea::spokenMark(int block) const
{
    const QString note = m_view->noteOfBlock(block);
    const int line = m_view->lineOfBlock(block);
    if (note.isEmpty() || line < 0) {
        return {};
    }
    // The tooltip puts each key of the line on a line of its own; spoken, they follow each other.
    QString oneLine = note;
    oneLine.replace(u'\n', u"; "_s);
    return DisplayName::spoken(tr("Line %1: %2").arg(QString::number(line + 1), oneLine));
}

QRect LineMarkArea::markRect(int block) const
{
    return m_view->markRect(*this, block);
}

void LineMarkArea::marksChanged()
{
    if (!QAccessible::isActive()) {
        return;
    }
    // Says that the strip's children changed, so that a reader asks for them again.
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

bool LineMarkArea::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip) {
        return QWidget::event(event);
    }
    auto* help = static_cast<QHelpEvent*>(event);
    // Only the height counts, so the pointer may rest anywhere across the strip's width.
    const QString note = m_view->noteAt(help->pos().y());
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
