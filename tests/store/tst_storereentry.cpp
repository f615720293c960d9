// Views call the store from its own signals. Every operation must be complete when it emits
// and use nothing afterwards: a slot that adds, removes or saves during any signal of any
// operation finds the store consistent, and the operation's own change lands where it belongs.
// Built with the address sanitizer, a read of freed memory fails here at once.
#include "EnvFile.h"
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
#include <QTemporaryDir>
#include <QTest>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Each value is one Store call made by run(), with its expected result in verifyEffect(). A new
// value needs a case in both and a row in operationCases, because the test rows are built from
// that list.
enum class Operation
{
    addProject,
    removeProject,
    switchProfile,
    saveNewProfile,
    saveActiveProfile,
    renameProfile,
    deleteProfile,
    setProtected,
    refreshWarnings,
    setLaunchAtLogin,
};

// What the slot does to the store while the operation's signal is still being delivered. reenter()
// carries it out, at most once per test row.
enum class Reentry
{
    addAnother,
    removeTarget,
    removeFirst, // shifts the target's place in the list
    saveIntoTarget,
};

using Signal = void (Store::*)();

// An operation with the signals it is expected to emit. Each signal gets its own rows, so one that
// the operation doesn't emit makes them fail when the wait for the slot runs out.
struct OperationCase
{
    const char* name;
    Operation operation;
    // The trailing underscore avoids Qt's signals keyword, which is a macro.
    QList<std::pair<const char*, Signal>> signals_;
};

const QList<OperationCase> operationCases = {
    {"add",
     Operation::addProject,
     {{"projects", &Store::projectsChanged}, {"warnings", &Store::warningsChanged}}},
    {"remove",
     Operation::removeProject,
     {{"projects", &Store::projectsChanged}, {"warnings", &Store::warningsChanged}}},
    {"switch",
     Operation::switchProfile,
     {{"projects", &Store::projectsChanged}, {"warnings", &Store::warningsChanged}}},
    {"save new",
     Operation::saveNewProfile,
     {{"revision", &Store::revisionChanged},
      {"projects", &Store::projectsChanged},
      {"warnings", &Store::warningsChanged}}},
    {"save active",
     Operation::saveActiveProfile,
     {{"revision", &Store::revisionChanged}, {"warnings", &Store::warningsChanged}}},
    {"rename",
     Operation::renameProfile,
     {{"projects", &Store::projectsChanged}, {"warnings", &Store::warningsChanged}}},
    {"delete",
     Operation::deleteProfile,
     {{"projects", &Store::projectsChanged}, {"warnings", &Store::warningsChanged}}},
    {"protect", Operation::setProtected, {{"projects", &Store::projectsChanged}}},
    {"refresh", Operation::refreshWarnings, {{"warnings", &Store::warningsChanged}}},
    {"launch at login",
     Operation::setLaunchAtLogin,
     {{"launch at login", &Store::launchAtLoginChanged}}},
};

const QList<std::pair<const char*, Reentry>> reentries = {
    {"adds a project", Reentry::addAnother},
    {"removes the target", Reentry::removeTarget},
    {"removes the first", Reentry::removeFirst},
    {"saves into the target", Reentry::saveIntoTarget},
};

} // namespace

// addColumn and QFETCH carry these types through Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Reentry)
Q_DECLARE_METATYPE(Signal)

class StoreReentryTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Store> m_store;
    // Reads the keyring directly, so the checks on stored text don't depend on what the store says
    // about itself.
    LibsecretSecretStore m_secrets;

    QString dir(const QString& relative) const { return m_root->path() + u'/' + relative; }

    // A folder with the profiles default (active, "A=1") and staging ("A=2").
    QString makeFolder(const QString& name)
    {
        const QString folder = dir(name);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.staging"_s, "A=2\n");
        return folder;
    }

    // Looks up by id because a slot can shift positions in the list. The result is a copy, so it
    // stays usable after the store changes or drops the project; nullopt means the project is
    // gone.
    std::optional<Project> find(const QUuid& id) const
    {
        for (const Project& project : m_store->projects()) {
            if (project.id == id) {
                return project;
            }
        }
        return std::nullopt;
    }

    // Only the id is filled in, so the text can be looked up even for a project the store no
    // longer lists. A profile with no stored text gives nullopt.
    std::optional<QString> stored(const QUuid& id, const QString& profile)
    {
        Project project;
        project.id = id;
        return ProfileStorage::readProfile(m_secrets, project, profile).text;
    }

    // True when the slot removed the target.
    bool reenter(Reentry reentry, const QUuid& target)
    {
        switch (reentry) {
        case Reentry::addAnother:
            m_store->addProject(makeFolder(u"added-by-slot"_s));
            break;
        case Reentry::removeTarget:
            // Declined for a project with a protected profile: nobody is there to confirm.
            if (const std::optional<Project> project = find(target)) {
                // waitFor runs a nested event loop until the removal finishes, so it completes
                // inside the signal handler. Its result tells the test whether to expect the
                // target gone or still present.
                return QCoro::waitFor(m_store->removeProject(project->id));
            }
            break;
        case Reentry::removeFirst:
            // This is not the target, which is either at index 1 or newly added at the end.
            // Removing index 0 moves the middle target from 1 to 0, so an operation that kept the
            // old index would then hit "last".
            QCoro::waitFor(m_store->removeProject(m_store->projects().first().id));
            break;
        case Reentry::saveIntoTarget:
            // If the operation has already removed the target, there is nothing to save into and
            // the slot does nothing.
            if (const std::optional<Project> project = find(target)) {
                m_store->saveProfile(u"SLOT=1\n"_s, u"from-slot"_s, project->id);
            }
            break;
        }
        return false;
    }

    // Starts from the state makeFolder() sets up: default is active with "A=1" and staging holds
    // "A=2". The values written here are the ones verifyEffect() expects.
    void run(Operation operation, const Project& target)
    {
        switch (operation) {
        case Operation::addProject:
            m_store->addProject(makeFolder(u"new"_s));
            break;
        case Operation::removeProject:
            QCoro::waitFor(m_store->removeProject(target.id));
            break;
        case Operation::switchProfile:
            m_store->switchProfile(u"staging"_s, target.id, false);
            break;
        case Operation::saveNewProfile:
            m_store->saveProfile(u"NEW=1\n"_s, u"fresh"_s, target.id);
            break;
        case Operation::saveActiveProfile:
            m_store->saveProfile(u"A=9\n"_s, u"default"_s, target.id);
            break;
        case Operation::renameProfile:
            m_store->renameProfile(u"staging"_s, u"qa"_s, target.id);
            break;
        case Operation::deleteProfile:
            m_store->deleteProfile(u"staging"_s, target.id);
            break;
        case Operation::setProtected:
            m_store->setProtected(true, u"staging"_s, target.id);
            break;
        case Operation::refreshWarnings:
            m_store->refreshWarnings();
            break;
        case Operation::setLaunchAtLogin:
            m_store->setLaunchAtLogin(true);
            break;
        }
    }

    // Every project but the target is as it was made: the operation's change and the slot's
    // landed on the target alone, wherever it now stands in the list.
    void verifyOthersUntouched(const QUuid& target)
    {
        for (const Project& other : m_store->projects()) {
            if (other.id == target) {
                continue;
            }
            // This also holds for a project added by the slot, since makeFolder() gives it the
            // same two profiles and the same .env text.
            QCOMPARE(other.profiles, (QStringList{u"default"_s, u"staging"_s}));
            QCOMPARE(other.active, std::optional(u"default"_s));
            QCOMPARE(readFile(EnvFile::envPath(other.path)), QByteArray("A=1\n"));
        }
    }

    // A project that is gone left no text behind in the keyring.
    void verifyNothingOrphaned(const QUuid& gone)
    {
        // These are all the profile names that makeFolder(), run() and reenter() use. A new name
        // there belongs here too, or text left under it would go unnoticed. For example, "fresh"
        // catches a save that writes its text after the slot has removed the project.
        for (const QString& profile :
             {u"default"_s, u"staging"_s, u"fresh"_s, u"qa"_s, u"from-slot"_s}) {
            QCOMPARE(stored(gone, profile), std::nullopt);
        }
    }

    void verifyEffect(Operation operation, const Project& target)
    {
        const std::optional<Project> after = find(target.id);
        // A failed QVERIFY returns from this helper, so the lines below don't dereference an empty
        // optional.
        QVERIFY(after);
        switch (operation) {
        case Operation::switchProfile:
            QCOMPARE(after->active, std::optional(u"staging"_s));
            QCOMPARE(readFile(EnvFile::envPath(target.path)), QByteArray("A=2\n"));
            break;
        case Operation::saveNewProfile:
            QVERIFY(after->profiles.contains(u"fresh"_s));
            QCOMPARE(stored(target.id, u"fresh"_s), std::optional(u"NEW=1\n"_s));
            break;
        case Operation::saveActiveProfile:
            // Saving the active profile has to reach both places: the project's .env file and the
            // keyring entry.
            QCOMPARE(readFile(EnvFile::envPath(target.path)), QByteArray("A=9\n"));
            QCOMPARE(stored(target.id, u"default"_s), std::optional(u"A=9\n"_s));
            break;
        case Operation::renameProfile:
            // Only the first two names are compared, because the slot may have added "from-slot"
            // as a third. The renamed profile must keep its place: default, staging becomes
            // default, qa.
            QCOMPARE(after->profiles.mid(0, 2), (QStringList{u"default"_s, u"qa"_s}));
            QCOMPARE(stored(target.id, u"qa"_s), std::optional(u"A=2\n"_s));
            break;
        case Operation::deleteProfile:
            QVERIFY(!after->profiles.contains(u"staging"_s));
            QCOMPARE(stored(target.id, u"staging"_s), std::nullopt);
            break;
        case Operation::setProtected:
            QVERIFY(after->isProtected(u"staging"_s));
            break;
        case Operation::addProject:
            QCOMPARE(after->name, u"new"_s);
            break;
        // A removal doesn't get here, since the test returns earlier once the target is gone. The
        // other two change nothing in the project, so its survival is all that is checked.
        case Operation::removeProject:
        case Operation::refreshWarnings:
        case Operation::setLaunchAtLogin:
            break;
        }
    }

private Q_SLOTS:
    void initTestCase() { QUORVEL_REQUIRE_PRIVATE_KEYRING(); }

    // Runs before each row, so every row gets its own folder, configuration and store. The order
    // of the names matters: "target" lands at index 1, with a neighbour on each side to show a
    // change that hit the wrong project.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        StoreServices services = testStoreServices(dir(u"config"_s));
        m_store = std::make_unique<Store>(QList<Project>{}, std::move(services));
        for (const QString& name : {u"first"_s, u"target"_s, u"last"_s}) {
            m_store->addProject(makeFolder(name));
        }
        QCOMPARE(m_store->projects().size(), 3);
    }

    // The store goes first, while the folder it works in still exists.
    void cleanup()
    {
        m_store.reset();
        m_root.reset();
    }

    // Crosses each operation's signals with every reentry. "save new" has three signals and there
    // are four reentries, which makes 12 rows, named like "save new, revision signal, slot adds a
    // project".
    void slotReentersStore_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Signal>("signal");
        QTest::addColumn<Reentry>("reentry");
        for (const OperationCase& operation : operationCases) {
            for (const auto& [signalName, signal] : operation.signals_) {
                for (const auto& [reentryName, reentry] : reentries) {
                    QTest::addRow("%s, %s signal, slot %s", operation.name, signalName, reentryName)
                        << operation.operation << signal << reentry;
                }
            }
        }
    }

    void slotReentersStore()
    {
        QFETCH(Operation, operation);
        QFETCH(Signal, signal);
        QFETCH(Reentry, reentry);
        // The project the operation is about: the middle one, or the one it adds.
        Project target = m_store->projects().at(1);
        bool reentered = false;
        // Starts true for a removal, because there the target must be gone whatever the slot does.
        bool targetRemoved = operation == Operation::removeProject;
        connect(m_store.get(), signal, this, [&] {
            // The slot's own store call can emit the same signal again. The flag is set before
            // that call, so a nested emission returns here instead of recursing.
            if (std::exchange(reentered, true)) {
                return;
            }
            if (operation == Operation::addProject) {
                // The new project has no id until the store creates it. It is read before the slot
                // acts, while it is still last in the list; afterwards the slot may have appended
                // another.
                target = m_store->projects().last();
            }
            // Or-ing keeps an earlier true: when the operation has already removed the target,
            // reenter() finds nothing and returns false.
            targetRemoved |= reenter(reentry, target.id);
        });

        run(operation, target);

        // A refresh announces once its warnings are computed.
        QTRY_VERIFY_WITH_TIMEOUT(reentered, 10000);
        XdgPreferenceStore preferences(dir(u"config"_s));
        // A fresh reader on the same configuration folder must see the list the store holds in
        // memory, so both the operation's change and the slot's have to be saved.
        QCOMPARE(loadPersistedProjects(preferences).projects, m_store->projects());
        // This has to follow the wait above, since for an added project the slot is what sets
        // target.
        verifyOthersUntouched(target.id);
        if (targetRemoved) {
            // Ends here because verifyEffect() requires the target to exist. What matters for a
            // removed project is that neither the operation nor the slot brought it or its stored
            // text back.
            QVERIFY(!find(target.id));
            verifyNothingOrphaned(target.id);
            return;
        }
        verifyEffect(operation, target);
        if (reentry == Reentry::saveIntoTarget) {
            // The operation must not overwrite the slot's save with a copy of the project taken
            // before the signal.
            QCOMPARE(stored(target.id, u"from-slot"_s), std::optional(u"SLOT=1\n"_s));
        }
    }
};

QTEST_GUILESS_MAIN(StoreReentryTest)
#include "tst_storereentry.moc"
