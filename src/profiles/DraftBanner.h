#pragma once

#include <QFrame>

// Stands above a text that the last session ended with, unsaved: the user saves it as any
// edit, or discards it, which forgets the kept copy.
class DraftBanner : public QFrame
{
    Q_OBJECT

public:
    explicit DraftBanner(QWidget* parent = nullptr);

Q_SIGNALS:
    void discardRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
};
