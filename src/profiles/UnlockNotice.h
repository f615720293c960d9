#pragma once

#include <QWidget>

class QLabel;

// Stands in for the text of a protected profile not yet unlocked in this editor: it says why
// the text is hidden and offers the unlock, which Return answers as well.
class UnlockNotice : public QWidget
{
    Q_OBJECT

public:
    explicit UnlockNotice(QWidget* parent = nullptr);

Q_SIGNALS:
    void unlockRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    QLabel* m_lockSymbol = nullptr;
};
