#pragma once

#include <QWidget>

class EnvTextView;

// The strip beside the text of an EnvTextView where its marked lines get their mark; resting the
// pointer on a mark shows the line's note.
class LineMarkArea : public QWidget
{
    Q_OBJECT

public:
    explicit LineMarkArea(EnvTextView* view);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    EnvTextView* m_view;
};
