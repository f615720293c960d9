#pragma once

#include "KeyringState.h"

#include <QWidget>

class QLabel;
class QPushButton;

// Stands in for the text while the keyring cannot be read: it says why, and offers to unlock
// the keyring when that is what stands in the way.
class KeyringNotice : public QWidget
{
    Q_OBJECT

public:
    explicit KeyringNotice(QWidget* parent = nullptr);

    void showKeyringState(KeyringState state);

Q_SIGNALS:
    void unlockKeyringRequested();

private:
    QLabel* m_keyringText = nullptr;
    QPushButton* m_unlockKeyringButton = nullptr;
};
