// Revealing a project folder: the desktop's file manager is asked over the session bus; where
// none answers, the folder is opened instead. A stand-in file manager on the test's private bus
// records what it was asked to show.
#include "FileManagerReveal.h"
#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QObject>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

// Two tests call revealInFileManager with the same path and differ only in whether the file
// manager's name is owned on the session bus. Without an owner, the path must reach a "file" URL
// handler as a local URL; with one, it must arrive in ShowItems and leave that handler untouched.
// Both recorders live in the test process, so results are polled while the event loop runs.
class FileManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public Q_SLOTS:
    // Q_SCRIPTABLE is what lets ExportScriptableSlots put this slot on the bus.
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class RevealTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QUORVEL_REQUIRE_PRIVATE_KEYRING(); }

    void withoutFileManagerTheFolderOpens()
    {
        OpenedUrls urls;
        // Qt invokes the slot by this string, so renaming open() compiles but breaks the test.
        QDesktopServices::setUrlHandler(u"file"_s, &urls, "open");
        revealInFileManager(u"/work/my app"_s);
        QTRY_COMPARE(urls.opened, QList<QUrl>{QUrl::fromLocalFile(u"/work/my app"_s)});
        QDesktopServices::unsetUrlHandler(u"file"_s);
    }

    void fileManagerShowsTheFolder()
    {
        FileManagerStandIn fileManager;
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject(u"/org/freedesktop/FileManager1"_s, &fileManager,
                                   QDBusConnection::ExportScriptableSlots));
        // The name is claimed after the object is registered, so whoever sees the name finds the
        // object.
        QVERIFY(bus.registerService(u"org.freedesktop.FileManager1"_s));
        OpenedUrls urls;
        QDesktopServices::setUrlHandler(u"file"_s, &urls, "open");

        revealInFileManager(u"/work/my app"_s);

        // The space in the path must arrive percent-encoded, as %20.
        QTRY_COMPARE(fileManager.shown, QStringList{u"file:///work/my%20app"_s});
        // An absence cannot be polled for, so a late fallback gets 100 ms to show up.
        QTest::qWait(100);
        QVERIFY(urls.opened.isEmpty());
        QDesktopServices::unsetUrlHandler(u"file"_s);
        bus.unregisterService(u"org.freedesktop.FileManager1"_s);
    }
};

QTEST_MAIN(RevealTest)
#include "tst_reveal.moc"
