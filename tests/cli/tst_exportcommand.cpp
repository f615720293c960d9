// `quorvel export` as a user meets it: the real binary on a real project list and the keyring of
// a private session, its output evaluated by real bash, dash and fish; protected profiles asked
// for on a pseudo-terminal through pam_wrapper (password "correct-horse").
#include "DotEnv.h"
#include "LibsecretSecretStore.h"
#include "PamWrapperEnvironment.h"
#include "PrintableAscii.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "QuorvelProcess.h"
#include "TestEnvironment.h"
#include "TestPaths.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Chooses the environment runDetached gives the child: asked passes the test's own environment on
// unchanged, while notAsked, the default, passes what withoutPamWrapper makes of it. A test of a
// protected profile has to say asked.
enum class Password
{
    notAsked,
    asked,
};

// Started in a session of its own, so that it has no terminal to ask on.
Outcome runDetached(const QString& program, const QStringList& arguments, const QString& folder,
                    Password password = Password::notAsked)
{
    QProcess process;
    // The modifier runs in the child between fork and exec, where just async-signal-safe calls are
    // allowed; setsid is one. Without it the child would keep the controlling terminal of whoever
    // runs the tests and could ask for a password there.
    process.setChildProcessModifier([] { ::setsid(); });
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    process.setProcessEnvironment(password == Password::asked ? environment
                                                              : withoutPamWrapper(environment));
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // The child reads end of file on its standard input at once, so a program that tries to read
    // from it can't block the test.
    process.closeWriteChannel();
    return finish(process);
}

// Set during static initialisation, before main has created the application object, so
// quorvelBinary() must work without one.
const QString quorvel = TestPaths::quorvelBinary();
// The full text on standard error, line feed included, that both a refused password and a missing
// terminal must give; the tests compare it byte for byte.
const QByteArray notVerified = "The password check didn't succeed; nothing changed.\n";

} // namespace

// The tests share one temporary folder, one keyring and one project list. init() empties the list
// before each row but leaves folders and stored texts in place; that works because mkpath accepts
// a folder that exists and addProject gives each project a new id.
class ExportCommandTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    LibsecretSecretStore m_secrets;
    // The list as last saved. saveProjects is handed the whole list, so this copy and the stored
    // one have to change together, as they do in addProject and init.
    QList<Project> m_projects;

    // Creates the folder, appends the project and saves the list, then returns a copy whose id
    // storeText needs. The folder must be real because quorvel is started in it: the export
    // commands name no project, so the working folder is what tells which one is meant.
    Project addProject(const QString& name, const QStringList& profiles)
    {
        const QString folder = m_root.filePath(name);
        QDir().mkpath(folder);
        Project project;
        // Rows of one test reuse the project's name and folder. The new id gives each its own
        // keyring account, so a text stored for an earlier row can't be read in a later one.
        project.id = QUuid::createUuid();
        project.name = name;
        project.path = folder;
        project.profiles = profiles;
        m_projects.append(project);
        XdgPreferenceStore preferences;
        saveProjects(preferences, m_projects);
        return project;
    }

    // Stores dotenv text for one profile under an account made from the project's id, so
    // addProject has to come first. Callers check the result: a failed write would otherwise show
    // up later as a puzzling difference in the output.
    bool storeText(const Project& project, const QString& profile, const QString& text)
    {
        return ProfileStorage::keychainWrite(m_secrets, text,
                                             ProfileStorage::profileAccount(project.id, profile));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QUORVEL_REQUIRE_PAM_WRAPPER();
        QVERIFY(m_root.isValid());
        // A skip in initTestCase skips the whole class, so this loop names the shells roundTrip
        // can't do without. zsh is not among them; shellsOwnVariablesLeftOut looks for it itself.
        for (const QString& shell : {u"bash"_s, u"dash"_s, u"fish"_s}) {
            if (QStandardPaths::findExecutable(shell).isEmpty()) {
                QSKIP(qPrintable(shell + u" is not installed (run scripts/install-deps.sh)"_s));
            }
        }
    }

    // Qt Test calls this before each test function and each data row. Without it the second row of
    // roundTrip would find two projects for the same folder, the older one with the previous row's
    // value.
    void init()
    {
        m_projects.clear();
        XdgPreferenceStore preferences;
        saveProjects(preferences, m_projects);
    }

    // A profile's value, as the dotenv reader gives it, comes back the same from every reader
    // of every format.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addRow("plain") << u"abc"_s;
        QTest::addRow("empty") << QString();
        QTest::addRow("single quotes") << u"it's 'quoted'"_s;
        QTest::addRow("double quotes") << u"say \"hi\""_s;
        QTest::addRow("backquote") << u"`id`"_s;
        QTest::addRow("dollar") << u"$HOME ${HOME} $(id)"_s;
        QTest::addRow("backslashes") << u"a\\b\\\\c\\"_s;
        QTest::addRow("blanks") << u"  a  b  "_s;
        QTest::addRow("hash") << u"a #b"_s;
        QTest::addRow("equals") << u"a=b="_s;
        QTest::addRow("tabs") << u"\ta\tb\t"_s;
        QTest::addRow("non-ASCII") << u"Grüße 東京 \U0001F44D"_s;
        QTest::addRow("every printable ASCII character") << everyPrintableAscii();
    }

    void roundTrip()
    {
        QFETCH(QString, value);
        const Project project = addProject(u"round"_s, {u"p"_s});
        // The reader takes one pair of outer quotes off and nothing else, whatever is inside.
        QVERIFY(storeText(project, u"p"_s, u"V='"_s + value + u"'\nOTHER=1\n"_s));
        // Checks the stored text by itself first, so that a later difference points at the export
        // and not at the input. For the single quotes row the line is V='it's 'quoted'' and the
        // reader must give it's 'quoted', inner quotes kept.
        QCOMPARE(DotEnv::parse(u"V='"_s + value + u"'"_s).value(u"V"_s), value);
        // printenv ends the value with one line feed. The comparison is on whole bytes, so blanks
        // and tabs at the end of a value count too.
        const QByteArray printed = value.toUtf8() + '\n';

        for (const QString& shell : {u"bash"_s, u"dash"_s}) {
            // After -c and the script, the next argument becomes $0, so the binary's path needs no
            // quoting inside the script. The double quotes around the substitution keep the shell
            // from splitting the text or expanding patterns before eval sees it. No format is
            // given here, which must mean sh.
            const Outcome outcome =
                runDetached(shell, {u"-c"_s, u"eval \"$(\"$0\" export p)\"; printenv V"_s, quorvel},
                            project.path);
            QCOMPARE(outcome.err, QByteArray());
            QCOMPARE(outcome.out, printed);
        }
        // fish puts the extra arguments in argv, counted from 1, and --no-config keeps the user's
        // own settings out. Its command substitution splits at line feeds, and eval joins the
        // pieces with blanks.
        const Outcome fish =
            runDetached(u"fish"_s,
                        {u"--no-config"_s, u"-c"_s,
                         u"eval ($argv[1] export p --format fish); printenv V"_s, quorvel},
                        project.path);
        QCOMPARE(fish.err, QByteArray());
        QCOMPARE(fish.out, printed);

        const Outcome json =
            runDetached(quorvel, {u"export"_s, u"p"_s, u"--format"_s, u"json"_s}, project.path);
        QCOMPARE(json.status, 0);
        // Compares the whole object, so an extra or missing variable fails as well as a changed
        // value; the order of the keys plays no part.
        QCOMPARE(QJsonDocument::fromJson(json.out).object().toVariantHash(),
                 (QVariantHash{{u"V"_s, value}, {u"OTHER"_s, u"1"_s}}));

        // The joined spelling --format=json must give the same bytes as the two separate arguments
        // above.
        const Outcome joined =
            runDetached(quorvel, {u"export"_s, u"p"_s, u"--format=json"_s}, project.path);
        QCOMPARE(joined.err, QByteArray());
        QCOMPARE(joined.out, json.out);
        QCOMPARE(joined.status, 0);

        // Here the option stands before the profile, which must make no difference to how the
        // arguments are read.
        const Outcome dotenv =
            runDetached(quorvel, {u"export"_s, u"--format"_s, u"dotenv"_s, u"p"_s}, project.path);
        QCOMPARE(dotenv.status, 0);
        QCOMPARE(DotEnv::parse(QString::fromUtf8(dotenv.out)),
                 (QHash<QString, QString>{{u"V"_s, value}, {u"OTHER"_s, u"1"_s}}));
    }

    // Names a shell cannot take are left out with a line each on standard error, which never
    // shows a value; what can be exported still is.
    void namesTheShellCannotTake()
    {
        const Project project = addProject(u"names"_s, {u"p"_s});
        QVERIFY(storeText(project, u"p"_s,
                          u"1A=first-secret\nA-B=second-secret\nGOOD=g\nB.C=third-secret\n"_s));
        const Outcome outcome = runDetached(quorvel, {u"export"_s, u"p"_s}, project.path);
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.out, QByteArray("export GOOD='g'\n"));
        // trimmed() takes off the last line feed, which would otherwise add an empty fourth
        // element. The size check comes before the indexing because a failed QCOMPARE returns from
        // the test.
        const QList<QByteArray> lines = outcome.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("quorvel export: left out 1A: "));
        QVERIFY(lines[1].startsWith("quorvel export: left out A-B: "));
        QVERIFY(lines[2].startsWith("quorvel export: left out B.C: "));
        // Each value that belongs to a left-out name contains this word, so one search covers the
        // three of them.
        QVERIFY(!outcome.err.contains("secret"));
    }

    // A profile holding the shells' own variables, as a cloned project's .env can: each is left
    // out with its line, the rest is evaluated, and the shell is still the user it was. UID is
    // fish's to give to programs; zsh run as root would take it as the user to become.
    void shellsOwnVariablesLeftOut_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("printed");
        QTest::addColumn<QByteArray>("why");
        QTest::addRow("sh") << u"sh"_s << QByteArray("export GOOD='g'\n")
                            << QByteArray("bash, zsh or dash uses it itself");
        QTest::addRow("fish") << u"fish"_s << QByteArray("set -gx GOOD 'g'; set -gx UID '65534'\n")
                              << QByteArray("fish uses it itself");
    }

    void shellsOwnVariablesLeftOut()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, printed);
        QFETCH(QByteArray, why);
        const Project project = addProject(u"own"_s, {u"p"_s});
        QVERIFY(storeText(project, u"p"_s, u"GOOD=g\nPWD=/\nUID=65534\nhistory=x\nstatus=1\n"_s));
        const Outcome outcome =
            runDetached(quorvel, {u"export"_s, u"p"_s, u"--format"_s, format}, project.path);
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.out, printed);
        // Builds the expected warnings in the order of the sorted names, capitals before small
        // letters: PWD, UID, history, status. For fish the UID line is missing, since fish exports
        // that variable.
        QByteArray lines;
        for (const char* name : {"PWD", "UID", "history", "status"}) {
            if (format == u"sh" || QByteArray(name) != "UID") {
                lines += "quorvel export: left out " + QByteArray(name) + ": " + why + '\n';
            }
        }
        QCOMPARE(outcome.err, lines);

        // For user 1000 this is "g\n1000\n": GOOD has arrived and id -u still reports the user the
        // test runs as.
        const QByteArray expected = "g\n" + QByteArray::number(::getuid()) + '\n';
        // The first element of each list is the program and the rest are its arguments. zsh gets
        // -f so that it reads no startup files of the user's.
        const QList<QStringList> evaluations =
            format == u"fish"
                ? QList<QStringList>{{u"fish"_s, u"--no-config"_s, u"-c"_s,
                                      u"eval ($argv[1] export p --format fish); printenv GOOD; "
                                      u"id -u"_s,
                                      quorvel}}
                : QList<QStringList>{
                      {u"bash"_s, u"-c"_s, u"eval \"$(\"$0\" export p)\"; printenv GOOD; id -u"_s,
                       quorvel},
                      {u"zsh"_s, u"-f"_s, u"-c"_s,
                       u"eval \"$(\"$0\" export p)\"; printenv GOOD; id -u"_s, quorvel}};
        for (const QStringList& evaluation : evaluations) {
            if (QStandardPaths::findExecutable(evaluation.constFirst()).isEmpty()) {
                QSKIP(qPrintable(evaluation.constFirst() +
                                 u" is not installed (run scripts/install-deps.sh)"_s));
            }
            const Outcome shell =
                runDetached(evaluation.constFirst(), evaluation.mid(1), project.path);
            // Standard error passes through the command substitution, so quorvel's warnings are
            // expected here and nothing more; a complaint from the shell, such as one about a
            // read-only variable, would fail the comparison.
            QCOMPARE(shell.err, lines);
            QCOMPARE(shell.out, expected);
        }
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("expectedErr");
        // The literal is cut in two after \x9c because a hex escape takes in as many hex digits as
        // follow: with "bash" directly behind it, the b and a would be read as part of the escape.
        QTest::addRow("unknown format")
            << QStringList{u"export"_s, u"p"_s, u"--format"_s, u"bash"_s}
            << QByteArray("quorvel export: no format \xe2\x80\x9c"
                          "bash\xe2\x80\x9d; sh, fish, json or dotenv (usage: quorvel export <p> "
                          "[--format <f>])\n");
        QTest::addRow("format without a value")
            << QStringList{u"export"_s, u"p"_s, u"--format"_s}
            << QByteArray("quorvel export: --format needs a value (usage: quorvel export <p> "
                          "[--format <f>])\n");
        // An empty value after the equals sign is still a value, so it is reported as a format
        // with an empty name, unlike the row above, where the value is absent.
        QTest::addRow("format given empty after =")
            << QStringList{u"export"_s, u"p"_s, u"--format="_s}
            << QByteArray("quorvel export: no format \xe2\x80\x9c\xe2\x80\x9d; sh, fish, json or "
                          "dotenv (usage: quorvel export <p> [--format <f>])\n");
        QTest::addRow("unknown option with a value")
            << QStringList{u"export"_s, u"p"_s, u"--shape=json"_s}
            << QByteArray("quorvel export: unknown option --shape (usage: quorvel export <p> "
                          "[--format <f>])\n");
        QTest::addRow("no profile") << QStringList{u"export"_s}
                                    << QByteArray("quorvel export: needs one profile (usage: "
                                                  "quorvel export <p> [--format <f>])\n");
        QTest::addRow("two profiles") << QStringList{u"export"_s, u"p"_s, u"q"_s}
                                      << QByteArray("quorvel export: needs one profile (usage: "
                                                    "quorvel export <p> [--format <f>])\n");
        // The name holds an escape and a bell character. They must appear as \x1b and \x07 in the
        // message, so that a terminal shows them instead of obeying them.
        QTest::addRow("unknown profile, escaped")
            << QStringList{u"export"_s, u"x\u001b]0;t\u0007"_s}
            << QByteArray("No profile \xe2\x80\x9cx\\x1b]0;t\\x07\xe2\x80\x9d in fails. "
                          "Profiles: p\n");
    }

    // Every row must leave standard output empty and end with status 1, so a shell evaluating the
    // output runs nothing. The project's name and its one profile are part of the last row's
    // expected message.
    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, expectedErr);
        const Project project = addProject(u"fails"_s, {u"p"_s});
        QVERIFY(storeText(project, u"p"_s, u"A=1\n"_s));
        const Outcome outcome = runDetached(quorvel, arguments, project.path);
        QCOMPARE(outcome.err, expectedErr);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.status, 1);
    }

    // The password is asked before anything is printed: a refused export prints nothing at all.
    void protectedProfileOnTerminal_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("exports");
        QTest::addRow("right password") << QByteArray("correct-horse\n") << true;
        QTest::addRow("wrong password") << QByteArray("battery-staple\n") << false;
        // A terminal in line mode turns this byte, typed on an empty line, into end of file, so
        // the password prompt gets no answer at all.
        QTest::addRow("end of input") << QByteArray("\x04") << false;
    }

    void protectedProfileOnTerminal()
    {
        QFETCH(QByteArray, typed);
        QFETCH(bool, exports);
        // addProject sets no flag for protection, so keep the profile name production: the tests
        // whose profile is called p export without being asked.
        const Project project = addProject(u"prot"_s, {u"production"_s});
        QVERIFY(storeText(project, u"production"_s, u"SECRET=s3cret\n"_s));

        TerminalRun run;
        QVERIFY(run.start({u"export"_s, u"production"_s}, project.path));
        QVERIFY2(run.waitFor("Password:"), run.shown.constData());
        QVERIFY(run.shown.contains("export \xe2\x80\x9cproduction\xe2\x80\x9d of prot"));
        // This has to stand between the prompt and the typing: it looks at standard output while
        // quorvel is still waiting for the password, which is when nothing may have been printed.
        QVERIFY(!run.outputWaiting());
        QVERIFY(run.type(typed));

        const std::optional<int> status = run.finish();
        // The optional is tested before it is read. It holds a raw wait status, so WIFEXITED must
        // hold before WEXITSTATUS means anything; exit code 1, for example, arrives as 256.
        QVERIFY(status && WIFEXITED(*status));
        if (exports) {
            QCOMPARE(run.out, QByteArray("export SECRET='s3cret'\n"));
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(WEXITSTATUS(*status), 0);
        } else {
            QCOMPARE(run.out, QByteArray());
            QCOMPARE(run.err, notVerified);
            QCOMPARE(WEXITSTATUS(*status), 1);
        }
        // What the terminal showed is kept apart from standard output, so this holds for the
        // successful export too: the value goes to the output and not to the screen.
        QVERIFY(!run.shown.contains("s3cret"));
    }

    // Keeps the PAM wrapper's environment, as the terminal test does, but gives the child no
    // terminal to ask on. The refusal must look the same as after a wrong password.
    void protectedProfileWithoutTerminal()
    {
        const Project project = addProject(u"prod-api"_s, {u"production"_s});
        QVERIFY(storeText(project, u"production"_s, u"SECRET=s3cret\n"_s));
        const Outcome outcome =
            runDetached(quorvel, {u"export"_s, u"production"_s}, project.path, Password::asked);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.err, notVerified);
        QCOMPARE(outcome.status, 1);
    }
};

QTEST_GUILESS_MAIN(ExportCommandTest)
#include "tst_exportcommand.moc"
