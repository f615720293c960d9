#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

class LineMarkArea;

// The strip of line marks as a screen reader sees it: a group with one element per mark, top to
// bottom. A mark is drawn, not a widget, so it would have no element of its own.
class LineMarkStripAccessible : public QAccessibleWidget
{
public:
    explicit LineMarkStripAccessible(LineMarkArea* area);
    ~LineMarkStripAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    LineMarkArea* area() const;

    // Makes every LineMarkArea answer with one. Safe to call more than once.
    static void install();

private:
    // The element of a marked block, made when first asked for.
    QAccessibleInterface* markOfBlock(int block) const;
    // Drops the elements of blocks that lost their mark.
    void forgetUnmarked(const QList<int>& marked) const;

    mutable QHash<int, QAccessible::Id> m_marks;
};
