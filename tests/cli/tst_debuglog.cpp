// With every debug line of quorvel turned on, the real binary works on a profile that holds a
// password and a token, and neither ever shows in what it writes: the log says which item
// was read or written and how it went, never what it holds. Each row also names a line that the
// log must hold, so that a log that says nothing cannot pass.
#include "QuorvelProcess.h"
#include "StoredProjects.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QByteArray password = "Vx9-plum-orbit-42";
const QByteArray token = "ghp_Q8rT2mLx7VzK4nB1cW9yE3uH6jP0sA5dF";
const QByteArray secretText =
    "API_TOKEN=" + token + "\nDB_PASSWORD=\"" + password + "\"\nPORT=8080\n";
const QByteArray plainText = "PORT=8080\n";

QProcessEnvironment debugEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_LOGGING_RULES"_s, u"quorvel.*.debug=true"_s);
    return environment;
}

// What a person debugging would paste into a bug report.
void verifyNoSecretIn(const QByteArray& written)
{
    QVERIFY2(!written.contains(password), written.constData());
    QVERIFY2(!written.contains(token), written.constData());
}

} // namespace

class DebugLogTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    StoredProjects m_projects{m_root.path()};

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QVERIFY(m_root.isValid());
    }

    // A listed project whose .env holds the secret profile, as a switch leaves it, and a folder
    // not yet added whose profile file holds the same text.
    void init()
    {
        m_projects.clear();
        const Project project =
            m_projects.add(u"app"_s, {u"default"_s, u"staging"_s}, u"staging"_s);
        QVERIFY(m_projects.storeText(project, u"default"_s, QString::fromUtf8(plainText)));
        QVERIFY(m_projects.storeText(project, u"staging"_s, QString::fromUtf8(secretText)));
        writeFile(project.path + u"/.env"_s, secretText);
        QDir(m_projects.folder(u"fresh"_s)).removeRecursively();
        QVERIFY(QDir().mkpath(m_projects.folder(u"fresh"_s)));
        writeFile(m_projects.folder(u"fresh/.env.staging"_s), secretText);
    }

    void commandsLogNoSecret_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("logged");

        QTest::addRow("add reads the profile files into the keyring")
            << u"fresh"_s << QStringList{u"add"_s} << 0
            << QByteArray("quorvel.platform: keyring: write of ");
        QTest::addRow("list") << u"app"_s << QStringList{u"list"_s} << 0
                              << QByteArray("quorvel.cli: command list ended with status 0");
        QTest::addRow("switch away from the secret profile")
            << u"app"_s << QStringList{u"switch"_s, u"default"_s} << 0
            << QByteArray("quorvel.store: switch of project ");
        QTest::addRow("switch to the secret profile")
            << u"app"_s << QStringList{u"switch"_s, u"staging"_s} << 0
            << QByteArray("quorvel.cli: command switch ended with status 0");
        // Keys differ: 3, and the keys are printed, never their values.
        QTest::addRow("diff of the two profiles")
            << u"app"_s << QStringList{u"diff"_s, u"default"_s, u"staging"_s} << 3
            << QByteArray("/staging: found, keyring open");
        QTest::addRow("lint of the secret profile")
            << u"app"_s << QStringList{u"lint"_s, u"staging"_s} << 0
            << QByteArray("quorvel.cli: command lint ended with status 0");
        QTest::addRow("rename of the secret profile")
            << u"app"_s << QStringList{u"rename"_s, u"staging"_s, u"stage"_s} << 0
            << QByteArray("quorvel.platform: gave back the turn at ");
        // The token is one of the command's own words: the log never repeats them.
        QTest::addRow("run with the secret profile and the token as an argument")
            << u"app"_s << QStringList{u"run"_s, u"staging"_s, u"--"_s, u"sh"_s,
                                       u"-c"_s,  u"exit 3"_s,  u"sh"_s, QString::fromUtf8(token)}
            << 3 << QByteArray("quorvel.cli: run: replacing this process with the command");
    }

    void commandsLogNoSecret()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, logged);

        QProcess quorvel;
        detachFromTerminal(quorvel);
        quorvel.setProcessEnvironment(debugEnvironment());
        quorvel.setWorkingDirectory(m_projects.folder(folder));
        quorvel.start(TestPaths::quorvelBinary(), arguments);
        const Outcome outcome = finish(quorvel);

        QVERIFY2(outcome.err.contains(logged), outcome.err.constData());
        QCOMPARE(outcome.status, status);
        verifyNoSecretIn(outcome.out);
        verifyNoSecretIn(outcome.err);
    }

    // The tray application, offscreen and without a tray, opens its panel as a window: the panel
    // compares .env with the secret profile, and the log shows the keyring reads but not what
    // they found.
    void panelLogsNoSecret()
    {
        QProcess quorvel;
        detachFromTerminal(quorvel);
        quorvel.setProcessEnvironment(debugEnvironment());
        quorvel.setWorkingDirectory(m_projects.folder(u"app"_s));
        quorvel.start(TestPaths::quorvelBinary(), {});
        QVERIFY(quorvel.waitForStarted());
        QByteArray err;
        const QByteArray opened = "quorvel.app: the panel opens";
        // A bound for a panel that never opens, not a measure of how soon it does.
        const QDeadlineTimer deadline(60000);
        while (!err.contains(opened) && quorvel.state() == QProcess::Running &&
               !deadline.hasExpired()) {
            quorvel.waitForReadyRead(1000);
            err += quorvel.readAllStandardError();
        }
        QVERIFY2(err.contains(opened), err.constData());
        ::kill(pid_t(quorvel.processId()), SIGTERM);
        QVERIFY(quorvel.waitForFinished(20000));
        err += quorvel.readAllStandardError();

        QVERIFY2(err.contains("quorvel.app: the application ends with status 0"), err.constData());
        QVERIFY2(err.contains("quorvel.platform: keyring: "), err.constData());
        verifyNoSecretIn(quorvel.readAllStandardOutput());
        verifyNoSecretIn(err);
    }
};

QTEST_GUILESS_MAIN(DebugLogTest)
#include "tst_debuglog.moc"
