// Stores in different processes, or two in one, sharing one project list on disk: the real
// preference files, inotify, the keyring of a private session and the real command line.
#include "LibsecretSecretStore.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TestStoreServices.h"
#include "XdgPreferenceStore.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Each action here is one a terminal command or a view may make while the other store, not
// having read it yet, makes its own.
bool act(Store& store, const QString& action, const QUuid& app, const QString& otherFolder)
{
    if (action == u"add project") {
        return (store.addProject(otherFolder), true);
    }
    if (action == u"switch to staging") {
        return store.switchProfile(u"staging"_s, app, true) == SwitchOutcome::switched;
    }
    if (action == u"rename qa to review") {
        return store.renameProfile(u"qa"_s, u"review"_s, app);
    }
    if (action == u"remove project") {
        return QCoro::waitFor(store.removeProject(app));
    }
    if (action == u"delete staging") {
        return store.deleteProfile(u"staging"_s, app);
    }
    if (action == u"save profile new") {
        return store.saveProfile(u"NEW=1\n"_s, u"new"_s, app);
    }
    if (action == u"protect qa") {
        return (store.setProtected(true, u"qa"_s, app), true);
    }
    if (action == u"protect staging") {
        return (store.setProtected(true, u"staging"_s, app), true);
    }
    return false;
}

QStringList sorted(const QSet<QString>& names)
{
    QStringList list(names.cbegin(), names.cend());
    list.sort();
    return list;
}

// A store of the application: it follows the list on disk.
struct WatchingStore
{
    std::unique_ptr<Store> store;
    FileWatcher* listWatcher = nullptr;
};

} // namespace

class SharedProjectListTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QUuid m_app;

    QString dir(const QString& relative) const { return m_root->path() + u'/' + relative; }
    QString config() const { return dir(u"config"_s); }

    WatchingStore makeStore() const
    {
        XdgPreferenceStore preferences(config());
        StoreServices services = testStoreServices(config());
        services.listWatcher =
            preferences.valueWatcher(QString::fromUtf16(ProjectList::applicationId),
                                     QString::fromUtf16(ProjectList::preferenceKey));
        FileWatcher* listWatcher = services.listWatcher.get();
        return {std::make_unique<Store>(std::move(services), loadPersistedProjects(preferences)),
                listWatcher};
    }

    PersistedProjects storedList() const
    {
        const XdgPreferenceStore preferences(config());
        return loadOwnProjects(preferences).value_or(PersistedProjects{});
    }

    QString makeFolder(const QString& relative, const QMap<QString, QByteArray>& files = {})
    {
        const QString folder = dir(relative);
        QDir().mkpath(folder);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            writeFile(folder + u'/' + it.key(), it.value());
        }
        return folder;
    }

private Q_SLOTS:
    void initTestCase() { QUORVEL_REQUIRE_PRIVATE_KEYRING(); }

    // Every test starts from a stored list of one project, "app", with the profiles default
    // (active), qa and staging.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        const QString app = makeFolder(
            u"app"_s,
            {{u".env"_s, "A=1\n"}, {u".env.qa"_s, "A=3\n"}, {u".env.staging"_s, "A=2\n"}});
        WatchingStore setup = makeStore();
        setup.store->addProject(app);
        QCOMPARE(setup.store->projects().size(), 1);
        m_app = setup.store->projects().first().id;
        QCOMPARE(setup.store->projects().first().profiles,
                 (QStringList{u"default"_s, u"qa"_s, u"staging"_s}));
    }

    // The keyring is shared by the whole run: what a test stored goes with it.
    void cleanup()
    {
        LibsecretSecretStore secrets;
        for (const Project& project : storedList().projects) {
            for (const QString& profile : project.profiles) {
                ProfileStorage::deleteProfileText(secrets, project.id, profile);
            }
        }
        m_root.reset();
    }

    void bothChangesSurvive_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("projectCount");
        QTest::addColumn<QStringList>("profiles"); // of "app"; empty when it is gone
        QTest::addColumn<QString>("active");
        QTest::addColumn<QStringList>("protectedNames");
        const QStringList all{u"default"_s, u"qa"_s, u"staging"_s};

        QTest::addRow("a project added while a switch is made")
            << u"add project"_s << u"switch to staging"_s << 2 << all << u"staging"_s
            << QStringList{};
        QTest::addRow("a switch made while a project is added")
            << u"switch to staging"_s << u"add project"_s << 2 << all << u"staging"_s
            << QStringList{};
        QTest::addRow("a profile renamed while the same project switches")
            << u"rename qa to review"_s << u"switch to staging"_s << 1
            << QStringList{u"default"_s, u"review"_s, u"staging"_s} << u"staging"_s
            << QStringList{};
        QTest::addRow("a project switched, then removed by a store that had not seen it")
            << u"switch to staging"_s << u"remove project"_s << 0 << QStringList{} << QString()
            << QStringList{};
        QTest::addRow("the profile switched to is deleted by the other")
            << u"switch to staging"_s << u"delete staging"_s << 1
            << QStringList{u"default"_s, u"qa"_s} << QString() << QStringList{};
        QTest::addRow("a profile added while another is renamed")
            << u"save profile new"_s << u"rename qa to review"_s << 1
            << QStringList{u"default"_s, u"review"_s, u"staging"_s, u"new"_s} << u"default"_s
            << QStringList{};
        QTest::addRow("a profile added while another is protected")
            << u"save profile new"_s << u"protect staging"_s << 1
            << QStringList{u"default"_s, u"qa"_s, u"staging"_s, u"new"_s} << u"default"_s
            << QStringList{u"staging"_s};
        QTest::addRow("two profiles protected, one by each")
            << u"protect qa"_s << u"protect staging"_s << 1 << all << u"default"_s
            << QStringList{u"qa"_s, u"staging"_s};
    }

    // The second store acts on the list as it read it, before the first one's write reaches
    // it; the list keeps both changes and both stores end up showing it.
    void bothChangesSurvive()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, projectCount);
        QFETCH(QStringList, profiles);
        QFETCH(QString, active);
        QFETCH(QStringList, protectedNames);
        const QString other = makeFolder(u"other"_s, {{u".env"_s, "B=1\n"}});
        WatchingStore a = makeStore();
        WatchingStore b = makeStore();
        QSignalSpy aChanged(a.store.get(), &Store::projectsChanged);
        QSignalSpy bChanged(b.store.get(), &Store::projectsChanged);
        QSignalSpy bListChanged(b.listWatcher, &FileWatcher::changed);

        QVERIFY(act(*a.store, first, m_app, other));
        QVERIFY(act(*b.store, second, m_app, other));

        const PersistedProjects stored = storedList();
        QVERIFY(!stored.damage);
        QCOMPARE(stored.projects.size(), projectCount);
        const auto app = std::find_if(stored.projects.cbegin(), stored.projects.cend(),
                                      [&](const Project& project) { return project.id == m_app; });
        QCOMPARE(app != stored.projects.cend(), !profiles.isEmpty());
        if (app != stored.projects.cend()) {
            QCOMPARE(app->profiles, profiles);
            QCOMPARE(app->active.value_or(QString()), active);
            QCOMPARE(sorted(app->effectiveProtected()), protectedNames);
        }
        const QByteArray expected = ProjectList::encode(stored.projects);
        QTRY_COMPARE(ProjectList::encode(a.store->projects()), expected);
        QCOMPARE(ProjectList::encode(b.store->projects()), expected);
        // The first store announced its own change, then the other's once it took it in.
        QCOMPARE(aChanged.size(), 2);
        // What the second store's watcher reported is that store's own write (and the first's,
        // already merged): nothing to announce.
        QTRY_VERIFY(!bListChanged.isEmpty());
        QCOMPARE(bChanged.size(), 1);
    }

    // A store that has not yet seen a rename protects the old name: the stored list, read
    // under the turn, no longer has it, so nothing is written and the rename stays whole.
    void protectingANameRenamedMeanwhile()
    {
        WatchingStore a = makeStore();
        WatchingStore b = makeStore();
        QVERIFY(a.store->renameProfile(u"qa"_s, u"review"_s, m_app));
        const QByteArray renamed = ProjectList::encode(storedList().projects);
        QVERIFY(!b.store->setProtected(true, u"qa"_s, m_app));
        QCOMPARE(ProjectList::encode(storedList().projects), renamed);
        QCOMPARE(ProjectList::encode(b.store->projects()), renamed);
        QCOMPARE(sorted(b.store->project(m_app)->effectiveProtected()), QStringList());
    }

    // A new profile named while another store had not yet seen a twin of the name listed: the
    // name is checked again under the turn, and neither text nor name is stored.
    void newNameTwinnedMeanwhile()
    {
        WatchingStore a = makeStore();
        WatchingStore b = makeStore();
        QVERIFY(b.store->isValidProfileName(u"cafe\u0301"_s, m_app));
        QVERIFY(a.store->saveProfile(u"A=4\n"_s, u"caf\u00e9"_s, m_app));
        QVERIFY(!b.store->saveProfile(u"A=5\n"_s, u"cafe\u0301"_s, m_app));
        QCOMPARE(b.store->lastRefusal(), std::optional(StoreRefusal::nameTaken));
        QCOMPARE(storedList().projects.first().profiles,
                 (QStringList{u"default"_s, u"qa"_s, u"staging"_s, u"caf\u00e9"_s}));
        LibsecretSecretStore secrets;
        QCOMPARE(
            ProfileStorage::readProfile(secrets, storedList().projects.first(), u"cafe\u0301"_s)
                .bytes,
            std::nullopt);
    }

    void damagedListWrittenMeanwhile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addRow("cut off in a new entry") << u"cut off"_s;
        QTest::addRow("garbage") << u"garbage"_s;
    }

    // Something else (an editor, a full disk) leaves a list that cannot be read whole while the
    // application runs: taking it in loses no project, and the next save keeps a copy of it
    // and writes nothing, since what could not be read would be gone from the list. The switch
    // that wanted the save is undone: .env stays what the list says it is.
    void damagedListWrittenMeanwhile()
    {
        QFETCH(QString, damage);
        WatchingStore application = makeStore();
        QSignalSpy listChanged(application.listWatcher, &FileWatcher::changed);
        const QString folder = config() + u"/com.quorvel.app"_s;
        const QString list = folder + u"/projects.json"_s;
        const QByteArray damaged = damage == u"garbage"
                                       ? QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)
                                       : readFile(list).chopped(1) + ",{\"id\":\"6B29FC40-CA";
        writeFile(list, damaged);

        QTRY_VERIFY(!listChanged.isEmpty());
        QCOMPARE(application.store->projects().size(), 1);
        const std::optional<Project> before = application.store->project(m_app);
        QVERIFY(before);
        const QByteArray envBefore = readFile(before->path + u"/.env"_s);
        QCOMPARE(application.store->switchProfile(u"staging"_s, m_app, true),
                 SwitchOutcome::failed);
        QCOMPARE(application.store->project(m_app)->active, before->active);
        QCOMPARE(readFile(before->path + u"/.env"_s), envBefore);

        const QStringList copies =
            QDir(folder).entryList({u"projects.json.unreadable-*"_s}, QDir::Files | QDir::Hidden);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(readFile(folder + u'/' + copies.first()), damaged);
        QCOMPARE(readFile(list), damaged);
        const std::optional<ProjectListWriteFailure> failure =
            application.store->projectListWriteFailure();
        QVERIFY(failure && failure->damage);
        QCOMPARE(failure->damage->keptCopy, folder + u'/' + copies.first());
    }

    // The command line adds projects one process after another while the application's store
    // switches as fast as it can; every project added and the last switch are in the list.
    void switchCheckedAgainstWhatIsStored_data()
    {
        QTest::addColumn<bool>("otherSwitches");    // the other store switches to staging first
        QTest::addColumn<QByteArray>("editBefore"); // written to .env before this store looks
        QTest::addColumn<QByteArray>("editAfter");  // written after it looked, before it switches
        QTest::addColumn<int>("edits");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("defaultAfter");
        QTest::addColumn<QString>("stagingAfter");
        QTest::addColumn<QString>("activeAfter");
        QTest::addColumn<QByteArray>("envAfter");
        const int save = int(EnvEdits::save);
        const int discard = int(EnvEdits::discard);
        const int switched = int(SwitchOutcome::switched);
        const int meanwhile = int(SwitchOutcome::changedMeanwhile);
        QTest::addRow("switched elsewhere, .env is that profile's: switches")
            << true << QByteArray() << QByteArray() << save << switched << u"A=1\n"_s << u"A=2\n"_s
            << u"qa"_s << QByteArray("A=3\n");
        QTest::addRow("switched elsewhere, then edited: nothing saved")
            << true << QByteArray() << QByteArray("A=2\nX=1\n") << save << meanwhile << u"A=1\n"_s
            << u"A=2\n"_s << u"staging"_s << QByteArray("A=2\nX=1\n");
        QTest::addRow("switched elsewhere, then edited: nothing discarded")
            << true << QByteArray() << QByteArray("A=2\nX=1\n") << discard << meanwhile
            << u"A=1\n"_s << u"A=2\n"_s << u"staging"_s << QByteArray("A=2\nX=1\n");
        QTest::addRow("edited after the look: nothing saved")
            << false << QByteArray() << QByteArray("A=1\nX=1\n") << save << meanwhile << u"A=1\n"_s
            << u"A=2\n"_s << u"default"_s << QByteArray("A=1\nX=1\n");
        QTest::addRow("edits that were seen: saved")
            << false << QByteArray("A=1\nX=1\n") << QByteArray() << save << switched
            << u"A=1\nX=1\n"_s << u"A=2\n"_s << u"qa"_s << QByteArray("A=3\n");
    }

    // A store that has not read what another stored decides on its own stale view; the switch
    // checks that view again under the list's turn before it saves or discards anything.
    void switchCheckedAgainstWhatIsStored()
    {
        QFETCH(bool, otherSwitches);
        QFETCH(QByteArray, editBefore);
        QFETCH(QByteArray, editAfter);
        QFETCH(int, edits);
        QFETCH(int, outcome);
        QFETCH(QString, defaultAfter);
        QFETCH(QString, stagingAfter);
        QFETCH(QString, activeAfter);
        QFETCH(QByteArray, envAfter);
        const QString env = dir(u"app/.env"_s);
        WatchingStore deciding = makeStore();
        WatchingStore other = makeStore();
        if (!editBefore.isEmpty()) {
            writeFile(env, editBefore);
        }
        const EnvBasis seen = deciding.store->envBasis(m_app);
        if (otherSwitches) {
            QCOMPARE(other.store->switchProfile(u"staging"_s, m_app, false),
                     SwitchOutcome::switched);
        }
        if (!editAfter.isEmpty()) {
            writeFile(env, editAfter);
        }

        QCOMPARE(int(deciding.store->switchProfile(u"qa"_s, m_app, EnvEdits(edits), seen)),
                 outcome);
        LibsecretSecretStore secrets;
        const Project project = storedList().projects.value(0);
        QCOMPARE(ProfileStorage::readProfile(secrets, project, u"default"_s).text,
                 std::optional(defaultAfter));
        QCOMPARE(ProfileStorage::readProfile(secrets, project, u"staging"_s).text,
                 std::optional(stagingAfter));
        QCOMPARE(project.active, std::optional(activeAfter));
        QCOMPARE(readFile(env), envAfter);
        QCOMPARE(deciding.store->project(m_app)->active, std::optional(activeAfter));
    }

    void commandsAndApplicationTakeTurns()
    {
        constexpr int commandCount = 12;
        WatchingStore application = makeStore();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_s, config());
        QProcess command;
        command.setProcessEnvironment(environment);
        command.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList added;
        const QStringList order{u"staging"_s, u"qa"_s, u"default"_s};
        QString lastSwitch;
        int switches = 0;
        while (added.size() < commandCount || command.state() != QProcess::NotRunning) {
            if (command.state() == QProcess::NotRunning) {
                if (!added.isEmpty()) {
                    QCOMPARE(command.exitStatus(), QProcess::NormalExit);
                    QCOMPARE(command.exitCode(), 0);
                }
                // Names as hostile as any: a line break, a right-to-left override, 60+ characters.
                added.append(makeFolder(u"added \u202E"_s + QString::number(added.size()) +
                                        u"\n"_s + QString(60, u'x')));
                command.start(TestPaths::quorvelBinary(), {u"add"_s, added.last()});
                QVERIFY(command.waitForStarted());
            }
            lastSwitch = order.at(switches++ % order.size());
            QCOMPARE(application.store->switchProfile(lastSwitch, m_app, true),
                     SwitchOutcome::switched);
            QCoreApplication::processEvents();
        }
        QCOMPARE(command.exitStatus(), QProcess::NormalExit);
        QCOMPARE(command.exitCode(), 0);

        const PersistedProjects stored = storedList();
        QVERIFY(!stored.damage);
        QStringList paths;
        for (const Project& project : stored.projects) {
            paths.append(project.path);
        }
        QCOMPARE(paths.size(), commandCount + 1);
        for (const QString& folder : std::as_const(added)) {
            QVERIFY2(paths.contains(folder), qPrintable(folder));
        }
        QCOMPARE(stored.projects.first().id, m_app);
        QCOMPARE(stored.projects.first().active, lastSwitch);
        QTRY_COMPARE(ProjectList::encode(application.store->projects()),
                     ProjectList::encode(stored.projects));
    }
};

QTEST_GUILESS_MAIN(SharedProjectListTest)
#include "tst_sharedprojectlist.moc"
