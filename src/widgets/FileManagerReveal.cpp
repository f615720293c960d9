/*
 * Asks the file manager over the session bus to show the folder, without blocking. An error reply,
 * or none within 3000 ms, opens the folder's URL instead.
 */
#include "FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

void revealInFileManager(const QString& folder)
{
    const QUrl url = QUrl::fromLocalFile(folder);
    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
        u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    // ShowItems takes a list of URIs and a startup ID, which stays empty here.
    call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, url](QDBusPendingCallWatcher*) {
                         if (watcher->isError()) {
                             QDesktopServices::openUrl(url);
                         }
                         // The watcher has no parent, so it deletes itself after either outcome.
                         watcher->deleteLater();
                     });
}
