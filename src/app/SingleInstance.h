#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

// Decides whether this process is the user's one instance, so that one application shows and
// changes the project list (terminal commands take turns with it). The instance holds a lock for
// its whole run and answers on the session bus, so that a later start can hand over to it instead
// of only giving up.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quorvel.app")

public:
    explicit SingleInstance(const QString& lockPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock (one left by a killed instance too); then this process is the instance.
    bool becomeInstance();
    // Asks the running instance to show its panel; false when no instance answered.
    static bool handOver();

public Q_SLOTS:
    // The bus's name for the hand-over; a later start calls it.
    Q_SCRIPTABLE void ShowPanel();

Q_SIGNALS:
    void showPanelRequested();

private:
    void offerHandOver();

    QLockFile m_lock;
};
