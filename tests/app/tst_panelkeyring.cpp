// The panel's line about the keyring, against a real keyring daemon on a private bus of this
// test's own, locked and unlocked as a person at the desktop would.
#include "KeyringControl.h"
#include "MenuView.h"
#include "OpenWindow.h"
#include "ProfileSegment.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class PanelKeyringTest : public QObject
{
    Q_OBJECT

private:
    KeyringControl m_desk;

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QVERIFY(m_desk.standInForPrompter());
    }

    void lockedKeyringIsShownWithUnlock()
    {
        QTemporaryDir config;
        Store store({}, testStoreServices(config.path()));
        MenuView view(store, 360, 460);
        view.show();
        auto* line = view.findChild<QWidget*>(u"keyringLine"_s);
        QVERIFY(!line->isVisible());

        QVERIFY(m_desk.lock());
        QSignalSpy refreshed(&store, &Store::warningsChanged);
        store.refreshWarnings();
        QVERIFY(refreshed.wait(10000));
        QVERIFY(line->isVisible());
        QCOMPARE(view.findChild<QLabel*>(u"keyringText"_s)->text(),
                 u"The keyring is locked: profiles can't be read or stored."_s);
        auto* unlock = view.findChild<QAbstractButton*>(u"unlockButton"_s);
        QVERIFY(unlock->isVisible());

        // The desktop's prompt comes up once; the stand-in dismisses it and the line stays.
        unlock->click();
        QTRY_COMPARE(m_desk.promptsShown(), 1);
        QTest::qWait(400);
        QVERIFY(line->isVisible());

        QVERIFY(m_desk.unlock());
        refreshed.clear();
        store.refreshWarnings();
        QVERIFY(refreshed.wait(10000));
        QVERIFY(!line->isVisible());
    }

    // A switch the locked keyring refused says so, and offers to unlock it, rather than blaming
    // the folder.
    void switchRefusedByALockedKeyringSaysSo()
    {
        QTemporaryDir root;
        const QString folder = root.path() + u"/app"_s;
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.staging"_s, "A=2\n");
        Store store({}, testStoreServices(root.path() + u"/config"_s));
        store.addProject(folder);
        MenuView view(store, 360, 460);
        view.show();

        QVERIFY(m_desk.lock());
        view.findChild<ProfileSegment*>(u"segment:staging"_s)->click();
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = openWindow<QMessageBox>(u"keyringAlert"_s)));
        QCOMPARE(alert->text(), u"Couldn't switch app/.env to \u201Cstaging\u201D"_s);
        QCOMPARE(alert->informativeText(),
                 u"The keyring is locked: profiles can't be read or stored."_s);
        QVERIFY(alert->findChild<QAbstractButton*>(u"unlockButton"_s));
        alert->findChild<QAbstractButton*>(u"cancelButton"_s)->click();
        QTRY_VERIFY(!openWindow<QMessageBox>(u"keyringAlert"_s));
        QVERIFY(m_desk.unlock());
        QCOMPARE(readFile(folder + u"/.env"_s), QByteArray("A=1\n"));
        QCOMPARE(store.projects().first().active, std::optional(u"default"_s));
    }
};

QTEST_MAIN(PanelKeyringTest)
#include "tst_panelkeyring.moc"
