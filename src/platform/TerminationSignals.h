#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the main thread, so that the process ends
// through its event loop: whatever the main thread is doing (a switch writing .env) finishes
// first. The handler only writes one byte to a socket pair; the notifier on the other end does
// the rest. One instance at a time; destroying it gives the signals their default action back.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the socket pair or a handler could not be set up, or another instance has
    // them; then nothing is changed. A signal that the process was started ignoring (nohup)
    // stays ignored.
    bool install();

Q_SIGNALS:
    void terminationRequested();

private:
    void drain();
    void uninstall();

    int m_readEnd = -1;
    int m_writeEnd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
