// Profile texts in the keyring that no project lists: the real quorvel binary names them in
// "status --all" and deletes them with "prune", on the real stored list and the keyring of a
// private session; and a removal racing a new profile in another process leaves none behind.
#include "KeyringControl.h"
#include "OrphanAccounts.h"
#include "QuorvelProcess.h"
#include "StoredProjects.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "UuidText.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString service = QString::fromUtf16(ProfileStorage::profileService);

// Each value holds this, so that any value that reached the output is found.
const QByteArray valueMark = "VALUE-NEVER-SHOWN";

// An item stored as another tool stores it, under the service and account scheme of profile
// texts.
bool secretToolStore(const QString& account)
{
    QProcess process;
    process.start(u"secret-tool"_s, {u"store"_s, u"--label=left over"_s, u"service"_s, service,
                                     u"account"_s, account});
    if (!process.waitForStarted()) {
        return false;
    }
    process.write(valueMark + "=" + account.toUtf8());
    process.closeWriteChannel();
    return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QString account(const QUuid& id, const QString& profile)
{
    return ProfileStorage::profileAccount(id, profile);
}

} // namespace

class OrphanTextsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    StoredProjects m_projects{m_root.path()};
    LibsecretSecretStore m_secrets;
    KeyringControl m_desk;

    QStringList accounts() { return storedAccounts(m_secrets); }

    QStringList orphanAccounts() { return ::orphanAccounts(m_secrets, m_projects.stored()); }

    void clearKeyring()
    {
        for (const QString& stored : accounts()) {
            QVERIFY(m_secrets.remove(service, stored));
        }
    }

    // A project whose only profile has its text and whose folder holds no .env: no warning.
    Project quietProject(const QString& name)
    {
        const Project project = m_projects.add(name, {u"dev"_s});
        m_projects.storeText(project, u"dev"_s, QString::fromLatin1(valueMark) + u"=dev\n"_s);
        return project;
    }

    // Three orphans: two profiles of a project no list has, one unlisted profile of a listed
    // project. The folder-gone project's profile and an item of another form are none.
    QStringList makeOrphans()
    {
        const Project listed = quietProject(u"listed"_s);
        const Project gone = quietProject(u"gone"_s);
        [&] { QVERIFY(QDir(gone.path).removeRecursively()); }();
        const QUuid unknown = QUuid::createUuid();
        const QStringList orphans{account(unknown, u"prod"_s), account(unknown, u"\x1b[2J"_s),
                                  account(listed.id, u"unlisted"_s)};
        for (const QString& orphan : orphans) {
            [&] { QVERIFY(secretToolStore(orphan)); }();
        }
        [&] { QVERIFY(secretToolStore(u"not-a-profile-account"_s)); }();
        return orphans;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QVERIFY(m_root.isValid());
    }

    void init()
    {
        m_projects.clear();
        clearKeyring();
    }

    void statusNamesOrphans_data()
    {
        QTest::addColumn<int>("orphans");
        QTest::addColumn<QByteArray>("line");
        QTest::addRow("none") << 0 << QByteArray();
        QTest::addRow("one") << 1
                             << QByteArray("1 stored text belongs to no project; remove it with "
                                           "\xe2\x80\x9cquorvel prune\xe2\x80\x9d.\n");
        QTest::addRow("three") << 3
                               << QByteArray("3 stored texts belong to no project; remove them "
                                             "with \xe2\x80\x9cquorvel prune\xe2\x80\x9d.\n");
    }

    // Counted exactly, never named or shown; a listed profile of a project whose folder is gone
    // and an item of another account form are not counted. Only --all counts.
    void statusNamesOrphans()
    {
        QFETCH(int, orphans);
        QFETCH(QByteArray, line);
        const Project listed = quietProject(u"listed"_s);
        const Project gone = quietProject(u"gone"_s);
        QVERIFY(QDir(gone.path).removeRecursively());
        QVERIFY(secretToolStore(u"not-a-profile-account"_s));
        for (int i = 0; i < orphans; ++i) {
            QVERIFY(secretToolStore(account(i == 0 ? listed.id : QUuid::createUuid(),
                                            u"left-"_s + QString::number(i))));
        }

        const Outcome all = runQuorvel({u"status"_s, u"--all"_s}, listed.path);
        QVERIFY2(!all.out.contains(valueMark) && !all.err.contains(valueMark), all.out);
        QVERIFY2(!all.out.contains("left-"), all.out);
        QCOMPARE(all.err, QByteArray());
        const bool counted = all.out.endsWith(line);
        QVERIFY2(orphans == 0 ? !all.out.contains("stored text") : counted, all.out);
        if (orphans > 0) {
            QCOMPARE(all.status, 3);
        }

        const Outcome here = runQuorvel({u"status"_s}, listed.path);
        QCOMPARE(here.out, QByteArray());
        QCOMPARE(here.status, 0);
    }

    // Without a terminal and without --yes nothing is deleted; with --yes exactly the orphans
    // go, each named by project id and escaped profile name, no value shown.
    void pruneWithoutTerminal()
    {
        const QStringList orphans = makeOrphans();
        const QStringList before = accounts();
        const QString folder = m_projects.folder(u"listed"_s);

        const Outcome refused = runQuorvel({u"prune"_s}, folder);
        QCOMPARE(refused.status, 1);
        QCOMPARE(refused.err, QByteArray("quorvel prune: no terminal to ask on; add --yes to "
                                         "delete them without a question.\n"));
        QCOMPARE(accounts(), before);

        const Outcome pruned = runQuorvel({u"prune"_s, u"--yes"_s}, folder);
        QCOMPARE(pruned.err, QByteArray());
        QCOMPARE(pruned.status, 0);
        QVERIFY2(!pruned.out.contains(valueMark), pruned.out);
        QVERIFY2(!pruned.out.contains('\x1b'), pruned.out);
        QVERIFY2(pruned.out.startsWith("3 stored texts that no project lists:\n"), pruned.out);
        for (const QString& orphan : orphans) {
            const QByteArray id = orphan.left(36).toUtf8();
            QVERIFY2(pruned.out.contains(id), id);
        }
        QVERIFY2(pruned.out.contains("\xe2\x80\x9c\\x1b[2J\xe2\x80\x9d"), pruned.out);
        QVERIFY2(pruned.out.endsWith("Deleted 3 stored texts.\n"), pruned.out);
        QStringList left = before;
        for (const QString& orphan : orphans) {
            left.removeAll(orphan);
        }
        QCOMPARE(accounts(), left);
        QCOMPARE(orphanAccounts(), QStringList{u"not-a-profile-account"_s});

        const Outcome again = runQuorvel({u"prune"_s, u"--yes"_s}, folder);
        QCOMPARE(again.out,
                 QByteArray("Every stored text belongs to a project; nothing to delete.\n"));
        QCOMPARE(again.status, 0);
    }

    void pruneOnTerminal_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addRow("yes") << QByteArray("y\n") << true;
        QTest::addRow("no") << QByteArray("n\n") << false;
        QTest::addRow("just enter") << QByteArray("\n") << false;
    }

    void pruneOnTerminal()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, deleted);
        const QStringList orphans = makeOrphans();
        const QStringList before = accounts();
        TerminalRun run;
        QVERIFY(run.start({u"prune"_s}, m_projects.folder(u"listed"_s)));
        QVERIFY(run.waitFor("Delete them from the keyring? [y/N] "));
        QVERIFY(run.type(answer));
        const std::optional<int> status = run.finish();
        QVERIFY(status && WIFEXITED(*status));
        QCOMPARE(WEXITSTATUS(*status), deleted ? 0 : 1);
        QVERIFY(!run.out.contains(valueMark) && !run.shown.contains(valueMark));
        QStringList left = before;
        if (deleted) {
            for (const QString& orphan : orphans) {
                left.removeAll(orphan);
            }
            QVERIFY2(run.out.endsWith("Deleted 3 stored texts.\n"), run.out);
        } else {
            QCOMPARE(run.err, QByteArray("Nothing was deleted.\n"));
        }
        QCOMPARE(accounts(), left);
    }

    // A locked keyring may hide items: prune says so and deletes nothing.
    void lockedKeyring()
    {
        makeOrphans();
        const QStringList before = accounts();
        QVERIFY(m_desk.lock());
        const QString folder = m_projects.folder(u"listed"_s);
        const Outcome pruned = runQuorvel({u"prune"_s, u"--yes"_s}, folder);
        QCOMPARE(pruned.err, QByteArray("The keyring is locked; unlock it and try again.\n"));
        QCOMPARE(pruned.out, QByteArray());
        QCOMPARE(pruned.status, 1);
        const Outcome status = runQuorvel({u"status"_s, u"--all"_s}, folder);
        QVERIFY2(!status.out.contains("stored text"), status.out);
        QCOMPARE(status.status, 3);
        QVERIFY(m_desk.unlock());
        QCOMPARE(accounts(), before);
    }

    // A removal in one process while another makes a new profile of the project: whichever
    // comes first, no text is left that no list names.
    void removalRacingNewProfile()
    {
        for (int round = 0; round < 100; ++round) {
            const Project project = quietProject(u"raced-"_s + QString::number(round));
            QProcess removal;
            QProcess addition;
            for (QProcess* process : {&removal, &addition}) {
                detachFromTerminal(*process);
                process->setWorkingDirectory(project.path);
            }
            removal.start(TestPaths::quorvelBinary(), {u"remove"_s, u"--yes"_s});
            addition.start(TestPaths::quorvelBinary(),
                           {u"new"_s, u"extra"_s, u"--from"_s, u"dev"_s});
            const Outcome removed = finish(removal);
            const Outcome added = finish(addition);
            QVERIFY2(removed.status == 0, removed.err);
            QVERIFY2(added.status == 0 || added.status == 1, added.err);
            QCOMPARE(orphanAccounts(), QStringList());
            QVERIFY(!m_projects.storedProject(project.id));
        }
        QCOMPARE(accounts(), QStringList());
    }
};

QTEST_GUILESS_MAIN(OrphanTextsTest)
#include "tst_orphantexts.moc"
