// Ending by SIGTERM, SIGINT and SIGHUP: the real application ends through its event loop, and a
// switch under way when the signal comes completes first, leaving no copy of a profile behind.
// The moment is made certain by holding the open of the switch's temporary file (fanotify
// permission events, which need CAP_SYS_ADMIN) and sending the signal while it is held.
#include "OpenGate.h"
#include "ProjectList.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A signal ignored by whoever started the tests would stay ignored in the child (nohup).
void startWithDefaultSignals(QProcess& process, const QString& program, const QStringList& args)
{
    process.setChildProcessModifier([] {
        for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
            ::signal(number, SIG_DFL);
        }
    });
    process.start(program, args);
}

void addSignalRows()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addRow("SIGTERM") << SIGTERM;
    QTest::addRow("SIGINT") << SIGINT;
    QTest::addRow("SIGHUP") << SIGHUP;
}

QStringList temporaryCopies(const QString& folder)
{
    return QDir(folder).entryList({u".env.quorvel-*"_s}, QDir::Files | QDir::Hidden);
}

} // namespace

class TerminationSignalsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QUORVEL_REQUIRE_PRIVATE_KEYRING(); }

    void applicationEnds_data() { addSignalRows(); }

    // As Quit does: exit status 0, and the instance lock given back, which a killed process
    // leaves behind.
    void applicationEnds()
    {
        QFETCH(int, signalNumber);
        const QString lock = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                             u"/com.quorvel.app.lock"_s;
        QProcess quorvel;
        startWithDefaultSignals(quorvel, TestPaths::quorvelBinary(), {});
        QVERIFY(quorvel.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock), 20000);

        QCOMPARE(::kill(pid_t(quorvel.processId()), signalNumber), 0);

        QVERIFY(quorvel.waitForFinished(20000));
        QCOMPARE(quorvel.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quorvel.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(lock));
    }

    void switchUnderWayCompletes_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("handled");
        QTest::addRow("SIGTERM") << SIGTERM << true;
        QTest::addRow("SIGINT") << SIGINT << true;
        QTest::addRow("SIGHUP") << SIGHUP << true;
        // What the handling prevents, and proof that the signal lands inside the switch.
        QTest::addRow("SIGTERM, default action") << SIGTERM << false;
    }

    void switchUnderWayCompletes()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, handled);
        QTemporaryDir root;
        const QString folder = root.path() + u"/app"_s;
        const QString config = root.path() + u"/config"_s;
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + u"/.env"_s, "A=old\n");
        writeFile(folder + u"/.env.next"_s, "A=new\n");

        OpenGate gate(folder, ".env.quorvel-",
                      [signalNumber](pid_t pid) { ::kill(pid, signalNumber); });
        if (!gate.isStanding()) {
            QSKIP("holding an open needs fanotify permission events (CAP_SYS_ADMIN)");
        }
        QProcess helper;
        QStringList arguments{config, folder, u"next"_s};
        if (!handled) {
            arguments.append(u"--unhandled"_s);
        }
        startWithDefaultSignals(helper, QString::fromUtf8(TestPaths::terminationSwitchHelperPath),
                                arguments);
        QVERIFY(helper.waitForFinished(60000));
        gate.open();
        QVERIFY(gate.held());

        if (!handled) {
            QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
            QCOMPARE(temporaryCopies(folder).size(), 1);
            QCOMPARE(readFile(folder + u"/.env"_s), QByteArray("A=old\n"));
            return;
        }
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(temporaryCopies(folder), QStringList{});
        QCOMPARE(readFile(folder + u"/.env"_s), QByteArray("A=new\n"));
        XdgPreferenceStore preferences(config);
        const QList<Project> projects = loadPersistedProjects(preferences).projects;
        QCOMPARE(projects.size(), 1);
        QCOMPARE(projects.first().active, std::optional(u"next"_s));
    }
};

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "tst_terminationsignals.moc"
