#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

// What the person at the desktop does to the keyring of the private test session: lock it,
// unlock it by typing the password, see the unlock prompt come up and dismiss it, or see the
// keyring daemon crash and start it again. The
// prompt is the one fake here: it stands in for the desktop's prompter on the bus, counts how
// often the keyring daemon asks it to prompt, and dismisses every prompt.
class KeyringControl
{
public:
    KeyringControl();
    ~KeyringControl();
    KeyringControl(const KeyringControl&) = delete;
    KeyringControl& operator=(const KeyringControl&) = delete;

    // Takes the prompter's name on the session bus; false when it cannot.
    bool standInForPrompter();
    int promptsShown() const { return m_promptsShown; }

    bool lock();
    // The password of the throwaway keyring that scripts/with-test-keyring.sh creates.
    bool unlock(const QByteArray& password = QByteArrayLiteral("throwaway-keyring-password"));

    // Kills the session's keyring daemon, found by the bus as the owner of the service's name,
    // never by its program name; returns once the name has no owner. Its keyring files stay.
    bool killDaemon();
    // Starts a daemon again with the killed one's home and the password, as the session does,
    // and returns once it owns the service's name.
    bool startDaemon(const QByteArray& password = QByteArrayLiteral("throwaway-keyring-password"));
    // Some daemon owns the service's name.
    bool isDaemonRunning() const;

private:
    class Prompter;
    std::unique_ptr<Prompter> m_prompter;
    std::atomic<int> m_promptsShown = 0;
    QStringList m_daemonEnvironment;
};
