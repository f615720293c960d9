// A locked keyring, against a real keyring daemon on a private bus of this test's own: it is
// not "missing", nothing in the background asks to unlock it, and operations that would lose
// or orphan a text change nothing. The unlock prompt is answered by a stand-in that counts how
// often the daemon asked for it.
#include "EnvFile.h"
#include "KeyringControl.h"
#include "LibsecretSecretStore.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"
#include "XdgPreferenceStore.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QString service()
{
    return QString::fromUtf16(ProfileStorage::profileService);
}

} // namespace

class KeyringStateTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Store> m_store;
    KeyringControl m_desk;
    LibsecretSecretStore m_secrets; // the same keyring, seen from outside the store

    QString dir(const QString& relative) const { return m_root->path() + u'/' + relative; }

    void makeStore()
    {
        m_store.reset();
        StoreServices services = testStoreServices(dir(u"config"_s));
        XdgPreferenceStore preferences(dir(u"config"_s));
        m_store = std::make_unique<Store>(loadPersistedProjects(preferences).projects,
                                          std::move(services));
    }

    // A project whose .env was edited (default is active) and whose example file declares a
    // key that default lacks: both text warnings are up while the keyring is open.
    Project addEditedProject(const QString& name)
    {
        const QString folder = dir(name);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.staging"_s, "A=2\n");
        writeFile(folder + u"/.env.example"_s, "A=\nB=\n");
        m_store->addProject(folder);
        // The imported file is told of without the keyring; these warnings need it.
        QFile::remove(folder + u"/.env.staging"_s);
        writeFile(folder + u"/.env"_s, "A=1\nEDITED=1\n");
        return m_store->projects().last();
    }

    // Refreshes, and waits until the fresh warnings are announced.
    bool refreshed()
    {
        QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);
        m_store->refreshWarnings();
        return !warningsChanged.isEmpty() || warningsChanged.wait(10000);
    }

    QString stored(const Project& project, const QString& profile)
    {
        return ProfileStorage::readProfile(m_secrets, project, profile).text.value_or(u"<none>"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QVERIFY(m_desk.standInForPrompter());
    }

    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        makeStore();
    }

    void cleanup()
    {
        m_store.reset();
        QVERIFY(m_desk.unlock());
    }

    void secretStoreTellsLockedFromMissing()
    {
        const QString account = u"7D444840-9DC0-11D1-B245-5FFDCE74FAD2/default"_s;
        QVERIFY(m_secrets.write(service(), account, "A=1\n"));
        QCOMPARE(m_secrets.state(), KeyringState::open);
        QVERIFY(m_desk.lock());

        QCOMPARE(m_secrets.state(), KeyringState::locked);
        const SecretRead existing = m_secrets.read(service(), account);
        QCOMPARE(existing.keyring, KeyringState::locked);
        QVERIFY(!existing.secret);
        QCOMPARE(m_secrets.read(service(), u"no/such"_s).keyring, KeyringState::locked);
        QVERIFY(!m_secrets.write(service(), account, "A=2\n"));
        QVERIFY(!m_secrets.remove(service(), account));
        QCOMPARE(m_desk.promptsShown(), 0);

        QVERIFY(m_desk.unlock());
        QCOMPARE(m_secrets.state(), KeyringState::open);
        QCOMPARE(m_secrets.read(service(), account).secret, std::optional(QByteArray("A=1\n")));
        const SecretRead missing = m_secrets.read(service(), u"no/such"_s);
        QCOMPARE(missing.keyring, KeyringState::open);
        QVERIFY(!missing.secret);
        QVERIFY(m_secrets.remove(service(), u"no/such"_s)); // nothing to delete is no failure
    }

    // Construction, refreshes and the watcher's refreshes run while nobody is looking: they
    // never bring up the prompt, and they show no "edited" or "missing" they cannot know.
    void backgroundWorkNeverPrompts()
    {
        const Project first = addEditedProject(u"one"_s);
        addEditedProject(u"two"_s);
        addEditedProject(u"three"_s);
        QVERIFY(refreshed());
        QVERIFY(m_store->warnings().value(first.id).edited);
        QCOMPARE(m_store->warnings().value(first.id).missing, QStringList{u"B"_s});
        QSignalSpy keyringChanged(m_store.get(), &Store::keyringStateChanged);

        QVERIFY(m_desk.lock());
        QVERIFY(refreshed());
        QCOMPARE(m_store->keyringState(), KeyringState::locked);
        QCOMPARE(keyringChanged.size(), 1);
        QVERIFY(!m_store->hasWarnings());
        QVERIFY(!m_store->envFileEdited(first));

        makeStore(); // construction with a locked keyring
        QCOMPARE(m_store->keyringState(), KeyringState::locked);
        QVERIFY(!m_store->hasWarnings());
        writeFile(first.path + u"/.env"_s, "A=1\nEDITED=2\n");
        QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);
        QVERIFY(warningsChanged.wait(3000)); // the watcher's refresh
        QVERIFY(!m_store->hasWarnings());
        QCOMPARE(m_desk.promptsShown(), 0);

        QVERIFY(m_desk.unlock());
        QSignalSpy reopened(m_store.get(), &Store::keyringStateChanged);
        QVERIFY(refreshed());
        QCOMPARE(reopened.size(), 1);
        QCOMPARE(m_store->keyringState(), KeyringState::open);
        QVERIFY(m_store->warnings().value(first.id).edited);
    }

    // A refresh in the background meets the locked keyring on its worker: it still ends, shows
    // what git and the files tell, leaves out what needs a profile's text, and asks nothing.
    void refreshWhileLockedShowsWhatItCanKnow()
    {
        const Project project = addEditedProject(u"app"_s);
        QVERIFY(QProcess::execute(u"git"_s, {u"init"_s, u"-q"_s, project.path}) == 0);
        QVERIFY(refreshed());
        QVERIFY(m_store->warnings().value(project.id).edited);
        QVERIFY(m_desk.lock());
        QSignalSpy keyringChanged(m_store.get(), &Store::keyringStateChanged);

        QVERIFY(refreshed());
        QCOMPARE(m_store->keyringState(), KeyringState::locked);
        QCOMPARE(keyringChanged.size(), 1);
        const Warnings locked = m_store->warnings().value(project.id);
        QVERIFY(locked.notIgnored);
        QVERIFY(!locked.edited);
        QCOMPARE(locked.missing, QStringList{});
        QCOMPARE(m_desk.promptsShown(), 0);

        // Refreshes asked for one after the other while locked end alike.
        m_store->refreshWarnings();
        m_store->refreshWarnings();
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->isRefreshingWarnings(), 10000);
        QCOMPARE(m_store->warnings().value(project.id), locked);
        QCOMPARE(m_desk.promptsShown(), 0);
    }

    // Operations the user asked for fail while the keyring is locked, and leave everything as
    // it was: no text is orphaned in the keyring and none is lost.
    void operationsChangeNothingWhileLocked()
    {
        const Project project = addEditedProject(u"app"_s);
        const QList<Project> before = m_store->projects();
        const int revision = m_store->revision();
        QVERIFY(m_desk.lock());
        QSignalSpy projectsChanged(m_store.get(), &Store::projectsChanged);

        QVERIFY(!m_store->saveProfile(u"A=3\n"_s, u"staging"_s, project.id));
        QCOMPARE(m_store->revision(), revision);
        QCOMPARE(m_store->keyringState(), KeyringState::locked);
        QVERIFY(!m_store->renameProfile(u"staging"_s, u"qa"_s, project.id));
        QVERIFY(!m_store->deleteProfile(u"staging"_s, project.id));
        QVERIFY(!QCoro::waitFor(m_store->removeProject(project.id)));
        QCOMPARE(m_store->switchProfile(u"staging"_s, project.id, true), SwitchOutcome::failed);
        const ProfileRead read = m_store->readProfile(project.id, u"staging"_s);
        QCOMPARE(read.keyring, KeyringState::locked);
        QVERIFY(!read.text);
        QCOMPARE(m_store->projects(), before);
        QCOMPARE(projectsChanged.size(), 0);
        QCOMPARE(m_desk.promptsShown(), 0);

        QVERIFY(m_desk.unlock());
        QCOMPARE(stored(project, u"staging"_s), u"A=2\n"_s);
        QCOMPARE(stored(project, u"qa"_s), u"<none>"_s);
    }

    // Adding a folder while the keyring is locked imports what it can store: nothing.
    void importSkipsWhatCannotBeStored()
    {
        const QString folder = dir(u"locked-import"_s);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        QVERIFY(m_desk.lock());
        m_store->addProject(folder);
        QCOMPARE(m_store->projects().size(), 1);
        QCOMPARE(m_store->projects().first().profiles, QStringList{});
        QVERIFY(!m_store->projects().first().active.has_value());
        QCOMPARE(m_desk.promptsShown(), 0);
    }

    // Only an unlock the user asked for brings up the prompt, once, and the event loop keeps
    // turning while it is up.
    void unlockAsksOnceWithoutBlocking()
    {
        addEditedProject(u"app"_s);
        QVERIFY(m_desk.lock());
        QVERIFY(refreshed());
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(1);

        const bool unlocked = QCoro::waitFor(m_store->unlockKeyring());

        QVERIFY(!unlocked); // the stand-in dismissed the prompt
        QCOMPARE(m_desk.promptsShown(), 1);
        QVERIFY(ticks > 0);
        QCOMPARE(m_store->keyringState(), KeyringState::locked);
    }
};

QTEST_GUILESS_MAIN(KeyringStateTest)
#include "tst_keyringstate.moc"
