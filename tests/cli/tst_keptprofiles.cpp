// A folder added again after its entry was lost from a damaged project list: the real quorvel
// binary finds the profiles it had kept in the keyring of a private session, under the id the
// folder had, from the record of folders kept beside the list.
#include "OrphanAccounts.h"
#include "ProjectFolders.h"
#include "QuorvelProcess.h"
#include "StoredProjects.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString service = QString::fromUtf16(ProfileStorage::profileService);

QString configFolder()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/com.quorvel.app"_s;
}

QString listPath()
{
    return configFolder() + u"/projects.json"_s;
}

QString recordPath()
{
    return configFolder() + u"/folders.json"_s;
}

QByteArray fileText(const QString& key, const QString& name)
{
    return (key + u'=' + name + u"-file\n"_s).toUtf8();
}

QString keptText(const QString& key, const QString& name)
{
    return key + u'=' + name + u"-kept\n"_s;
}

} // namespace

class KeptProfilesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    StoredProjects m_projects{m_root.path()};
    LibsecretSecretStore m_secrets;

    QString folder(const QString& name) const { return m_projects.folder(name); }

    QStringList orphans() { return orphanAccounts(m_secrets, m_projects.stored()); }

    // A folder with .env and .env.dev, as a user has it.
    void makeFolder(const QString& name)
    {
        QDir(folder(name)).removeRecursively();
        QVERIFY(QDir().mkpath(folder(name)));
        writeFile(folder(name) + u"/.env"_s, fileText(u"A"_s, name));
        writeFile(folder(name) + u"/.env.dev"_s, fileText(u"D"_s, name));
    }

    // Added by the binary, with a profile that lives only in the keyring and a dev text that
    // was edited in the keyring after its file was imported.
    Project addWithKeptProfiles(const QString& name)
    {
        makeFolder(name);
        const Outcome added = runQuorvel({u"add"_s}, folder(name));
        [&] { QCOMPARE(added.status, 0); }();
        const Outcome created = runQuorvel({u"new"_s, u"staging"_s}, folder(name));
        [&] { QCOMPARE(created.status, 0); }();
        Project project = m_projects.stored().constLast();
        [&] {
            QCOMPARE(project.path, folder(name));
            QVERIFY(m_projects.storeText(project, u"dev"_s, keptText(u"D"_s, name)));
            QVERIFY(m_projects.storeText(project, u"staging"_s, keptText(u"S"_s, name)));
        }();
        return project;
    }

    // The list cut through its last entry, as a write stopped halfway leaves it.
    void cutOffList()
    {
        const QByteArray whole = readFile(listPath());
        QVERIFY(whole.size() > 20);
        writeFile(listPath(), whole.chopped(20));
    }

    // What add says of the one profile file each folder keeps beside .env.
    QByteArray fileOnDisk(const QByteArray& likeness, const QString& name) const
    {
        return "The keyring holds the texts now; 1 profile file still on disk: .env.dev" +
               likeness + ".\nTo move it to the Trash later, run \u201Cquorvel trash\u201D in " +
               folder(name).toUtf8() + "; .env stays.\n";
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QVERIFY(m_root.isValid());
    }

    void init()
    {
        for (const QString& stored : storedAccounts(m_secrets)) {
            QVERIFY(m_secrets.remove(service, stored));
        }
        QDir(configFolder()).removeRecursively();
    }

    void addAgain_data()
    {
        QTest::addColumn<QString>("aftermath"); // what happens between the damage and the add
        QTest::addColumn<QStringList>("readded");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("orphansBefore"); // when the folders are added again
        QTest::addColumn<int>("orphansAfter");
        const QStringList all{u"api"_s, u"web"_s, u"worker"_s};
        QTest::addRow("list moved away") << u"list moved away"_s << all << true << 9 << 0;
        QTest::addRow("list mended by hand")
            << u"list mended by hand"_s << QStringList{u"worker"_s} << true << 3 << 0;
        QTest::addRow("record damaged")
            << u"record damaged"_s << QStringList{u"api"_s} << false << 9 << 9;
        QTest::addRow("texts pruned")
            << u"texts pruned"_s << QStringList{u"api"_s} << false << 0 << 0;
        QTest::addRow("a folder never added")
            << u"a folder never added"_s << QStringList{u"fresh"_s} << false << 9 << 9;
    }

    // Found again: the id it had, every kept profile with its text, a kept text over the file
    // of the same name (an edited .env shown as edited), the files untouched, and no orphan
    // left. Not found (the record damaged,
    // the texts pruned, another folder): a fresh id and the files' profiles, as any add makes,
    // and whatever is left of the old texts is still counted as orphans.
    void addAgain()
    {
        QFETCH(QString, aftermath);
        QFETCH(QStringList, readded);
        QFETCH(bool, found);
        QFETCH(int, orphansBefore);
        QFETCH(int, orphansAfter);
        QHash<QString, Project> before;
        for (const QString& name : {u"api"_s, u"web"_s, u"worker"_s}) {
            before.insert(name, addWithKeptProfiles(name));
        }
        // Edited after the add: the kept default text is no longer what .env holds.
        writeFile(folder(u"web"_s) + u"/.env"_s, "A=web-edited\n");
        QCOMPARE(orphans(), QStringList());
        cutOffList();
        QCOMPARE(m_projects.stored().size(), 2);

        if (aftermath == u"list mended by hand") {
            XdgPreferenceStore preferences;
            QVERIFY(saveProjects(preferences, m_projects.stored()));
        } else {
            QVERIFY(QFile::rename(listPath(), listPath() + u".damaged"_s));
        }
        if (aftermath == u"record damaged") {
            writeFile(recordPath(), "{\"not a record");
        }
        if (aftermath == u"texts pruned") {
            QCOMPARE(runQuorvel({u"prune"_s, u"--yes"_s}, m_root.path()).status, 0);
        }
        if (aftermath == u"a folder never added") {
            makeFolder(u"fresh"_s);
        }
        QCOMPARE(orphans().size(), orphansBefore);

        for (const QString& name : readded) {
            const Outcome outcome = runQuorvel({u"add"_s}, folder(name));
            QCOMPARE(outcome.err, QByteArray());
            QCOMPARE(outcome.status, 0);
            const QByteArray listing = name.toUtf8() + (found ? "\n* default\n  dev\n  staging\n"
                                                              : "\n* default\n  dev\n");
            // .env.dev is still on disk; the kept text of dev is not what it holds.
            QCOMPARE(outcome.out,
                     listing + (found ? "Found 3 profiles kept in the keyring: default, dev, "
                                        "staging.\n" +
                                            fileOnDisk(" (not the same as the stored text)", name)
                                      : fileOnDisk("", name)));
            const std::optional<Project> added = [&]() -> std::optional<Project> {
                for (const Project& project : m_projects.stored()) {
                    if (project.path == folder(name)) {
                        return project;
                    }
                }
                return std::nullopt;
            }();
            QVERIFY(added);
            QCOMPARE(added->id == before.value(name).id, found);
            QCOMPARE(added->active, std::optional(u"default"_s));
            const QString envText =
                name == u"web" ? u"A=web-edited\n"_s : u"A="_s + name + u"-file\n"_s;
            QCOMPARE(m_projects.text(*added, u"default"_s),
                     found ? u"A="_s + name + u"-file\n"_s : envText);
            QCOMPARE(m_projects.text(*added, u"dev"_s),
                     found ? keptText(u"D"_s, name) : QString::fromUtf8(fileText(u"D"_s, name)));
            if (found) {
                QCOMPARE(m_projects.text(*added, u"staging"_s), keptText(u"S"_s, name));
            }
            QCOMPARE(readFile(folder(name) + u"/.env.dev"_s), fileText(u"D"_s, name));
            QCOMPARE(readFile(folder(name) + u"/.env"_s), envText.toUtf8());
            // The kept default text is what .env is told apart from: edits made while the
            // folder was not listed show as edits.
            const Outcome status = runQuorvel({u"status"_s}, folder(name));
            QCOMPARE(status.out.contains("Edited outside Quorvel"), name == u"web" && found);
        }
        QCOMPARE(orphans().size(), orphansAfter);
        // Whatever the record was, it is one that can be read now, and names every project.
        const std::optional<ProjectFolders::Folders> record =
            ProjectFolders::decode(readFile(recordPath()));
        QVERIFY(record);
        for (const Project& project : m_projects.stored()) {
            QCOMPARE(record->value(project.id), project.path);
        }
        const QStringList copies =
            QDir(configFolder()).entryList({u"folders.json.unreadable-*"_s}, QDir::Files);
        QCOMPARE(copies.size(), aftermath == u"record damaged" ? 1 : 0);
        if (!copies.isEmpty()) {
            QCOMPARE(readFile(configFolder() + u'/' + copies.first()),
                     QByteArray("{\"not a record"));
        }
    }

    // Added again while the list is still cut off: nothing is written, and the kept texts are
    // still there for the add that comes once the list is mended.
    void aListStillDamagedKeepsTheTexts()
    {
        addWithKeptProfiles(u"api"_s);
        const Project worker = addWithKeptProfiles(u"worker"_s);
        cutOffList();
        const QByteArray damaged = readFile(listPath());
        const Outcome outcome = runQuorvel({u"add"_s}, folder(u"worker"_s));
        QCOMPARE(outcome.status, 1);
        QCOMPARE(outcome.out, QByteArray());
        QVERIFY2(outcome.err.contains("is cut off"), outcome.err);
        QCOMPARE(readFile(listPath()), damaged);
        QCOMPARE(m_projects.text(worker, u"default"_s), u"A=worker-file\n"_s);
        QCOMPARE(m_projects.text(worker, u"dev"_s), keptText(u"D"_s, u"worker"_s));
        QCOMPARE(m_projects.text(worker, u"staging"_s), keptText(u"S"_s, u"worker"_s));
    }

    // A removal takes the folder out of the record with its texts: the folder added again
    // afterwards starts afresh.
    void aRemovedProjectIsNotFoundAgain()
    {
        const Project project = addWithKeptProfiles(u"api"_s);
        QCOMPARE(runQuorvel({u"remove"_s, u"--yes"_s}, folder(u"api"_s)).status, 0);
        const std::optional<ProjectFolders::Folders> record =
            ProjectFolders::decode(readFile(recordPath()));
        QVERIFY(record);
        QVERIFY(!record->contains(project.id));
        const Outcome outcome = runQuorvel({u"add"_s}, folder(u"api"_s));
        QCOMPARE(outcome.out, "api\n* default\n  dev\n" + fileOnDisk("", u"api"_s));
        QVERIFY(m_projects.stored().constFirst().id != project.id);
        QCOMPARE(orphans(), QStringList());
    }
};

QTEST_GUILESS_MAIN(KeptProfilesTest)
#include "tst_keptprofiles.moc"
