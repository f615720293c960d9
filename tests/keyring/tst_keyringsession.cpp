// Proves that tests reach a real, unlocked Secret Service on a private bus: an item stored
// with secret-tool reads back and is gone after clearing.
#include "TestEnvironment.h"

#include <QProcess>
#include <QTest>
#include <QUuid>

class KeyringSessionTest : public QObject
{
    Q_OBJECT

private:
    struct Result
    {
        // Stays -1 when the tool did not start, crashed or ran out of time, so no such run passes
        // for a real exit code.
        int exitCode = -1;
        QByteArray output;
    };

    static Result runSecretTool(const QStringList& arguments, const QByteArray& input = {})
    {
        QProcess process;
        process.start(QStringLiteral("secret-tool"), arguments);
        process.write(input);
        // Takes effect once the input is written; the end of input tells store that the secret is
        // complete.
        process.closeWriteChannel();
        if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit) {
            return {};
        }
        return {process.exitCode(), process.readAllStandardOutput()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QVERIFY(!qEnvironmentVariableIsSet("DISPLAY"));
    }

    void storeReadBackAndClear()
    {
        // New for each run, so an item left behind by a run that failed before its clear cannot
        // answer this lookup.
        const QString account =
            QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("/smoke");
        const QStringList attributes{QStringLiteral("service"), QStringLiteral("com.quorvel.test"),
                                     QStringLiteral("account"), account};

        // The secret goes in on standard input; its non-ASCII letter, blank and final line break
        // must all come back byte for byte.
        const Result store = runSecretTool(
            QStringList{QStringLiteral("store"), QStringLiteral("--label=quorvel smoke test")} +
                attributes,
            "SECRET=é 1\n");
        QCOMPARE(store.exitCode, 0);

        const Result lookup = runSecretTool(QStringList{QStringLiteral("lookup")} + attributes);
        QCOMPARE(lookup.exitCode, 0);
        QCOMPARE(lookup.output, QByteArray("SECRET=é 1\n"));

        const Result clear = runSecretTool(QStringList{QStringLiteral("clear")} + attributes);
        QCOMPARE(clear.exitCode, 0);

        const Result gone = runSecretTool(QStringList{QStringLiteral("lookup")} + attributes);
        // Exactly 1, not just any failure: a lookup that crashed or timed out gives -1 and must
        // not count as proof that the item is gone.
        QCOMPARE(gone.exitCode, 1);
        QVERIFY(gone.output.isEmpty());
    }
};

QTEST_GUILESS_MAIN(KeyringSessionTest)
#include "tst_keyringsession.moc"
