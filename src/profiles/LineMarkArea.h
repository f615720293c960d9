#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class EnvTextView;

// The strip beside the text of an EnvTextView where its marked lines get their mark; resting the
// pointer on a mark shows the line's note. A screen reader finds each mark in it, with its line
// and its note.
class LineMarkArea : public QWidget
{
    Q_OBJECT

public:
    explicit LineMarkArea(EnvTextView* view);

    QSize sizeHint() const override;

    // The blocks of the text that have a mark, top to bottom.
    QList<int> markedBlocks() const;
    // What a screen reader says of a block's mark: "Line 4: " and its note on one line, in the
    // tooltip's words; empty when the block has no mark.
    QString spokenMark(int block) const;
    // Where the mark of that block is, in this strip's coordinates; empty when there is none.
    QRect markRect(int block) const;
    // Tells screen readers that marks came or went.
    void marksChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    EnvTextView* m_view;
};
