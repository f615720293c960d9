/*
 * Answers for one mark by asking the LineMarkArea anew each time. It holds only a pointer to the
 * strip and a block number, so words, place and state follow the marks of the moment. The pointer
 * becomes null when the strip is destroyed, which is why it is tested before each use.
 */
#include "LineMarkAccessible.h"

#include "LineMarkArea.h"

#include <QWidget>
#include <QWindow>

LineMarkAccessible::LineMarkAccessible(LineMarkArea* area, int block) : m_area(area), m_block(block)
{}

// An element can outlast its mark; it turns invalid once its block has no words left to speak.
bool LineMarkAccessible::isValid() const
{
    return m_area && !m_area->spokenMark(m_block).isEmpty();
}

QObject* LineMarkAccessible::object() const
{
    return nullptr;
}

QWindow* LineMarkAccessible::window() const
{
    return m_area ? m_area->window()->windowHandle() : nullptr;
}

QAccessibleInterface* LineMarkAccessible::childAt(int, int) const
{
    return nullptr;
}

QAccessibleInterface* LineMarkAccessible::parent() const
{
    return m_area ? QAccessible::queryAccessibleInterface(m_area.data()) : nullptr;
}

QAccessibleInterface* LineMarkAccessible::child(int) const
{
    return nullptr;
}

int LineMarkAccessible::childCount() const
{
    return 0;
}

int LineMarkAccessible::indexOfChild(const QAccessibleInterface*) const
{
    return -1;
}

QString LineMarkAccessible::text(QAccessible::Text kind) const
{
    if (kind != QAccessible::Name || !m_area) {
        return {};
    }
    return m_area->spokenMark(m_block);
}

void LineMarkAccessible::setText(QAccessible::Text, const QString&) {}

QRect LineMarkAccessible::rect() const
{
    if (!m_area) {
        return {};
    }
    const QRect local = m_area->markRect(m_block);
    if (local.isEmpty()) {
        return {};
    }
    // Screen readers work in screen coordinates: a mark at (2, 30) in a strip whose corner is at
    // (100, 200) is reported at (102, 230), its size unchanged.
    return {m_area->mapToGlobal(local.topLeft()), local.size()};
}

QAccessible::Role LineMarkAccessible::role() const
{
    return QAccessible::StaticText;
}

QAccessible::State LineMarkAccessible::state() const
{
    QAccessible::State state;
    if (!m_area || !m_area->isVisible()) {
        state.invisible = true;
        return state;
    }
    // A mark of a line scrolled out of the strip is there, but not in sight.
    state.offscreen = !m_area->rect().intersects(m_area->markRect(m_block));
    state.readOnly = true;
    return state;
}
