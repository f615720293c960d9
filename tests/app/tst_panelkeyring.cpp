// The panel's line about the keyring, against a real keyring daemon on a private bus of this
// test's own, locked and unlocked as a person at the desktop would.
#include "KeyringDesk.h"
#include "MenuView.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestStoreServices.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class PanelKeyringTest : public QObject
{
    Q_OBJECT

private:
    KeyringDesk m_desk;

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
        store.refreshWarnings();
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
        store.refreshWarnings();
        QVERIFY(!line->isVisible());
    }
};

QTEST_MAIN(PanelKeyringTest)
#include "tst_panelkeyring.moc"
