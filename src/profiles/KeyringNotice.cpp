/*
 * Centres a message and an unlock button between two equal stretches. A click is only passed on as
 * unlockKeyringRequested(); the unlocking is left to whoever listens. Until showKeyringState() is
 * called the message is empty and the button is not hidden.
 */
#include "KeyringNotice.h"

#include "InterfaceStyle.h"
#include "KeyringStateText.h"
#include "PaletteTone.h"
#include "Spacing.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

KeyringNotice::KeyringNotice(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"keyringPanel"_s);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(Spacing::wide);
    column->addStretch(1);
    // Made without a parent: adding it to the column, which is this widget's layout, gives it one.
    m_keyringText =
        PaletteTone::label({}, InterfaceStyle::font(13, QFont::Medium), InterfaceStyle::primary);
    m_keyringText->setObjectName(u"keyringText"_s);
    m_keyringText->setWordWrap(true);
    m_keyringText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_keyringText);
    m_unlockKeyringButton = new QPushButton(tr("Unlock"));
    m_unlockKeyringButton->setObjectName(u"unlockKeyringButton"_s);
    connect(m_unlockKeyringButton, &QPushButton::clicked, this,
            &KeyringNotice::unlockKeyringRequested);
    column->addWidget(m_unlockKeyringButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// Sets message and button from the same state, so the two cannot disagree.
void KeyringNotice::showKeyringState(KeyringState state)
{
    m_keyringText->setText(keyringStateText(state));
    // Only a locked keyring has a prompt to open it; an unreachable one has nothing to unlock.
    m_unlockKeyringButton->setVisible(state == KeyringState::locked);
}
