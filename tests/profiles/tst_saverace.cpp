// The profiles window's Save and a terminal's `quorvel edit` of one profile, over and over at
// the same time. Each side adds a line of its own to the text it started from: the stored text
// must end up with exactly the lines of the saves that said they saved, and every refused edit
// must have kept its text.
#include "EnvTextView.h"
#include "LibsecretSecretStore.h"
#include "OrphanAccounts.h"
#include "ProfileEditor.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TestStoreServices.h"
#include "XdgPreferenceStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace Qt::StringLiterals;

class SaveRaceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    LibsecretSecretStore m_secrets;

    QString dir(const QString& relative) const { return m_root.path() + u'/' + relative; }

    // `rounds` edits one after another, each adding the line "E<round>=1"; the loop prints the
    // edit's standard error and "exit <status>" after each.
    void startEdits(QProcess& loop, int rounds)
    {
        writeFile(dir(u"editor.sh"_s), "#!/bin/sh\nprintf 'E%s=1\\n' \"$ROUND\" >> \"$1\"\n");
        QFile::setPermissions(dir(u"editor.sh"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_s, dir(u"config"_s));
        environment.remove(u"VISUAL"_s);
        environment.insert(u"EDITOR"_s, dir(u"editor.sh"_s));
        loop.setProcessEnvironment(environment);
        loop.setChildProcessModifier([] { ::setsid(); });
        loop.setWorkingDirectory(dir(u"app"_s));
        loop.setProcessChannelMode(QProcess::MergedChannels);
        const QString script = uR"(i=0
while [ "$i" -lt "$2" ]; do
  ROUND=$i "$1" edit staging 2>&1
  echo "exit $?"
  i=$((i + 1))
done)"_s;
        loop.start(u"sh"_s,
                   {u"-c"_s, script, u"sh"_s, TestPaths::quorvelBinary(), QString::number(rounds)});
        QVERIFY(loop.waitForStarted());
    }

    // Gives up the editor's text for the stored one when the window found it changed
    // elsewhere, as the user may choose; true when it did.
    static bool takeTheirsIfChanged(ProfileEditor& editor)
    {
        auto* theirs = editor.findChild<QAbstractButton*>(u"keepTheirsButton"_s);
        if (!theirs || !theirs->isVisibleTo(&editor)) {
            return false;
        }
        theirs->click();
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QVERIFY(m_root.isValid());
    }

    void windowSaveAgainstTerminalEdit()
    {
        constexpr int rounds = 100;
        QVERIFY(QDir().mkpath(dir(u"app"_s)));
        writeFile(dir(u"app/.env"_s), "A=1\n");
        writeFile(dir(u"app/.env.staging"_s), "S=1\n");
        XdgPreferenceStore preferences(dir(u"config"_s));
        StoreServices services = testStoreServices(dir(u"config"_s));
        services.listWatcher =
            preferences.valueWatcher(QString::fromUtf16(ProjectList::applicationId),
                                     QString::fromUtf16(ProjectList::preferenceKey));
        Store store(std::move(services), loadPersistedProjects(preferences));
        QVERIFY(store.addProject(dir(u"app"_s)));
        const Project project = store.projects().constFirst();
        ProfileEditor editor(store, project, u"staging"_s);
        editor.resize(700, 500);
        editor.show();
        QTRY_COMPARE(editor.text(), u"S=1\n"_s);

        QProcess edits;
        startEdits(edits, rounds);
        QSet<QString> expected{u"S=1"_s};
        // Typed since the editor's text was last saved or given up.
        QSet<QString> typed;
        auto* view = editor.findChild<EnvTextView*>(u"envTextView"_s);
        for (int round = 0; round < rounds || edits.state() != QProcess::NotRunning; ++round) {
            if (takeTheirsIfChanged(editor)) {
                typed.clear();
            }
            const QString line = u"W"_s + QString::number(round) + u"=1"_s;
            view->moveCursor(QTextCursor::End);
            view->insertPlainText(line + u'\n');
            typed.insert(line);
            if (QCoro::waitFor(editor.save())) {
                expected += typed;
                typed.clear();
            }
            // What the window hears meanwhile (the list watcher, the end of the loop) is
            // delivered between two saves, as it is between two clicks.
            QTest::qWait(5);
        }
        QCOMPARE(edits.exitStatus(), QProcess::NormalExit);

        int refused = 0;
        const QString output = QString::fromUtf8(edits.readAll());
        static const QRegularExpression outcome(uR"(exit (\d+)\n)"_s);
        qsizetype from = 0;
        int round = 0;
        for (QRegularExpressionMatchIterator it = outcome.globalMatch(output); it.hasNext();
             ++round) {
            const QRegularExpressionMatch match = it.next();
            const QString said = output.mid(from, match.capturedStart() - from);
            from = match.capturedEnd();
            const QString line = u"E"_s + QString::number(round) + u"=1"_s;
            if (match.captured(1) == u"0") {
                expected.insert(line);
                continue;
            }
            QCOMPARE(match.captured(1), u"1"_s);
            ++refused;
            // The refused edit's text is kept where its message says.
            static const QRegularExpression kept(uR"(kept in (\S+);)"_s);
            const QRegularExpressionMatch keptIn = kept.match(said);
            QVERIFY2(keptIn.hasMatch(), qPrintable(said));
            QVERIFY2(readFile(keptIn.captured(1)).contains(line.toUtf8()), qPrintable(said));
        }
        QVERIFY2(round == rounds, qPrintable(output));
        qInfo("%d of %d edits were refused as changed meanwhile", refused, rounds);

        const std::optional<QString> stored =
            ProfileStorage::readProfile(m_secrets, project, u"staging"_s).text;
        QVERIFY(stored);
        const QStringList lines = stored->split(u'\n', Qt::SkipEmptyParts);
        // Each line once: no save was applied twice, none lost.
        QCOMPARE(QSet<QString>(lines.cbegin(), lines.cend()).size(), lines.size());
        QCOMPARE(QSet<QString>(lines.cbegin(), lines.cend()), expected);
        QCOMPARE(orphanAccounts(m_secrets, store.projects()), QStringList());
    }
};

QTEST_MAIN(SaveRaceTest)
#include "tst_saverace.moc"
