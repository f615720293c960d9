// The packaged PAM file in a pam_wrapper service folder whose common-auth and common-account
// check a password file, and whose "other" refuses everyone: pamtester then asks what the
// presence check asks, and passes only through what the file includes.
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString firstExisting(const QString& pattern)
{
    const QStringList found = QDir(u"/usr/lib"_s).entryList({u"*"_s}, QDir::Dirs);
    for (const QString& folder : found) {
        const QString candidate = u"/usr/lib/"_s + folder + u'/' + pattern;
        if (QFile::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

QString userName()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class PamFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_services;
    QString m_wrapper;

private Q_SLOTS:
    void initTestCase()
    {
        m_wrapper = firstExisting(u"libpam_wrapper.so"_s);
        const QString matrix = firstExisting(u"pam_wrapper/pam_matrix.so"_s);
        const QString deny = firstExisting(u"security/pam_deny.so"_s);
        if (m_wrapper.isEmpty() || matrix.isEmpty() || deny.isEmpty() ||
            QStandardPaths::findExecutable(u"pamtester"_s).isEmpty()) {
            QSKIP("needs pam_wrapper and pamtester (scripts/install-deps.sh)");
        }
        QVERIFY(m_services.isValid());
        // The libpam of Debian 12 resolves a relative @include in /etc/pam.d even under
        // pam_wrapper, so the copy names the folder of the test; every other byte stays.
        QFile packaged(TestPaths::inSource("packaging/quorvel.pam"));
        QVERIFY(packaged.open(QIODevice::ReadOnly));
        const QString service =
            QString::fromUtf8(packaged.readAll())
                .replace(
                    QRegularExpression(u"^@include (?!/)"_s, QRegularExpression::MultilineOption),
                    u"@include "_s + m_services.path() + u'/');
        QVERIFY(writeFile(m_services.filePath(u"quorvel"_s), service.toUtf8()));
        const QByteArray module = matrix.toUtf8();
        QVERIFY(writeFile(m_services.filePath(u"common-auth"_s), "auth required " + module + '\n'));
        QVERIFY(writeFile(m_services.filePath(u"common-account"_s),
                          "account required " + module + '\n'));
        // PAM loads "other" too; it refuses everything, so only the included files can pass.
        const QByteArray denied = deny.toUtf8();
        QVERIFY(writeFile(m_services.filePath(u"other"_s),
                          "auth required " + denied + "\naccount required " + denied + '\n'));
        QVERIFY(writeFile(m_services.filePath(u"passwd"_s),
                          userName().toUtf8() + ":correct-horse:quorvel\n"));
    }

    void password_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("passes");
        QTest::addRow("right password") << QByteArray("correct-horse\n") << true;
        QTest::addRow("wrong password") << QByteArray("battery-staple\n") << false;
        QTest::addRow("empty password") << QByteArray("\n") << false;
        QTest::addRow("right password with more") << QByteArray("correct-horse!\n") << false;
    }

    // Authentication and the account check, in the order of the presence check.
    void password()
    {
        QFETCH(QByteArray, typed);
        QFETCH(bool, passes);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All three together: without the service folder pam_wrapper spins forever.
        environment.insert(u"LD_PRELOAD"_s, m_wrapper);
        environment.insert(u"PAM_WRAPPER"_s, u"1"_s);
        environment.insert(u"PAM_WRAPPER_SERVICE_DIR"_s, m_services.path());
        environment.insert(u"PAM_MATRIX_PASSWD"_s, m_services.filePath(u"passwd"_s));
        QProcess pamtester;
        pamtester.setProcessEnvironment(environment);
        pamtester.start(u"pamtester"_s,
                        {u"quorvel"_s, userName(), u"authenticate"_s, u"acct_mgmt"_s});
        pamtester.write(typed);
        pamtester.closeWriteChannel();
        if (!pamtester.waitForFinished(20000)) {
            pamtester.kill();
            pamtester.waitForFinished();
            QFAIL("pamtester did not finish");
        }
        const QByteArray output =
            pamtester.readAllStandardOutput() + pamtester.readAllStandardError();
        QCOMPARE(pamtester.exitStatus(), QProcess::NormalExit);
        QVERIFY2((pamtester.exitCode() == 0) == passes, output);
    }
};

QTEST_GUILESS_MAIN(PamFileTest)
#include "tst_pamfile.moc"
