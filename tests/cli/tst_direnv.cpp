// The direnv library from the source tree, loaded by Debian's direnv in a throwaway HOME, with
// the real quorvel binary and the keyring of a private session.
#include "LibsecretSecretStore.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "XdgPreferenceStore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Outcome
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Outcome runIn(const QString& folder, const QProcessEnvironment& environment, const QString& program,
              const QStringList& arguments)
{
    QProcess process;
    process.setChildProcessModifier([] { ::setsid(); });
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The data folder of the keyring daemon that answers on this session's bus: the folder whose
// login keyring changes when a profile is saved. The test's own XDG_DATA_HOME is another.
QString keyringDataFolder()
{
    const Outcome owner =
        runIn(QDir::currentPath(), QProcessEnvironment::systemEnvironment(), u"gdbus"_s,
              {u"call"_s, u"--session"_s, u"--dest"_s, u"org.freedesktop.DBus"_s,
               u"--object-path"_s, u"/org/freedesktop/DBus"_s, u"--method"_s,
               u"org.freedesktop.DBus.GetConnectionUnixProcessID"_s, u"org.freedesktop.secrets"_s});
    const QRegularExpressionMatch pid =
        QRegularExpression(u"uint32 (\\d+)"_s).match(QString::fromUtf8(owner.out));
    if (!pid.hasMatch())
        return QString();
    for (const QByteArray& entry :
         readFile(u"/proc/"_s + pid.captured(1) + u"/environ"_s).split('\0')) {
        if (entry.startsWith("XDG_DATA_HOME="))
            return QFile::decodeName(entry.mid(14));
    }
    return QString();
}

// The environment a shell has once it applied what `direnv export json` printed.
QProcessEnvironment applied(QProcessEnvironment environment, const QByteArray& exportJson)
{
    const QJsonObject changes = QJsonDocument::fromJson(exportJson).object();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isNull())
            environment.remove(it.key());
        else
            environment.insert(it.key(), it.value().toString());
    }
    return environment;
}

// direnv compares modification times in whole seconds: a change in the second of the last
// load would pass unseen, so the next change waits for the next second.
bool waitForNextSecond()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return QTest::qWaitFor([now] { return QDateTime::currentSecsSinceEpoch() > now; }, 2000);
}

} // namespace

class DirenvTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    LibsecretSecretStore m_secrets;
    QProcessEnvironment m_environment;
    Project m_project;

    bool storeStaging(const QString& text)
    {
        return ProfileStorage::keychainWrite(
            m_secrets, text, ProfileStorage::profileAccount(m_project.id, u"staging"_s));
    }

    Outcome direnv(const QStringList& arguments, const QProcessEnvironment& environment)
    {
        return runIn(m_project.path, environment, u"direnv"_s, arguments);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        if (QStandardPaths::findExecutable(u"direnv"_s).isEmpty())
            QSKIP("direnv is not installed (run scripts/install-deps.sh)");
        QVERIFY(m_root.isValid());
        const QString keyringData = keyringDataFolder();
        QVERIFY(!keyringData.isEmpty());
        QVERIFY(QFileInfo::exists(keyringData + u"/keyrings/login.keyring"_s));

        // direnv reads its own direnvrc from the test's config folder; quorvel is found in PATH.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QVERIFY(QDir().mkpath(config + u"/direnv"_s));
        writeFile(config + u"/direnv/direnvrc"_s,
                  "source '" + TestPaths::inSource("packaging/direnvrc").toUtf8() + "'\n");
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(u"PATH"_s, QFileInfo(TestPaths::quorvelBinary()).path() + u':' +
                                            m_environment.value(u"PATH"_s));
        m_environment.insert(u"XDG_DATA_HOME"_s, keyringData);
        m_environment.remove(u"DIRENV_DIR"_s);
        m_environment.remove(u"DIRENV_WATCHES"_s);
        m_environment.remove(u"DIRENV_DIFF"_s);

        m_project.id = QUuid::createUuid();
        m_project.name = u"app"_s;
        m_project.path = m_root.filePath(u"app"_s);
        m_project.profiles = {u"default"_s, u"staging"_s};
        QVERIFY(QDir().mkpath(m_project.path));
        XdgPreferenceStore preferences;
        saveProjects(preferences, {m_project});
        writeFile(m_project.path + u"/.envrc"_s, "use quorvel staging\n");
        QCOMPARE(direnv({u"allow"_s, m_project.path}, m_environment).status, 0);
    }

    void commandsSeeTheProfile_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addRow("plain") << u"staging-value"_s;
        QTest::addRow("quotes and dollar") << u"it's \"$HOME\" `id` \\"_s;
        QTest::addRow("blanks") << u"  a  b  "_s;
    }

    void commandsSeeTheProfile()
    {
        QFETCH(QString, value);
        QVERIFY(storeStaging(u"NAME='"_s + value + u"'\n"_s));
        const Outcome outcome =
            direnv({u"exec"_s, m_project.path, u"printenv"_s, u"NAME"_s}, m_environment);
        QVERIFY2(outcome.status == 0, outcome.err.constData());
        QCOMPARE(outcome.out, value.toUtf8() + '\n');
    }

    // A saved profile shows at the next prompt: the keyring's file is watched.
    void reloadsWhenAProfileIsSaved()
    {
        QVERIFY(storeStaging(u"NAME=before\n"_s));
        const Outcome loaded = direnv({u"export"_s, u"json"_s}, m_environment);
        QVERIFY2(loaded.status == 0, loaded.err.constData());
        const QProcessEnvironment shell = applied(m_environment, loaded.out);
        QCOMPARE(shell.value(u"NAME"_s), u"before"_s);
        QCOMPARE(direnv({u"export"_s, u"json"_s}, shell).out.trimmed(), QByteArray());

        QVERIFY(waitForNextSecond());
        QVERIFY(storeStaging(u"NAME=after\n"_s));
        const Outcome reloaded = direnv({u"export"_s, u"json"_s}, shell);
        QCOMPARE(applied(shell, reloaded.out).value(u"NAME"_s), u"after"_s);
    }

    // A profile renamed away (the project list rewritten) is noticed too, and fails loudly.
    void reloadsWhenTheProjectListChanges()
    {
        QVERIFY(storeStaging(u"NAME=listed\n"_s));
        const Outcome loaded = direnv({u"export"_s, u"json"_s}, m_environment);
        const QProcessEnvironment shell = applied(m_environment, loaded.out);
        QCOMPARE(shell.value(u"NAME"_s), u"listed"_s);

        QVERIFY(waitForNextSecond());
        Project renamed = m_project;
        renamed.profiles = {u"default"_s, u"stage"_s};
        XdgPreferenceStore preferences;
        saveProjects(preferences, {renamed});
        const Outcome reloaded = direnv({u"export"_s, u"json"_s}, shell);
        saveProjects(preferences, {m_project});
        QVERIFY2(reloaded.err.contains("No profile \xe2\x80\x9cstaging\xe2\x80\x9d in app."),
                 reloaded.err.constData());
        QVERIFY(!applied(shell, reloaded.out).contains(u"NAME"_s));
    }
};

QTEST_GUILESS_MAIN(DirenvTest)
#include "tst_direnv.moc"
