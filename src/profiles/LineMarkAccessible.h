#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class LineMarkArea;

// One mark beside a line, as a screen reader announces it: its line and its note, in the words
// of its tooltip, which never hold a value.
class LineMarkAccessible : public QAccessibleInterface
{
public:
    LineMarkAccessible(LineMarkArea* area, int block);

    int block() const { return m_block; }

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

private:
    QPointer<LineMarkArea> m_area;
    int m_block;
};
