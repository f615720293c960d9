// `quorvel lint` and the count in `quorvel status` as a user meets them: the real binary on a real
// project list and the keyring of a private session; a protected profile asked for on a
// pseudo-terminal through pam_wrapper (password "correct-horse").
#include "PamWrapperEnvironment.h"
#include "QuorvelProcess.h"
#include "StoredProjects.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Started in a session of its own, so that it has no terminal to ask on.
Outcome runDetached(const QStringList& arguments, const QString& folder)
{
    // The variables go through withoutPamWrapper first; the one test that has to answer a password
    // prompt starts its process through TerminalRun instead.
    return runQuorvel(arguments, folder,
                      withoutPamWrapper(QProcessEnvironment::systemEnvironment()));
}

// Three kinds of line that other programs read otherwise, among lines that every one reads alike.
const QByteArray threeKinds = "PLAIN=value\n"
                              "COMMENT=secret-one # note\n"
                              "QUOTED='two words'\n"
                              "ESCAPED=\"secret\\ntwo\"\n"
                              "EXPANDED=${HOME}/secret-three\n";
const QByteArray threeKindsLint =
    "2: COMMENT: python-dotenv, node-dotenv, node --env-file, direnv, sh (inline comment)\n"
    "4: ESCAPED: python-dotenv, node-dotenv, node --env-file, direnv (escape)\n"
    "5: EXPANDED: python-dotenv, direnv, sh (expansion)\n";

// Put together as the test runs, so that nothing that scans sources for leaked tokens takes these
// for real ones.
const QByteArray liveKey = QByteArray("sk_") + "live_4eC39HqLyjWDarjtT1zdp7dc";
// Both tokens must keep at least eight characters: pastedTokensNeverPrinted slides a window of
// eight over them, and a shorter token would pass without one comparison.
const QByteArray accessToken = QByteArray("ghp_") + "16S6g21E760w4469S5867n343529Es690D2r";

const QByteArray notVerified = "The password check didn't succeed; nothing changed.\n";

} // namespace

// Each test builds its projects through m_projects, runs the binary in or near their folders and
// compares output and exit status: 3 when lines are read differently, 0 when none are, 1 when the
// command is refused.
class LintCommandTest : public QObject
{
    Q_OBJECT

private:
    // Declared before m_projects, whose initializer takes the path of this folder; members are
    // built in order of declaration, so swapping the two would read a folder not yet made.
    QTemporaryDir m_root;
    StoredProjects m_projects{m_root.path()};

    Project addProject(const QString& name, const QStringList& profiles)
    {
        return m_projects.add(name, profiles);
    }

    // Takes bytes, so that one constant can serve both as the content of .env and as a stored
    // text; they are decoded as UTF-8 here. False means the text was not stored, which callers
    // check with QVERIFY.
    bool storeText(const Project& project, const QString& profile, const QByteArray& text)
    {
        return m_projects.storeText(project, profile, QString::fromUtf8(text));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // These requirements stand in initTestCase because Qt Test runs it before the first
        // init(), which already clears stored projects; a failure or skip here keeps the other
        // test functions from running.
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QUORVEL_REQUIRE_PAM_WRAPPER();
        QVERIFY(m_root.isValid());
    }

    // Runs before every data row, not just every function, so each row can add a project named api
    // again.
    void init() { m_projects.clear(); }

    // One line per disagreement, never a value; .env unless a profile is named, and then the
    // profile's stored text rather than .env.
    void lint_data()
    {
        QTest::addColumn<QByteArray>("envText");
        QTest::addColumn<QByteArray>("profileText");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("expectedOut");
        QTest::addColumn<int>("expectedStatus");
        // A quoted value with a blank and a comment on its own line bring no finding. The first
        // four rows pair this text with threeKinds, in .env or in the profile, so reading the
        // wrong one changes both output and status.
        const QByteArray agreeing = "A=1\nB='two words'\n# a comment\n";
        QTest::addRow(".env") << threeKinds << agreeing << QStringList{u"lint"_s} << threeKindsLint
                              << 3;
        QTest::addRow(".env read alike everywhere")
            << agreeing << threeKinds << QStringList{u"lint"_s} << QByteArray() << 0;
        QTest::addRow("a profile")
            << agreeing << threeKinds << QStringList{u"lint"_s, u"dev"_s} << threeKindsLint << 3;
        QTest::addRow("a profile read alike everywhere")
            << threeKinds << agreeing << QStringList{u"lint"_s, u"dev"_s} << QByteArray() << 0;
        QTest::addRow("a file a shell refuses, and the lines after a background command")
            << QByteArray("A=1\nB=x&\nC=~/bin\nD='open\n") << agreeing << QStringList{u"lint"_s}
            << QByteArray("whole file: not read: sh (line 4: multi-line value)\n"
                          "4: D: python-dotenv (read differently)\n")
            << 3;
        QTest::addRow("lines after a background command")
            << QByteArray("A=1\nB=x&\nC=~/bin\n") << agreeing << QStringList{u"lint"_s}
            << QByteArray("2: B: sh (runs a command)\n3: C: sh (expansion)\n") << 3;
        // The key holds ESC ] 0 ; x BEL, the sequence by which terminals set a window title;
        // printed raw it would act on the user's terminal, so the finding describes the key
        // instead of naming it.
        QTest::addRow("a key with a control character, not shown")
            << QByteArray("K\x1b]0;x\x07=a # b\n") << agreeing << QStringList{u"lint"_s}
            << QByteArray("whole file: not read: direnv (line 1: key not taken)\n"
                          "1: key that is no name: python-dotenv, node-dotenv, node --env-file, "
                          "sh (inline comment, key not taken)\n")
            << 3;
    }

    void lint()
    {
        QFETCH(QByteArray, envText);
        QFETCH(QByteArray, profileText);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, expectedOut);
        QFETCH(int, expectedStatus);
        const Project project = addProject(u"api"_s, {u"dev"_s});
        writeFile(project.path + u"/.env"_s, envText);
        QVERIFY(storeText(project, u"dev"_s, profileText));
        // Running two levels below the project folder shows that lint finds the project, and its
        // .env, from a subfolder too.
        QDir().mkpath(project.path + u"/src/deep"_s);

        const Outcome outcome = runDetached(arguments, project.path + u"/src/deep"_s);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.out, expectedOut);
        QCOMPARE(outcome.status, expectedStatus);
        // Each line of threeKinds that gives a finding has "secret" in its value, so this also
        // fails if someone pastes a value into the expected output above.
        QVERIFY(!outcome.out.contains("secret"));
    }

    // Text pasted where an assignment belongs is told by its lines and what became of it: no
    // byte of it is printed, whichever reader takes it, or lines of it, for a key.
    void pastedTokensNeverPrinted_data()
    {
        QTest::addColumn<QByteArray>("envText");
        QTest::addColumn<QByteArray>("expectedOut");
        const QByteArray nodeTakesLines = "node --env-file (multi-line value, key not taken)\n";
        // Ends just before the line number, which each row supplies together with the rest of the
        // line.
        const QByteArray direnvStops = "whole file: not read: direnv (line ";
        // This has to stay a literal of its own: a hex escape swallows every hex digit after it,
        // so joined with the 3 that follows in the first row, \x93 would be read as \x933.
        const QByteArray to = "\xe2\x80\x93"; // the dash between the first and the last line
        QTest::addRow("a token on a line of its own")
            << "A=1\n" + accessToken + "\nB=2\n"
            << direnvStops + "2: key not taken)\n" + "2" + to +
                   "3: not an assignment: " + nodeTakesLines + "3: B: " + nodeTakesLines;
        QTest::addRow("tokens node reads as one key with the next line")
            << "A=1\n" + liveKey + "\n" + accessToken + " # comment\nexport B=2\n"
            << direnvStops + "2: key not taken)\n" + "2" + to +
                   "4: not an assignment: " + nodeTakesLines + "4: B: " + nodeTakesLines;
        // With no equals sign to reach, node makes no key of these lines; the finding for direnv
        // is the only one, and it still makes the status 3.
        QTest::addRow("only tokens, without any equals sign")
            << liveKey + "\n" + accessToken + "\n"
            << direnvStops + "1: key not taken)\n";
        QTest::addRow("a key with blanks")
            << "Bearer " + accessToken + "=v # c\n"
            << direnvStops + "1: key not taken)\n" +
                   "1: key that is no name: python-dotenv, node-dotenv, node --env-file, sh "
                   "(inline comment, blanks in a shell, key not taken)\n";
        // The bytes after "safe" are U+202E, which reverses the direction of the text shown after
        // it. Unlike the row above, the key has no blank, so "blanks in a shell" is missing from
        // the reasons.
        QTest::addRow("a key with a direction override")
            << "safe\xe2\x80\xae" + liveKey + "=v # c\n"
            << direnvStops + "1: key not taken)\n" +
                   "1: key that is no name: python-dotenv, node-dotenv, node --env-file, sh "
                   "(inline comment, key not taken)\n";
        QTest::addRow("export and a name alone")
            << QByteArray("export TOKEN\n") << direnvStops + "1: key not taken)\n";
    }

    void pastedTokensNeverPrinted()
    {
        QFETCH(QByteArray, envText);
        QFETCH(QByteArray, expectedOut);
        const Project project = addProject(u"api"_s, {u"dev"_s});
        writeFile(project.path + u"/.env"_s, envText);

        const Outcome outcome = runDetached({u"lint"_s}, project.path);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.out, expectedOut);
        QCOMPARE(outcome.status, 3);
        const QByteArray shown = outcome.out + outcome.err;
        for (const QByteArray& token : {liveKey, accessToken}) {
            // Any run of the token's characters long enough to tell it apart.
            for (qsizetype from = 0; from + 8 <= token.size(); ++from) {
                // A token of 40 characters gives 33 windows, starting at 0 to 32, so a token cut
                // short or printed in part is caught as well as a whole one.
                QVERIFY2(!shown.contains(token.mid(from, 8)), token.mid(from, 8).constData());
            }
        }
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("withEnv");
        QTest::addColumn<QByteArray>("expectedErr");
        QTest::addRow("no .env") << QStringList{u"lint"_s} << false
                                 << QByteArray("api/.env is missing or can't be read as text.\n");
        QTest::addRow("unknown profile")
            << QStringList{u"lint"_s, u"staging"_s} << true
            << QByteArray("No profile \xe2\x80\x9cstaging\xe2\x80\x9d in api. Profiles: dev\n");
        // The same valid name twice: the arguments are counted, not reduced to distinct profiles.
        QTest::addRow("two profiles")
            << QStringList{u"lint"_s, u"dev"_s, u"dev"_s} << true
            << QByteArray("quorvel lint: takes one profile at most (usage: quorvel lint "
                          "[<profile>])\n");
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, withEnv);
        QFETCH(QByteArray, expectedErr);
        const Project project = addProject(u"api"_s, {u"dev"_s});
        // The stored text has findings of its own, so in the row without .env a silent fall back
        // to the profile would show up as output and status 3.
        QVERIFY(storeText(project, u"dev"_s, threeKinds));
        if (withEnv) {
            writeFile(project.path + u"/.env"_s, threeKinds);
        }
        const Outcome outcome = runDetached(arguments, project.path);
        QCOMPARE(outcome.err, expectedErr);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.status, 1);
    }

    void outsideEveryProject()
    {
        // With a project in the list, the refusal comes from the folder the command runs in and
        // not from an empty list.
        addProject(u"api"_s, {u"dev"_s});
        QDir().mkpath(m_root.filePath(u"elsewhere"_s));
        const Outcome outcome = runDetached({u"lint"_s}, m_root.filePath(u"elsewhere"_s));
        QCOMPARE(outcome.status, 1);
        QVERIFY2(outcome.err.startsWith("Not inside a Quorvel project"), outcome.err.constData());
    }

    // A protected profile's lines name its keys, so they are shown only to its owner.
    void protectedProfile_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("shown");
        QTest::addRow("right password") << QByteArray("correct-horse\n") << true;
        QTest::addRow("wrong password") << QByteArray("battery-staple\n") << false;
    }

    void protectedProfile()
    {
        QFETCH(QByteArray, typed);
        QFETCH(bool, shown);
        const Project project = addProject(u"prot"_s, {u"production"_s});
        QVERIFY(storeText(project, u"production"_s, threeKinds));

        TerminalRun run;
        QVERIFY(run.start({u"lint"_s, u"production"_s}, project.path));
        QVERIFY2(run.waitFor("Password:"), run.shown.constData());
        QVERIFY(run.shown.contains("check \xe2\x80\x9cproduction\xe2\x80\x9d of prot"));
        // Asked before anything is typed: findings written ahead of the password would already
        // have given the key names away.
        QVERIFY(!run.outputWaiting());
        QVERIFY(run.type(typed));
        const std::optional<int> status = run.finish();
        // The status is a raw wait status, so WEXITSTATUS below means something only once the
        // process is known to have exited normally.
        QVERIFY(status && WIFEXITED(*status));
        QCOMPARE(run.out, shown ? threeKindsLint : QByteArray());
        QCOMPARE(run.err, shown ? QByteArray() : notVerified);
        QCOMPARE(WEXITSTATUS(*status), shown ? 3 : 1);
    }

    // status counts the lines of .env, in every project with --all.
    void statusCounts()
    {
        const Project api = addProject(u"api"_s, {u"dev"_s});
        const Project web = addProject(u"web"_s, {u"dev"_s});
        const Project calm = addProject(u"calm"_s, {u"dev"_s});
        // The three files give 3, 1 and 0 findings, which covers the plural, the singular and a
        // project left out. Lines are counted, not readers: COMMENT alone is read differently by
        // five.
        writeFile(api.path + u"/.env"_s, threeKinds);
        writeFile(web.path + u"/.env"_s, "A=a # b\n");
        writeFile(calm.path + u"/.env"_s, "A=1\n");
        // Each .env holds a profile's text: a text no profile has would be a warning of its own.
        QVERIFY(storeText(api, u"dev"_s, threeKinds));
        QVERIFY(storeText(web, u"dev"_s, "A=a # b\n"));
        QVERIFY(storeText(calm, u"dev"_s, "A=1\n"));
        const Outcome outcome = runDetached({u"status"_s, u"--all"_s}, m_root.path());
        QCOMPARE(outcome.status, 3);
        QVERIFY2(outcome.out.contains("api: 3 lines read differently elsewhere\n"),
                 outcome.out.constData());
        QVERIFY2(outcome.out.contains("web: 1 line reads differently elsewhere\n"),
                 outcome.out.constData());
        QVERIFY2(!outcome.out.contains("calm:"), outcome.out.constData());
    }
};

// A QCoreApplication is enough, as the tests drive a command-line process and open no window.
QTEST_GUILESS_MAIN(LintCommandTest)
#include "tst_lintcommand.moc"
