/*
 * Gives a screen reader one child element per marked block. The installed factory makes the
 * strip's interface; child() and childAt() then get elements from markOfBlock(), which creates
 * them on demand and remembers their ids by block number. childCount() and child() first drop the
 * elements of blocks no longer marked, so a pointer handed out earlier may end there.
 */
#include "LineMarkStripAccessible.h"

#include "LineMarkAccessible.h"
#include "LineMarkArea.h"

namespace {

QAccessibleInterface* lineMarkStrip(const QString& className, QObject* object)
{
    if (className != u"LineMarkArea") {
        return nullptr;
    }
    auto* area = qobject_cast<LineMarkArea*>(object);
    return area ? new LineMarkStripAccessible(area) : nullptr;
}

} // namespace

LineMarkStripAccessible::LineMarkStripAccessible(LineMarkArea* area)
    : QAccessibleWidget(area, QAccessible::Grouping)
{}

LineMarkStripAccessible::~LineMarkStripAccessible()
{
    // Qt's registry owns the elements and m_marks holds only their ids, so each must be deleted
    // through the registry.
    for (const QAccessible::Id id : std::as_const(m_marks)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

LineMarkArea* LineMarkStripAccessible::area() const
{
    return static_cast<LineMarkArea*>(widget());
}

int LineMarkStripAccessible::childCount() const
{
    const QList<int> marked = area()->markedBlocks();
    forgetUnmarked(marked);
    return int(marked.size());
}

QAccessibleInterface* LineMarkStripAccessible::child(int index) const
{
    const QList<int> marked = area()->markedBlocks();
    forgetUnmarked(marked);
    if (index < 0 || index >= marked.size()) {
        return nullptr;
    }
    return markOfBlock(marked.at(index));
}

int LineMarkStripAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* mark = dynamic_cast<const LineMarkAccessible*>(child);
    // Another strip can have a mark at the same block number, so the parent is compared too.
    if (!mark || mark->parent() != this) {
        return -1;
    }
    return int(area()->markedBlocks().indexOf(mark->block()));
}

QAccessibleInterface* LineMarkStripAccessible::childAt(int x, int y) const
{
    const QPoint point = area()->mapFromGlobal(QPoint(x, y));
    for (const int block : area()->markedBlocks()) {
        if (area()->markRect(block).contains(point)) {
            return markOfBlock(block);
        }
    }
    return nullptr;
}

QAccessibleInterface* LineMarkStripAccessible::markOfBlock(int block) const
{
    // A block without an element gives 0, which is never a registered id.
    if (const QAccessible::Id id = m_marks.value(block)) {
        return QAccessible::accessibleInterface(id);
    }
    // Registered, so that a screen reader can hold on to it; deleted with the strip's.
    auto* mark = new LineMarkAccessible(area(), block);
    m_marks.insert(block, QAccessible::registerAccessibleInterface(mark));
    return mark;
}

void LineMarkStripAccessible::forgetUnmarked(const QList<int>& marked) const
{
    // With elements for blocks 2, 5 and 9 and marks left on 2 and 9, only that of 5 goes. erase()
    // returns the next entry, so the loop steps forward itself only when it keeps one.
    for (auto it = m_marks.begin(); it != m_marks.end();) {
        if (marked.contains(it.key())) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it.value());
        it = m_marks.erase(it);
    }
}

void LineMarkStripAccessible::install()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    QAccessible::installFactory(lineMarkStrip);
}
