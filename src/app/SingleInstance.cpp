#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusMessage>

using namespace Qt::StringLiterals;

namespace {

const QString serviceName = u"com.quorvel.app"_s;
const QString objectPath = u"/"_s;
// An instance that hangs must not hang the start that asks it too.
constexpr int handOverTimeoutMs = 5000;

} // namespace

SingleInstance::SingleInstance(const QString& lockPath, QObject* parent)
    : QObject(parent), m_lock(lockPath)
{
    // The lock of a killed instance is taken over at once: its process id is gone.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::becomeInstance()
{
    if (!m_lock.tryLock()) {
        return false;
    }
    offerHandOver();
    return true;
}

bool SingleInstance::handOver()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    const QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, u"ShowPanel"_s);
    return bus.call(call, QDBus::Block, handOverTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::ShowPanel()
{
    Q_EMIT showPanelRequested();
}

void SingleInstance::offerHandOver()
{
    // Without a bus, or with the name taken on it, the lock still decides; a later start then
    // only says that Quorvel runs.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) {
        return;
    }
    if (!bus.registerService(serviceName)) {
        bus.unregisterObject(objectPath);
    }
}
