// A keyring daemon that is killed and started again with its items intact, against the real
// daemon of a private session of this test's own. A connection made before the restart serves
// after it; while the daemon is gone nothing is taken for missing and no daemon is started; the
// store follows both changes by itself, and takes nothing that happened meanwhile for an edit.
#include "EnvFile.h"
#include "KeyringControl.h"
#include "LibsecretSecretStore.h"
#include "ProfileStorage.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

QString service()
{
    return QString::fromUtf16(ProfileStorage::profileService);
}

QString newAccount()
{
    return ProfileStorage::profileAccount(QUuid::createUuid(), u"default"_s);
}

} // namespace

class KeyringRestartTest : public QObject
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

    // A case that failed half-way leaves a daemon for the next one.
    void cleanup()
    {
        if (!m_desk.isDaemonRunning()) {
            QVERIFY(m_desk.startDaemon());
        }
    }

    // The first call after the restart of each kind, on a connection made before it.
    void connectionMadeBeforeTheRestart_data()
    {
        QTest::addColumn<QString>("call");
        for (const char* call : {"state", "read", "readMany", "write", "remove"}) {
            QTest::addRow("%s", call) << QString::fromLatin1(call);
        }
    }

    void connectionMadeBeforeTheRestart()
    {
        QFETCH(QString, call);
        const QString account = newAccount();
        LibsecretSecretStore secrets;
        QVERIFY(secrets.write(service(), account, "A=1\n"));

        QVERIFY(m_desk.killDaemon());
        QVERIFY(m_desk.startDaemon());

        if (call == u"state") {
            QCOMPARE(secrets.state(), KeyringState::open);
        } else if (call == u"read") {
            const SecretRead read = secrets.read(service(), account);
            QCOMPARE(read.keyring, KeyringState::open);
            QCOMPARE(read.secret, std::optional(QByteArray("A=1\n")));
        } else if (call == u"readMany") {
            QCOMPARE(secrets.readMany(service(), {account}),
                     (QHash<QString, QByteArray>{{account, "A=1\n"}}));
        } else if (call == u"write") {
            QVERIFY(secrets.write(service(), account, "A=2\n"));
            QCOMPARE(LibsecretSecretStore().read(service(), account).secret,
                     std::optional(QByteArray("A=2\n")));
        } else if (call == u"remove") {
            QVERIFY(secrets.remove(service(), account));
            const SecretRead read = LibsecretSecretStore().read(service(), account);
            QCOMPARE(read.keyring, KeyringState::open);
            QVERIFY(!read.secret);
        }
    }

    // Without a daemon every call says the keyring can't be reached, none says "missing", and
    // none starts a daemon through the bus: the session starts its own.
    void nothingIsMissingWhileTheDaemonIsGone()
    {
        const QString account = newAccount();
        LibsecretSecretStore secrets;
        QVERIFY(secrets.write(service(), account, "A=1\n"));
        QVERIFY(m_desk.killDaemon());

        QCOMPARE(secrets.state(), KeyringState::unreachable);
        const SecretRead read = secrets.read(service(), account);
        QCOMPARE(read.keyring, KeyringState::unreachable);
        QVERIFY(!read.secret);
        QVERIFY(secrets.readMany(service(), {account}).isEmpty());
        QVERIFY(!secrets.write(service(), account, "A=2\n"));
        QVERIFY(!secrets.remove(service(), account));
        QVERIFY(!m_desk.isDaemonRunning());

        QVERIFY(m_desk.startDaemon());
        QCOMPARE(secrets.read(service(), account).secret, std::optional(QByteArray("A=1\n")));
    }

    // Nobody refreshes here: the store sees the daemon go and come back by itself. Meanwhile no
    // "edited" warning shows, and afterwards reading, saving and switching work as before,
    // without an unsaved-edits question.
    void storeFollowsTheDaemon()
    {
        QTemporaryDir root;
        const QString folder = root.path() + u"/app"_s;
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.staging"_s, "A=2\n");
        Store store({}, testStoreServices(root.path() + u"/config"_s));
        store.addProject(folder);
        const Project project = store.projects().first();
        QCOMPARE(store.keyringState(), KeyringState::open);
        QList<KeyringState> statesSeen;
        connect(&store, &Store::keyringStateChanged, this,
                [&] { statesSeen.append(store.keyringState()); });
        bool editedSeen = false;
        connect(&store, &Store::warningsChanged, this,
                [&] { editedSeen = editedSeen || store.warnings().value(project.id).edited; });

        QVERIFY(m_desk.killDaemon());
        QTRY_COMPARE(store.keyringState(), KeyringState::unreachable);
        QCOMPARE(store.readProfile(project.id, u"staging"_s).keyring, KeyringState::unreachable);
        QVERIFY(!store.saveProfile(QString(), u"staging"_s, project.id));

        QVERIFY(m_desk.startDaemon());
        QTRY_COMPARE(store.keyringState(), KeyringState::open);
        QCOMPARE(statesSeen, (QList{KeyringState::unreachable, KeyringState::open}));
        QVERIFY(!store.warnings().value(project.id).edited);
        QCOMPARE(store.readProfile(project.id, u"staging"_s).text, std::optional(u"A=2\n"_s));

        QCOMPARE(store.switchProfile(u"staging"_s, project.id, false), SwitchOutcome::switched);
        QCOMPARE(readFile(folder + u"/.env"_s), "A=2\n");
        QVERIFY(store.saveProfile(u"A=3\n"_s, u"staging"_s, store.projects().first().id));
        QCOMPARE(readFile(folder + u"/.env"_s), "A=3\n");
        LibsecretSecretStore outside;
        QCOMPARE(ProfileStorage::readProfile(outside, project, u"default"_s).text,
                 std::optional(u"A=1\n"_s));
        QCOMPARE(ProfileStorage::readProfile(outside, project, u"staging"_s).text,
                 std::optional(u"A=3\n"_s));
        QVERIFY(!editedSeen);
    }
};

QTEST_GUILESS_MAIN(KeyringRestartTest)
#include "tst_keyringrestart.moc"
