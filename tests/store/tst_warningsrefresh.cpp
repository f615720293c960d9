// A refresh of the warnings computes them away from the main thread, against real git, files
// and the keyring of a private session. What it announces must describe the store as it is when
// it is announced, however the projects changed while it ran; refreshes asked for meanwhile are
// done once more, not once each; and a store that goes while one runs leaves nothing behind.
// Where a test must see how often git ran, or hold it up, git is a script that notes each call
// and then runs the real one.
#include "EnvFile.h"
#include "LibsecretSecretStore.h"
#include "ProfileStorage.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

enum class Change
{
    addProject,
    removeProject,
    switchProfile,
};

} // namespace

Q_DECLARE_METATYPE(Change)

class WarningsRefreshTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Store> m_store;

    QString dir(const QString& relative) const { return m_root->path() + u'/' + relative; }

    // A git repository whose .env is not ignored, with the profiles default (active, lacking
    // the example's B) and staging (lacking nothing).
    QString makeProjectFolder(const QString& name)
    {
        const QString folder = dir(name);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.staging"_s, "A=2\nB=2\n");
        writeFile(folder + u"/.env.example"_s, "A=\nB=\n");
        if (QProcess::execute(u"git"_s, {u"init"_s, u"-q"_s, folder}) != 0) {
            return {};
        }
        return folder;
    }

    // A git that notes each start and end in the log, waits `delay` seconds after starting,
    // and answers as the real one.
    QString makeNotingGit(const QString& delay = u"0"_s)
    {
        const QString path = dir(u"noting-git"_s);
        const QString script = uR"(#!/bin/sh
echo "start $*" >> '%1'
sleep %2
/usr/bin/git "$@"
status=$?
echo end >> '%1'
exit $status
)"_s.arg(gitLog(), delay);
        writeFile(path, script.toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // A noting git that fails every check-ignore asked about more than one path, as git may
    // fail a repository as a whole for one of its folders.
    QString makeGitRefusingBatches()
    {
        const QString path = dir(u"refusing-git"_s);
        const QString script = uR"sh(#!/bin/sh
echo "start $*" >> '%1'
case " $* " in
*" check-ignore "*)
  paths=$(tr '\0' '\n')
  if [ "$(printf '%s\n' "$paths" | wc -l)" -gt 1 ]; then
    echo end >> '%1'
    exit 128
  fi
  printf '%s\n' "$paths" | tr '\n' '\0' | /usr/bin/git "$@" ;;
*) /usr/bin/git "$@" ;;
esac
status=$?
echo end >> '%1'
exit $status
)sh"_s.arg(gitLog());
        writeFile(path, script.toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QString gitLog() const { return dir(u"git.log"_s); }

    QStringList gitCalls() const
    {
        return QString::fromUtf8(readFile(gitLog())).split(u'\n', Qt::SkipEmptyParts);
    }

    qsizetype gitCallsOf(const QString& command) const
    {
        const QStringList calls = gitCalls();
        return std::count_if(calls.cbegin(), calls.cend(), [&](const QString& call) {
            return call.startsWith(u"start "_s) && call.contains(command);
        });
    }

    qsizetype gitCallsEnded() const { return gitCalls().count(u"end"_s); }

    void makeStore(const QString& gitProgram = u"/usr/bin/git"_s)
    {
        m_store.reset();
        StoreServices services = testStoreServices(dir(u"config"_s));
        services.gitProgram = gitProgram;
        m_store = std::make_unique<Store>(QList<Project>{}, std::move(services));
    }

    // Every project folder under `repository`, each with a .env; those named in `ignoring`
    // list it in their .gitignore.
    void addProjectsIn(const QString& repository, const QStringList& folders,
                       const QStringList& ignoring = {})
    {
        QVERIFY(QDir().mkpath(dir(repository)));
        QCOMPARE(QProcess::execute(u"git"_s, {u"init"_s, u"-q"_s, dir(repository)}), 0);
        for (const QString& folder : folders) {
            const QString path = dir(repository + u'/' + folder);
            QVERIFY(QDir().mkpath(path));
            writeFile(path + u"/.env"_s, "A=1\n");
            if (ignoring.contains(folder)) {
                writeFile(path + u"/.gitignore"_s, ".env\n");
            }
            QVERIFY(m_store->addProject(path));
        }
    }

    bool notIgnored(const QString& folder) const
    {
        for (const Project& project : m_store->projects()) {
            if (project.path.endsWith(u'/' + folder)) {
                return m_store->warnings().value(project.id).notIgnored;
            }
        }
        return false;
    }

    // Every project has its entry and no other has one.
    bool warningsMatchProjects() const
    {
        QSet<QUuid> projects;
        for (const Project& project : m_store->projects()) {
            projects.insert(project.id);
        }
        const QList<QUuid> keys = m_store->warnings().keys();
        return projects == QSet<QUuid>(keys.cbegin(), keys.cend());
    }

    void makeChange(Change change)
    {
        const QUuid first = m_store->projects().first().id;
        switch (change) {
        case Change::addProject:
            m_store->addProject(makeProjectFolder(u"added"_s));
            break;
        case Change::removeProject:
            QVERIFY(QCoro::waitFor(m_store->removeProject(first)));
            break;
        case Change::switchProfile:
            QCOMPARE(m_store->switchProfile(u"staging"_s, first, false), SwitchOutcome::switched);
            break;
        }
    }

private Q_SLOTS:
    void initTestCase() { QUORVEL_REQUIRE_PRIVATE_KEYRING(); }

    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
    }

    void cleanup()
    {
        m_store.reset();
        m_root.reset();
    }

    // Until the fresh warnings are in, the last known ones stay: asking for a refresh returns
    // before anything was computed.
    void lastKnownWarningsShowUntilFreshOnesArrive()
    {
        makeStore();
        const QString folder = makeProjectFolder(u"app"_s);
        m_store->addProject(folder);
        const QUuid id = m_store->projects().first().id;
        QVERIFY(!m_store->warnings().value(id).edited);
        writeFile(EnvFile::envPath(folder), "A=1\nEDITED=1\n");
        QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);

        m_store->refreshWarnings();
        QVERIFY(m_store->isRefreshingWarnings());
        QCOMPARE(warningsChanged.size(), 0);
        QVERIFY(!m_store->warnings().value(id).edited);
        QCOMPARE(m_store->warnings().value(id).missing, QStringList{u"B"_s});

        QVERIFY(warningsChanged.wait(10000));
        QVERIFY(m_store->warnings().value(id).edited);
        QCOMPARE(m_store->warnings().value(id).missing, QStringList{u"B"_s});
        QVERIFY(m_store->warnings().value(id).notIgnored);
    }

    void resultsOfAnEarlierStoreAreNotAnnounced_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addRow("project added") << Change::addProject;
        QTest::addRow("project removed") << Change::removeProject;
        QTest::addRow("profile switched") << Change::switchProfile;
    }

    // The change is made before the event loop turns again, so the refresh's result arrives
    // after it whatever the machine's speed.
    void resultsOfAnEarlierStoreAreNotAnnounced()
    {
        QFETCH(Change, change);
        makeStore();
        m_store->addProject(makeProjectFolder(u"first"_s));
        m_store->addProject(makeProjectFolder(u"second"_s));
        QStringList inconsistencies;
        connect(m_store.get(), &Store::warningsChanged, this, [&] {
            if (!warningsMatchProjects()) {
                inconsistencies.append(u"entries of other projects"_s);
            }
            // The first project's active profile lacks B only before the switch.
            const Project first = m_store->projects().first();
            const bool lacksB = m_store->warnings().value(first.id).missing.contains(u"B"_s);
            if (lacksB != (first.active == u"default"_s)) {
                inconsistencies.append(u"missing keys of another profile"_s);
            }
        });
        QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);

        m_store->refreshWarnings();
        makeChange(change);
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->isRefreshingWarnings(), 10000);

        QCOMPARE(inconsistencies, QStringList{});
        QVERIFY(!warningsChanged.isEmpty());
        QVERIFY(warningsMatchProjects());
        for (const Project& project : m_store->projects()) {
            QVERIFY(m_store->warnings().value(project.id).notIgnored);
        }
    }

    // However many refreshes are asked for while one runs, one more run follows it.
    void refreshesAskedForMeanwhileRunOnce()
    {
        makeStore(makeNotingGit());
        const QString folder = makeProjectFolder(u"app"_s);
        m_store->addProject(folder);
        QVERIFY(QFile::remove(gitLog()));
        QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);

        m_store->refreshWarnings();
        // A new stored text makes .env an edit; unlike a file, nothing watches it.
        LibsecretSecretStore secrets;
        const Project project = m_store->projects().first();
        QVERIFY(ProfileStorage::keychainWrite(
            secrets, u"A=9\n"_s, ProfileStorage::profileAccount(project.id, u"default"_s)));
        m_store->refreshWarnings();
        m_store->refreshWarnings();
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->isRefreshingWarnings(), 10000);

        QCOMPARE(gitCallsOf(u"check-ignore"_s), 2);
        QCOMPARE(warningsChanged.size(), 2);
        // The last run saw what changed after the first had started.
        QVERIFY(m_store->warnings().value(project.id).edited);
    }

    // git runs once per repository for all its projects, not once per project.
    void gitIsAskedOncePerRepository()
    {
        makeStore(makeNotingGit());
        addProjectsIn(u"mono"_s, {u"api"_s, u"web"_s, u"docs"_s}, {u"api"_s});
        addProjectsIn(u"own"_s, {u"app"_s});
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->isRefreshingWarnings(), 10000);
        QVERIFY(QFile::remove(gitLog()));

        m_store->refreshWarnings();
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->isRefreshingWarnings(), 10000);

        QCOMPARE(gitCallsOf(u"check-ignore"_s), 2);
        QCOMPARE(gitCallsOf(u"ls-files"_s), 2);
        QVERIFY(!notIgnored(u"mono/api"_s));
        QVERIFY(notIgnored(u"mono/web"_s));
        QVERIFY(notIgnored(u"mono/docs"_s));
        QVERIFY(notIgnored(u"own/app"_s));
    }

    // When git fails a repository as a whole, each of its projects is asked alone, and what git
    // answers for them is what shows.
    void aRepositoryGitFailsIsAskedProjectByProject()
    {
        makeStore(makeGitRefusingBatches());
        addProjectsIn(u"mono"_s, {u"api"_s, u"web"_s}, {u"api"_s});
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->isRefreshingWarnings(), 10000);
        QVERIFY(QFile::remove(gitLog()));

        m_store->refreshWarnings();
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->isRefreshingWarnings(), 10000);

        QCOMPARE(gitCallsOf(u"check-ignore"_s), 3);
        QVERIFY(!notIgnored(u"mono/api"_s));
        QVERIFY(notIgnored(u"mono/web"_s));
    }

    // The store may go while git still runs for it: it waits for that work rather than leave
    // it running against services that are gone. Built with the address sanitizer, a result
    // delivered to the store that is gone fails here.
    void storeDestroyedWhileRefreshing()
    {
        makeStore(makeNotingGit(u"1"_s));
        const QString folder = makeProjectFolder(u"app"_s);
        m_store->addProject(folder);
        QVERIFY(QFile::remove(gitLog()));

        m_store->refreshWarnings();
        QTRY_VERIFY_WITH_TIMEOUT(gitCallsOf(u"check-ignore"_s) == 1, 10000);
        QCOMPARE(gitCallsEnded(), 0);
        m_store.reset();
        QCOMPARE(gitCallsEnded(), gitCallsOf(u"-C"_s));
        QTest::qWait(300); // room for a stray delivery

        // The keyring and the folders serve a new store as before.
        makeStore();
        m_store->addProject(folder);
        QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);
        m_store->refreshWarnings();
        QVERIFY(warningsChanged.wait(10000));
        QCOMPARE(m_store->warnings().value(m_store->projects().first().id).missing,
                 QStringList{u"B"_s});
    }
};

QTEST_GUILESS_MAIN(WarningsRefreshTest)
#include "tst_warningsrefresh.moc"
