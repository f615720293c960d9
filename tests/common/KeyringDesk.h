#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

// What the person at the desktop does to the keyring of the private test session: lock it,
// unlock it by typing the password, or see the unlock prompt come up and dismiss it. The
// prompt is the one fake here: it stands in for the desktop's prompter on the bus, counts how
// often the keyring daemon asks it to prompt, and dismisses every prompt.
class KeyringDesk
{
public:
    KeyringDesk();
    ~KeyringDesk();
    KeyringDesk(const KeyringDesk&) = delete;
    KeyringDesk& operator=(const KeyringDesk&) = delete;

    // Takes the prompter's name on the session bus; false when it cannot.
    bool standInForPrompter();
    int promptsShown() const { return m_promptsShown; }

    bool lock();
    // The password of the throwaway keyring that scripts/with-test-keyring.sh creates.
    bool unlock(const QByteArray& password = QByteArrayLiteral("throwaway-keyring-password"));

private:
    class Prompter;
    std::unique_ptr<Prompter> m_prompter;
    std::atomic<int> m_promptsShown = 0;
};
