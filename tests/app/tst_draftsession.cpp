// Unsaved text outlives an end that nobody answers for: the real application, ended by a signal
// with text typed into the profiles window, leaves it as a draft in the keyring and nowhere
// else; started again, it offers the text back, and Discard forgets it.
#include "LibsecretSecretStore.h"
#include "ProfileDrafts.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// It is spent in full only when a helper hangs, since each wait ends as soon as its event comes.
constexpr int processWait = 30000; // milliseconds; only how long a stuck helper may take

QString helperBinary()
{
    return TestPaths::inBuild("tests/app/draft_session_helper");
}

// Every folder of the user's where a program might leave a file.
QStringList userFolders()
{
    QStringList folders;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QString folder = qEnvironmentVariable(name);
        if (!folder.isEmpty()) {
            folders.append(folder);
        }
    }
    // tempPath() falls back to the system's temporary folder when TMPDIR is unset, so that folder
    // is searched too. A folder listed twice does no harm beyond naming a file twice.
    folders.append(QDir::tempPath());
    return folders;
}

// Returns the paths of the files that contain the bytes. A file that can't be opened is passed
// over, so an empty list speaks for the readable files.
QStringList filesHolding(const QByteArray& text)
{
    QStringList holding;
    for (const QString& folder : userFolders()) {
        // Without QDir::Hidden the iterator would leave out dot files and folders such as .config,
        // where a program is most likely to write.
        QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) {
                holding.append(file.fileName());
            }
        }
    }
    return holding;
}

struct HelperRun
{
    QStringList lines;
    bool ended = false;
    int exitCode = -1;
};

} // namespace

// initTestCase() adds the project once through the real command and keeps its id. Each row of the
// other test then counts on a keyring without a draft, which the row before it restores by
// discarding its own.
class DraftSessionTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QUuid m_projectId;
    const QString m_profile = u"staging"_s;
    // What .env.staging holds at the import, and so the profile's stored text. Its line end puts
    // the typed text on a line of its own.
    const QByteArray m_stored = "A=staging\n";

    QString draftAccount() const { return ProfileDrafts::draftAccount(m_projectId, m_profile); }

    // Opens the keyring anew at each call, so it sees what the ended helper left there and nothing
    // remembered by this process.
    std::optional<QByteArray> storedDraft()
    {
        LibsecretSecretStore secrets;
        return secrets.read(QString::fromUtf16(ProfileStorage::profileService), draftAccount())
            .secret;
    }

    static void startHelper(QProcess& helper, const QList<std::pair<QString, QString>>& variables)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : variables) {
            environment.insert(name, value);
        }
        helper.setProcessEnvironment(environment);
        // Standard output carries the key:value lines that readUntil() collects. Standard error
        // goes to the test's own, so a warning can't get in between them.
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(helperBinary(), {});
    }

    // Reads the helper's lines until one is `until` or it ends.
    static QStringList readUntil(QProcess& helper, const QString& until)
    {
        QStringList lines;
        for (;;) {
            // Take the lines already buffered before waiting: waitForReadyRead() reports new data
            // only and could sit out its limit while the wanted line is here.
            while (helper.canReadLine()) {
                lines.append(QString::fromUtf8(helper.readLine()).trimmed());
                if (lines.last() == until) {
                    return lines;
                }
            }
            // An ended helper and a silent one both give back what was read so far, so the caller
            // must check that its line is among it.
            if (helper.state() == QProcess::NotRunning || !helper.waitForReadyRead(processWait)) {
                return lines;
            }
        }
    }

    // The last line with the key wins, and a key that never came gives an empty string. From
    // "banner:1" the value starts at index 7, past the colon.
    static QString valueOf(const QStringList& lines, const QString& key)
    {
        QString value;
        for (const QString& line : lines) {
            if (line.startsWith(key + u':')) {
                value = line.mid(key.size() + 1);
            }
        }
        return value;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        QVERIFY(QFile::exists(helperBinary()));
        const QString folder = m_root.path() + u"/web"_s;
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=default\n");
        writeFile(folder + u"/.env.staging"_s, m_stored);
        QProcess add;
        add.setWorkingDirectory(folder);
        add.start(TestPaths::quorvelBinary(), {u"add"_s, folder});
        // Gives the command an end of file on its standard input, so it can't wait there for an
        // answer.
        add.closeWriteChannel();
        QVERIFY(add.waitForFinished(processWait));
        QCOMPARE(add.exitCode(), 0);
        const PersistedProjects persisted = loadPersistedProjects(XdgPreferenceStore());
        QCOMPARE(persisted.projects.size(), 1);
        QVERIFY(persisted.projects.first().profiles.contains(m_profile));
        m_projectId = persisted.projects.first().id;
    }

    void endedUnaskedKeepsTheDraft_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("typed");
        QTest::addRow("SIGTERM") << SIGTERM << u"B=typed-before-sigterm"_s;
        QTest::addRow("SIGHUP") << SIGHUP << u"B=typed-before-sighup"_s;
        QTest::addRow("clean editor") << SIGTERM << QString();
    }

    void endedUnaskedKeepsTheDraft()
    {
        QFETCH(int, signalNumber);
        QFETCH(QString, typed);
        QProcess session;
        startHelper(session, {{u"DRAFT_PROFILE"_s, m_profile}, {u"DRAFT_TYPE"_s, typed}});
        QVERIFY(session.waitForStarted(processWait));
        QVERIFY(readUntil(session, u"ready"_s).contains(u"ready"_s));
        ::kill(pid_t(session.processId()), signalNumber);
        QVERIFY(session.waitForFinished(processWait));
        // QProcess reports a process killed by a signal's default action as CrashExit. NormalExit
        // with code 0 shows that the signal was handled and the application left in its own way.
        QCOMPARE(session.exitStatus(), QProcess::NormalExit);
        QCOMPARE(session.exitCode(), 0);

        const std::optional<QByteArray> draft = storedDraft();
        if (typed.isEmpty()) {
            QVERIFY(!draft);
            return;
        }
        QVERIFY(draft);
        QVERIFY(draft->endsWith(m_stored + typed.toUtf8()));
        QVERIFY(draft->contains(ProfileDrafts::fingerprint(m_stored)));
        // Only the typed text is searched for: m_stored lies in .env.staging under m_root and
        // would be found there.
        QCOMPARE(filesHolding(typed.toUtf8()), QStringList());

        // The next start offers the text back, unsaved, with its note; Discard forgets it.
        QProcess next;
        startHelper(next, {{u"DRAFT_PROFILE"_s, m_profile},
                           {u"DRAFT_OFFER"_s, u"1"_s},
                           {u"DRAFT_DISCARD"_s, u"1"_s}});
        QVERIFY(next.waitForStarted(processWait));
        const QStringList before = readUntil(next, u"discarded"_s);
        QVERIFY2(before.contains(u"discarded"_s), qPrintable(before.join(u'|')));
        // The text comes as base64 because it holds line ends, at which readUntil() would split
        // it.
        QCOMPARE(QByteArray::fromBase64(valueOf(before, u"text"_s).toLatin1()),
                 m_stored + typed.toUtf8());
        QCOMPARE(valueOf(before, u"banner"_s), u"1"_s);
        // Read to its end: the process has finished by then.
        const QStringList after = readUntil(next, QString());
        // waitForFinished() returns false for a process that has already ended, hence the look at
        // its state first.
        QVERIFY(next.state() == QProcess::NotRunning || next.waitForFinished(processWait));
        QCOMPARE(next.exitStatus(), QProcess::NormalExit);
        QCOMPARE(next.exitCode(), 0);
        QCOMPARE(valueOf(after, u"unsaved"_s), u"0"_s);
        QVERIFY(!storedDraft());
    }
};

QTEST_GUILESS_MAIN(DraftSessionTest)
#include "tst_draftsession.moc"
