// The command line as a user meets it: the real quorvel binary, real project list files, the
// real keyring of a private session and PAM through pam_wrapper (password "correct-horse").
#include "BrokenOutput.h"
#include "CommandLine.h"
#include "LibsecretSecretStore.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "QuorvelProcess.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// There is no line feed at the end, so each comparison adds its own. Help prints this text first
// and its other commands after it, while a `run` that lacks a profile prints it alone on stderr.
const QByteArray usage =
    "usage: quorvel list                       profiles of the project you're in (* = active)\n"
    "       quorvel run <profile> -- <cmd\xe2\x80\xa6>    run <cmd> with that profile's variables, "
    "without touching .env";
const QByteArray notInside = "Not inside a Quorvel project. Add this folder with "
                             "\xe2\x80\x9cquorvel add\xe2\x80\x9d or from the Quorvel menu.\n";
// The curly quotes are written as UTF-8 bytes, because output is compared byte for byte. Joining
// the word at run time also keeps it out of the escape: in a literal, the d and e of "\x9cdev"
// would be read as further hex digits.
QByteArray quotedWord(const QByteArray& word)
{
    return "\xe2\x80\x9c" + word + "\xe2\x80\x9d";
}

// Two outcomes are kept apart. This line is for a prompt that got no answer, such as no terminal
// or end of input; the next is for an answer that was wrong, the empty password included.
const QByteArray cancelled = "The password check was cancelled; nothing ran.\n";
const QByteArray checkFailed = "The password check failed; nothing ran.\n";

// The signal state of a caller that a started command must find again: SIGHUP and SIGUSR1
// ignored, SIGUSR2 and SIGWINCH blocked, everything else at its default, SIGPIPE included.
void setCallerSignals()
{
    // This runs in the child before exec, so it sets up what the started program inherits. The
    // results of sigaction are not looked at, because the loop also passes SIGKILL and SIGSTOP,
    // whose dispositions the kernel refuses to change.
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    for (int signo = 1; signo < NSIG; ++signo) {
        // Exec resets caught signals to their default but leaves ignored ones ignored, so SIG_IGN
        // is the disposition a started command can inherit.
        action.sa_handler = signo == SIGHUP || signo == SIGUSR1 ? SIG_IGN : SIG_DFL;
        ::sigaction(signo, &action, nullptr);
    }
    // SIG_SETMASK replaces the whole mask instead of adding to it. Signals that the test runner
    // happened to block are therefore unblocked, and the result is the same in whatever
    // environment the test runs.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    sigaddset(&blocked, SIGWINCH);
    ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
}

// The kernel prints these masks in hex with signal n at bit n-1. SIGUSR2 is 12 and gives 0x800,
// SIGWINCH is 28 and gives 0x8000000, together 8000800. SIGHUP is 1 and gives 0x1, SIGUSR1 is 10
// and gives 0x200, together 201.
const QByteArray callerSignalLines = "SigBlk:\t0000000008000800\n"  // SIGUSR2, SIGWINCH
                                     "SigIgn:\t0000000000000201\n"; // SIGHUP, SIGUSR1

void allowCoreFiles()
{
    // Raising the hard limit needs privilege unless it is unlimited already, so the test that uses
    // this checks the limit first. On failure the process leaves through _exit, which skips the
    // exit handlers inherited from the test.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_CORE, &unlimited) != 0) {
        ::_exit(126);
    }
}

} // namespace

// The tests prepare state in this process and then look at it through a separate quorvel process.
// addProject writes the project list, storeText puts a profile's text in the keyring under the
// project's id, and the binary is started in some folder to find both again. A project must
// therefore be added before its text is stored. The checks then compare stdout, stderr and exit
// status, mostly byte for byte.
class CommandLineTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run and goes when the test object does. Folders made by one test
    // are still there for the next, which is why several tests remove theirs at the end.
    QTemporaryDir m_root;
    LibsecretSecretStore m_secrets;
    // This is the in-memory copy of the stored project list. addProject appends to it and then
    // saves the whole of it, so projects added earlier in a test stay in the file.
    QList<Project> m_projects;

    QString dir(const QString& relative) const { return m_root.path() + u'/' + relative; }

    // The returned reference points into m_projects, and another addProject or a clear can
    // invalidate it. Callers copy the project, or add no further one while they hold the
    // reference.
    Project& addProject(const QString& relative, const QStringList& profiles,
                        std::optional<QString> active = std::nullopt)
    {
        QDir().mkpath(dir(relative));
        Project project;
        project.id = QUuid::createUuid();
        // The name is the last part of the path, so "w/app/inner" becomes "inner". That is how a
        // test can give a project a name with control characters: it makes a folder called that.
        project.name = QDir(dir(relative)).dirName();
        project.path = dir(relative);
        project.profiles = profiles;
        project.active = std::move(active);
        m_projects.append(project);
        XdgPreferenceStore preferences;
        saveProjects(preferences, m_projects);
        return m_projects.last();
    }

    // QVERIFY returns from the function it stands in, here only the helper. A write that fails
    // marks the test as failed, but the caller still goes on, so later failures in the same test
    // may only follow from this one.
    void storeText(const Project& project, const QString& profile, const QString& text)
    {
        QVERIFY(ProfileStorage::keychainWrite(m_secrets, text,
                                              ProfileStorage::profileAccount(project.id, profile)));
    }

    // Without an environment of its own the child gets the one this test runs in, and with it the
    // same keyring, configuration folder and PAM setup. A test that changes a variable passes a
    // modified copy, which leaves this process as it was.
    Outcome
    quorvel(const QStringList& arguments, const QString& workingDirectory,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        return runQuorvel(arguments, workingDirectory, environment);
    }

private Q_SLOTS:
    // A failure or a skip here keeps the tests below from running. That matters because init
    // replaces the stored project list with an empty one and the tests write secrets to whatever
    // keyring the session has.
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QUORVEL_REQUIRE_PAM_WRAPPER();
        QVERIFY(m_root.isValid());
    }

    // Qt Test calls this before each test function and again before each data row. Without it a
    // row would find the projects of the row before it at the same paths, and the first entry for
    // a folder wins. The keyring is not emptied: each added project gets a new id, so older texts
    // no longer match.
    void init()
    {
        m_projects.clear();
        XdgPreferenceStore preferences;
        saveProjects(preferences, m_projects);
    }

    // The desktop entries start the tray with no argument; a session manager that restarts it
    // adds -session, and Qt's own options are the user's to give it.
    void applicationArgumentsAreNotClaimed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("nothing") << QStringList{};
        QTest::addRow("a session manager's restart") << QStringList{u"-session"_s, u"10ab"_s};
        QTest::addRow("a platform, with two dashes")
            << QStringList{u"--platform"_s, u"offscreen"_s};
        QTest::addRow("a style") << QStringList{u"-style"_s, u"Fusion"_s};
    }

    // The function is called inside the test instead of through the binary, because std::nullopt
    // means that no command was recognised, and a started tray would not end by itself. The
    // arguments exclude the program name, which is passed separately as the first word.
    void applicationArgumentsAreNotClaimed()
    {
        QFETCH(QStringList, arguments);
        ArgumentVector argv("quorvel", arguments);
        QCOMPARE(handleCommandLine(argv.size(), argv.data()), std::nullopt);
    }

    // Any other first word is refused in one line, with the word it most likely meant, and the
    // tray does not start: under the offscreen platform it would, and stay.
    void unknownFirstWords_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("err");
        // With a suggestion the hint is a sentence of its own after the question mark, hence the
        // capital S. Rows without a suggestion spell out a lower-case clause after a semicolon
        // instead.
        const QByteArray see = "? See quorvel help\n";
        QTest::addRow("two letters swapped")
            << QStringList{u"stauts"_s}
            << QByteArray("quorvel: unknown command " + quotedWord("stauts") + "; did you mean " +
                          quotedWord("status") + see);
        QTest::addRow("a letter left out")
            << QStringList{u"swich"_s, u"dev"_s}
            << QByteArray("quorvel: unknown command " + quotedWord("swich") + "; did you mean " +
                          quotedWord("switch") + see);
        // Letter by letter all four characters differ from "list", so a plain count of edits would
        // find nothing near. This row holds the comparison to ignoring case.
        QTest::addRow("capitals") << QStringList{u"LIST"_s}
                                  << QByteArray("quorvel: unknown command " + quotedWord("LIST") +
                                                "; did you mean " + quotedWord("list") + see);
        // Two letters are missing from a word of four, the i and the t. This is the shortest
        // command word among the rows that must still find its neighbour.
        QTest::addRow("two letters short")
            << QStringList{u"ls"_s}
            << QByteArray("quorvel: unknown command " + quotedWord("ls") + "; did you mean " +
                          quotedWord("list") + see);
        QTest::addRow("version without dashes")
            << QStringList{u"version"_s}
            << QByteArray("quorvel: unknown command " + quotedWord("version") + "; did you mean " +
                          quotedWord("--version") + see);
        QTest::addRow("an option in the other case")
            << QStringList{u"-v"_s}
            << QByteArray("quorvel: unknown option " + quotedWord("-v") + "; did you mean " +
                          quotedWord("-V") + see);
        QTest::addRow("a misspelt option")
            << QStringList{u"--hepl"_s}
            << QByteArray("quorvel: unknown option " + quotedWord("--hepl") + "; did you mean " +
                          quotedWord("--help") + see);
        QTest::addRow("nothing near") << QStringList{u"xyzzy"_s}
                                      << QByteArray("quorvel: unknown command " +
                                                    quotedWord("xyzzy") + "; see quorvel help\n");
        // The first word alone decides: a valid command after an unknown option does not rescue
        // the line.
        QTest::addRow("an option before list")
            << QStringList{u"-psn_0_1"_s, u"list"_s}
            << QByteArray("quorvel: unknown option " + quotedWord("-psn_0_1") +
                          "; see quorvel help\n");
        // The word goes back to the user's terminal inside the message, so ESC and BEL must come
        // out as the visible characters \x1b and \x07. Printed raw, this one would set the window
        // title.
        QTest::addRow("control characters escaped")
            << QStringList{u"\x1b]0;pwned\x07"_s}
            << QByteArray("quorvel: unknown command " + quotedWord("\\x1b]0;pwned\\x07") +
                          "; see quorvel help\n");
    }

    void unknownFirstWords()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, err);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // The root folder belongs to no project, and still the message is about the word: the
        // first word is judged before any project is looked for. Stderr is compared first, so that
        // a failing row shows what was printed and not just a status.
        const Outcome outcome = quorvel(arguments, m_root.path(), environment);
        QCOMPARE(outcome.err, err);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.status, 1);
    }

    // Each reason for finding no project is its own line: a folder that was never added, one
    // that was deleted under the shell, a list that was damaged.
    void notInsideSaysWhy_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QByteArray>("err");
        const QByteArray deleted =
            "The folder you are in was deleted; change to a project folder and try again.\n";
        // Four commands by three causes make twelve rows. The commands are whole strings because a
        // shell splits them later. For the damaged list only the end of the message is given here,
        // as the path before it is known at run time.
        for (const char* command : {"list", "status", "switch dev", "run dev -- true"}) {
            QTest::addRow("%s, never added", command)
                << QString::fromLatin1(command) << u"never added"_s << notInside;
            QTest::addRow("%s, deleted", command)
                << QString::fromLatin1(command) << u"deleted"_s << deleted;
            QTest::addRow("%s, damaged list", command)
                << QString::fromLatin1(command) << u"damaged list"_s
                << QByteArray(" isn't a readable project list; no project is known.\n");
        }
    }

    void notInsideSaysWhy()
    {
        QFETCH(QString, command);
        QFETCH(QString, cause);
        QFETCH(QByteArray, err);
        const Project& project = addProject(u"listed"_s, {u"dev"_s}, u"dev"_s);
        // The row's tag names the folder, for example "outside/switch dev, deleted". Each row so
        // has a folder of its own, and the one that is deleted is not needed by another row. The
        // project added above lies beside it, not around it.
        const QString folder = dir(u"outside/"_s + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        QByteArray expected = err;
        if (cause == u"damaged list") {
            // Cut inside the one entry, so that the project whose folder this is may be the lost
            // one: the damage is then what the user needs to hear.
            const QString list =
                qEnvironmentVariable("XDG_CONFIG_HOME") + u"/com.quorvel.app/projects.json"_s;
            const QByteArray whole = readFile(list);
            writeFile(list, whole.left(
                                whole.indexOf(project.id.toString(QUuid::WithoutBraces).toUtf8())));
            expected = "The project list " + QFile::encodeName(list) + err;
        }
        QProcess shell;
        shell.setWorkingDirectory(folder);
        // The shell stays in the folder it is in when that is deleted, as a user's shell does.
        const QString removal = cause == u"deleted" ? u"rmdir \"$PWD\" && "_s : QString();
        // The word after the script becomes $0, here the binary. For the deleted folder the shell
        // gets: rmdir "$PWD" && exec "$0" switch dev. The command is left unquoted so that it
        // splits into words, and exec makes quorvel take the shell's place, so the status read is
        // quorvel's own.
        shell.start(u"sh"_s,
                    {u"-c"_s, removal + u"exec \"$0\" "_s + command, TestPaths::quorvelBinary()});
        const Outcome outcome = finish(shell);
        QCOMPARE(outcome.err, expected);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.status, 1);
    }

    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("help") << QStringList{u"help"_s};
        QTest::addRow("--help") << QStringList{u"--help"_s};
        QTest::addRow("-h with more words") << QStringList{u"-h"_s, u"list"_s, u"x"_s};
    }

    void help()
    {
        QFETCH(QStringList, arguments);
        const Outcome outcome = quorvel(arguments, m_root.path());
        QCOMPARE(outcome.status, 0);
        QVERIFY2(outcome.out.startsWith(usage + '\n'), outcome.out.constData());
        QCOMPARE(outcome.err, QByteArray());
        // One screen: every command on a line of its own, each description in one column.
        const QList<QByteArray> lines = outcome.out.trimmed().split('\n');
        QVERIFY(lines.size() <= 24);
        // The first seven characters of a line are "usage: " or as many spaces, and mid(7) drops
        // them. The space added after the command makes the whole word match, so that a longer
        // command with the same beginning does not pass for it.
        for (const char* command :
             {"list", "run", "add", "remove", "switch", "status", "prune", "diff", "lint", "edit",
              "export", "new", "rename", "delete", "protect", "unprotect", "help"}) {
            const QByteArray start = QByteArray("quorvel ") + command;
            const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const QByteArray& l) {
                return l.mid(7).startsWith(start + ' ');
            });
            QVERIFY2(line != lines.cend(), command);
            // The column is counted in characters, so the line is decoded first. The ellipsis in
            // the run line is one character but three bytes: its description starts at index 42 in
            // the text and at 44 in the bytes.
            const QString text = QString::fromUtf8(*line);
            QVERIFY2(text.at(41) == u' ' && text.at(42) != u' ', qPrintable(text));
        }
    }

    void version_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("--version") << QStringList{u"--version"_s};
        QTest::addRow("-V") << QStringList{u"-V"_s};
        QTest::addRow("-V with more words") << QStringList{u"-V"_s, u"list"_s};
    }

    // The version printed is the one the project's CMakeLists.txt sets, and the application never
    // starts: without a display or a Qt platform it would fail at once.
    void version()
    {
        QFETCH(QStringList, arguments);
        QFile cmakeLists(TestPaths::inSource("CMakeLists.txt"));
        QVERIFY(cmakeLists.open(QIODevice::ReadOnly));
        // Reading the number from the build file means that raising the version needs no change
        // here. The pattern expects the name, the word VERSION and the number on one line with
        // single spaces; another layout fails at hasMatch below.
        const QRegularExpressionMatch declared =
            QRegularExpression(uR"(project\(Quorvel VERSION ([0-9.]+))"_s)
                .match(QString::fromUtf8(cmakeLists.readAll()));
        QVERIFY(declared.hasMatch());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"QT_QPA_PLATFORM"_s);

        const Outcome outcome = quorvel(arguments, m_root.path(), environment);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.out, "quorvel " + declared.captured(1).toUtf8() + '\n');
        QCOMPARE(outcome.status, 0);
    }

    // Both descriptions start at index 42, counted from zero. The first line has 7 characters of
    // prefix, 12 of "quorvel list" and 23 spaces; the second has 7, 31 of the run synopsis and 4
    // spaces. Searching for "run <cmd>" finds the description, since the synopsis has "run
    // <profile>".
    void usageColumns()
    {
        const QStringList lines = usageText().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].indexOf(u"profiles"), 42);
        QCOMPARE(lines[1].indexOf(u"run <cmd>"), 42);
    }

    void list_data()
    {
        QTest::addColumn<QString>("workingDirectory");
        QTest::addColumn<QByteArray>("expectedOut");
        QTest::addColumn<QByteArray>("expectedErr");
        QTest::addColumn<int>("expectedStatus");
        QTest::addRow("project folder")
            << u"w/app"_s << QByteArray("app\n  default\n* staging\n  production\n") << QByteArray()
            << 0;
        QTest::addRow("deep below, with further words")
            << u"w/app/src/lib"_s << QByteArray("app\n  default\n* staging\n  production\n")
            << QByteArray() << 0;
        QTest::addRow("nested resolves innermost")
            << u"w/app/inner/x"_s << QByteArray("inner\n  only\n") << QByteArray() << 0;
        // "w/app-old" starts with the text "w/app" but is its sibling. Containment has to be
        // decided by whole path components, or this folder would be taken for part of the app
        // project.
        QTest::addRow("textual prefix is not containment")
            << u"w/app-old"_s << QByteArray() << notInside << 1;
        QTest::addRow("through a symbolic link")
            << u"link-to-app/src"_s << QByteArray("app\n  default\n* staging\n  production\n")
            << QByteArray() << 0;
        QTest::addRow("empty profiles")
            << u"w/empty"_s << QByteArray("empty\n") << QByteArray() << 0;
        // The stored active profile is "gone", which is not in the list. No line gets the star,
        // and the command still succeeds.
        QTest::addRow("active not among profiles")
            << u"w/stale"_s << QByteArray("stale\n  a\n  b\n") << QByteArray() << 0;
        QTest::addRow("outside every project") << u"elsewhere"_s << QByteArray() << notInside << 1;
    }

    void list()
    {
        QFETCH(QString, workingDirectory);
        QFETCH(QByteArray, expectedOut);
        QFETCH(QByteArray, expectedErr);
        QFETCH(int, expectedStatus);
        // The order matters. The full app project comes before the second entry for the same
        // folder, and the rows expect the first one's profiles. The inner project is listed after
        // the one around it, so finding it takes a comparison of depth and not just the first
        // match.
        addProject(u"w/app"_s, {u"default"_s, u"staging"_s, u"production"_s}, u"staging"_s);
        addProject(u"w/app/inner"_s, {u"only"_s});
        addProject(u"w/app"_s, {u"duplicate"_s}); // same folder twice: the first wins
        addProject(u"w/empty"_s, {});
        addProject(u"w/stale"_s, {u"a"_s, u"b"_s}, u"gone"_s);
        for (const QString& folder :
             {u"w/app/src/lib"_s, u"w/app/inner/x"_s, u"w/app-old"_s, u"elsewhere"_s}) {
            QDir().mkpath(dir(folder));
        }
        QFile::link(dir(u"w/app"_s), dir(u"link-to-app"_s));

        // The row's tag chooses the arguments. Renaming that row without changing the text here
        // would drop the check that further words after "list" are ignored, and nothing would
        // fail.
        const QStringList arguments =
            QTest::currentDataTag() == QByteArray("deep below, with further words")
                ? QStringList{u"list"_s, u"extra"_s, u"words"_s}
                : QStringList{u"list"_s};
        const Outcome outcome = quorvel(arguments, dir(workingDirectory));
        QCOMPARE(outcome.out, expectedOut);
        QCOMPARE(outcome.err, expectedErr);
        QCOMPARE(outcome.status, expectedStatus);
        // A check that fails returns before this point and leaves the folders behind. The next row
        // copes with that, because mkpath accepts folders that exist and the link would have the
        // same target.
        QDir(dir(u"w"_s)).removeRecursively();
        QFile::remove(dir(u"link-to-app"_s));
        QDir(dir(u"elsewhere"_s)).removeRecursively();
    }

    // Output that was lost is a failure, whatever the command found; a reader that went away
    // is not told so.
    void outputThatCannotBeWritten_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<BrokenOutput>("broken");
        for (const BrokenOutput broken : {BrokenOutput::fullDisk, BrokenOutput::readerGone,
                                          BrokenOutput::readerGoneSignalIgnored}) {
            // The three words cover a command that reads the project list and two that don't need
            // it. With three kinds of broken output that makes nine rows.
            for (const QString& word : {u"list"_s, u"help"_s, u"--version"_s}) {
                QTest::addRow("%s, %s", qPrintable(word), brokenOutputName(broken))
                    << QStringList{word} << broken;
            }
        }
    }

    void outputThatCannotBeWritten()
    {
        QFETCH(QStringList, arguments);
        QFETCH(BrokenOutput, broken);
        const Project project = addProject(u"lost"_s, {u"default"_s, u"staging"_s}, u"default"_s);
        // The command runs inside a project, where list would otherwise succeed. The status 1
        // below can then only come from the output that was lost.
        const Outcome outcome = runIntoBrokenOutput(arguments, project.path, broken);
        QCOMPARE(outcome.err, brokenOutputError(broken));
        QCOMPARE(outcome.status, 1);
    }

    // init has just written an empty list, so the file is removed here to get the state before any
    // project was added. A list that does not exist is no damage: the answer is the ordinary one
    // for a folder outside every project.
    void listWithoutStoredList()
    {
        QFile::remove(QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                          .filePath(u"com.quorvel.app/projects.json"_s));
        const Outcome outcome = quorvel({u"list"_s}, m_root.path());
        QCOMPARE(outcome.status, 1);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.err, notInside);
    }

    // A damaged list is read as the application reads it: a broken entry before the projects
    // and a cut through the last one cost only those two entries, and nothing is written.
    void listReadsADamagedList()
    {
        addProject(u"w/app"_s, {u"default"_s, u"staging"_s}, u"staging"_s);
        addProject(u"w/cut"_s, {u"only"_s});
        const QDir config(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/com.quorvel.app"_s);
        const QByteArray whole = readFile(config.filePath(u"projects.json"_s));
        // mid(1, size - 12) leaves out the opening bracket and the last 11 bytes. A new bracket
        // and an entry that has only a name go in front. The result has a broken first entry, one
        // whole project and one cut short, which is where the 2 in the message comes from.
        const QByteArray damaged = "[{\"name\":\"broken\"}," + whole.mid(1, whole.size() - 12);
        writeFile(config.filePath(u"projects.json"_s), damaged);

        // The damage is named: the project the directory is in may be what the list lost.
        const QByteArray damage = "The project list " + QFile::encodeName(config.path()) +
                                  "/projects.json is cut off, and 2 projects in it can't be "
                                  "read; only the projects it still holds whole are known.\n";
        const Outcome inApp = quorvel({u"list"_s}, dir(u"w/app"_s));
        QCOMPARE(inApp.out, QByteArray("app\n  default\n* staging\n"));
        QCOMPARE(inApp.err, damage);
        QCOMPARE(inApp.status, 0);
        // The folder belongs to the project whose entry was cut, so no project is found and the
        // status is 1. The damage is reported in place of the usual line about not being inside a
        // project.
        const Outcome inCut = quorvel({u"list"_s}, dir(u"w/cut"_s));
        QCOMPARE(inCut.err, damage);
        QCOMPARE(inCut.status, 1);
        // Hidden files are listed too, so a backup, a lock or a temporary file left beside the
        // list would show up here.
        QCOMPARE(config.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"projects.json"_s});
        QCOMPARE(readFile(config.filePath(u"projects.json"_s)), damaged);
        QDir(dir(u"w"_s)).removeRecursively();
    }

    void runFailures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("insideProject");
        QTest::addColumn<QByteArray>("expectedErr");
        const QByteArray profiles = "Profiles: default, staging, production, empty-slot\n";
        QTest::addRow("run alone") << QStringList{u"run"_s} << true << usage + '\n';
        // The missing command is reported before any project is looked for, so this folder outside
        // every project does not change the message. Two rows below a command is given, and then
        // the missing project comes before the unknown profile.
        QTest::addRow("no command, even outside")
            << QStringList{u"run"_s, u"staging"_s} << false
            << "quorvel run staging needs a command\n\n" + usage + '\n';
        QTest::addRow("only a separator")
            << QStringList{u"run"_s, u"staging"_s, u"--"_s} << true
            << "quorvel run staging needs a command\n\n" + usage + '\n';
        QTest::addRow("outside every project")
            << QStringList{u"run"_s, u"nope"_s, u"--"_s, u"true"_s} << false << notInside;
        QTest::addRow("unknown profile")
            << QStringList{u"run"_s, u"nope"_s, u"--"_s, u"true"_s} << true
            << "No profile \xe2\x80\x9cnope\xe2\x80\x9d in app. " + profiles;
        // These rows fix how a leading "--" is read. The first one is dropped, the next word is
        // the profile even if it is "--" itself, and one more separator may follow. So "run --
        // staging -- -- true" uses staging and tries to start a program called "--".
        QTest::addRow("a separator alone")
            << QStringList{u"run"_s, u"--"_s} << true << usage + '\n';
        QTest::addRow("a separator, then the profile only")
            << QStringList{u"run"_s, u"--"_s, u"staging"_s} << false
            << "quorvel run staging needs a command\n\n" + usage + '\n';
        QTest::addRow("a separator, then a program taken for the profile")
            << QStringList{u"run"_s, u"--"_s, u"true"_s} << true
            << "quorvel run true needs a command\n\n" + usage + '\n';
        QTest::addRow("a separator, then a profile called --")
            << QStringList{u"run"_s, u"--"_s, u"--"_s, u"true"_s} << true
            << "No profile \xe2\x80\x9c--\xe2\x80\x9d in app. " + profiles;
        QTest::addRow("a separator, a profile, two separators")
            << QStringList{u"run"_s, u"--"_s, u"staging"_s, u"--"_s, u"--"_s, u"true"_s} << true
            << QByteArray("quorvel: --: No such file or directory\n");
        // The string is split after the opening quote because the e of "empty-slot" is a hex digit
        // and would be read as part of \x9c. A profile that is listed but has no stored text gets
        // the same message as an unknown one, even though the message then lists it.
        QTest::addRow("listed but nothing stored")
            << QStringList{u"run"_s, u"empty-slot"_s, u"--"_s, u"true"_s} << true
            << "No profile \xe2\x80\x9c"
               "empty-slot\xe2\x80\x9d in app. " +
                   profiles;
        QTest::addRow("a second separator is the command")
            << QStringList{u"run"_s, u"staging"_s, u"--"_s, u"--"_s, u"true"_s} << true
            << QByteArray("quorvel: --: No such file or directory\n");
        QTest::addRow("program not found")
            << QStringList{u"run"_s, u"staging"_s, u"--"_s, u"no-such-program-here"_s} << true
            << QByteArray("quorvel: no-such-program-here: No such file or directory\n");
        // Nothing in this test marks the profile as protected; calling it "production" is enough
        // to bring up the password check. Had the command run, touch would have left a file that
        // runFailures looks for.
        QTest::addRow("protected, no terminal")
            << QStringList{u"run"_s, u"production"_s, u"--"_s, u"touch"_s, u"ran"_s} << true
            << cancelled;
    }

    void runFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, insideProject);
        QFETCH(QByteArray, expectedErr);
        const Project project =
            addProject(u"app"_s, {u"default"_s, u"staging"_s, u"production"_s, u"empty-slot"_s});
        // Only two of the four profiles get a text. "empty-slot" stays without one on purpose, for
        // the row that expects it to be refused.
        storeText(project, u"staging"_s, u"A=1\n"_s);
        storeText(project, u"production"_s, u"A=2\n"_s);
        QDir().mkpath(dir(u"outside"_s));

        const QString cwd = insideProject ? project.path : dir(u"outside"_s);
        const Outcome outcome = quorvel(arguments, cwd);
        QCOMPARE(outcome.err, expectedErr);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.status, 1);
        QVERIFY(!QFile::exists(cwd + u"/ran"_s));
        QDir(project.path).removeRecursively();
    }

    void runSetsVariables()
    {
        const Project project = addProject(u"vars"_s, {u"default"_s});
        // The parsing rules are packed into one text. "export" is dropped, one pair of outer
        // quotes is removed and the inner pair in it''s stays, the later DUP wins, HOME replaces
        // the caller's, and the carriage return after the accented word is not part of the value.
        storeText(project, u"default"_s,
                  u"# comment\nexport QUOTED=\"two words\"\nSINGLE='it''s'\nDUP=first\nDUP=second\n"
                  u"HOME=/from/profile\nUNI=caf\u00e9\r\nEMPTY=\n"_s);
        // "${EMPTY-unset}" prints "unset" only if the variable does not exist, so the empty field
        // in the output shows that it was set to nothing. The last "--" comes out as $1:
        // separators after the command's name belong to the command. The 7 is the command's own
        // exit status, handed through.
        const Outcome outcome = quorvel(
            {u"run"_s, u"default"_s, u"--"_s, u"sh"_s, u"-c"_s,
             u"printf '%s|' \"$QUOTED\" \"$SINGLE\" \"$DUP\" \"$HOME\" \"$UNI\" \"${EMPTY-unset}\" "
             u"\"$1\"; exit 7"_s,
             u"sh"_s, u"--"_s},
            project.path);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.out, QByteArray("two words|it''s|second|/from/profile|caf\xc3\xa9||--|"));
        QCOMPARE(outcome.status, 7);
    }

    void runWithoutSeparator()
    {
        const Project project = addProject(u"nosep"_s, {u"default"_s});
        storeText(project, u"default"_s, u"GREETING=hi\n"_s);
        // Once the command has begun, words that look like options are the command's. The -c here
        // has to reach sh and must not be taken for an option of quorvel.
        const Outcome outcome =
            quorvel({u"run"_s, u"default"_s, u"sh"_s, u"-c"_s, u"echo $GREETING"_s}, project.path);
        QCOMPARE(outcome.out, QByteArray("hi\n"));
        QCOMPARE(outcome.status, 0);
    }

    // A command loads only the libraries it uses: the keyring's and the password check's come
    // with the first command that needs them, the graphical ones with the tray alone.
    void librariesLoaded_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("notLoaded");
        const QStringList desktop{u"libsecret-1.so"_s, u"libgio-2.0.so"_s, u"libpam.so"_s};
        const QStringList graphical{u"libQt6Gui.so"_s, u"libQt6Widgets.so"_s};
        QTest::addRow("list") << QStringList{u"list"_s} << QStringList{u"libQt6Core.so"_s}
                              << desktop + graphical;
        QTest::addRow("help") << QStringList{u"help"_s} << QStringList{u"libQt6Core.so"_s}
                              << desktop + graphical;
        QTest::addRow("run") << QStringList{u"run"_s, u"default"_s, u"--"_s, u"/bin/true"_s}
                             << desktop << graphical;
    }

    void librariesLoaded()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, notLoaded);
        const Project project = addProject(u"libraries"_s, {u"default"_s}, u"default"_s);
        storeText(project, u"default"_s, u"A=1\n"_s);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LD_DEBUG=files makes the dynamic linker write a trace of the libraries it loads to
        // stderr. That is why this test searches stderr instead of expecting it to be empty.
        environment.insert(u"LD_DEBUG"_s, u"files"_s);
        const Outcome outcome = quorvel(arguments, project.path, environment);
        QCOMPARE(outcome.status, 0);
        const QString trace = QString::fromUtf8(outcome.err);
        // A trace line has the form "file=libpam.so.0 [0]; ...". The \S* on either side allow for
        // a folder before the name and a version number after it, and the escaping keeps the dots
        // in the name from matching just any character.
        const auto wasLoaded = [&trace](const QString& library) {
            return trace.contains(QRegularExpression(
                u"file=\\S*"_s + QRegularExpression::escape(library) + u"\\S* \\["_s));
        };
        for (const QString& library : loaded) {
            QVERIFY2(wasLoaded(library), qPrintable(library + u" was not loaded"_s));
        }
        for (const QString& library : notLoaded) {
            QVERIFY2(!wasLoaded(library), qPrintable(library + u" was loaded"_s));
        }
    }

    // A "--" before the profile ends quorvel's options; the one after it still separates the
    // command.
    void runWithSeparatorBeforeTheProfile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        const QStringList command{u"sh"_s, u"-c"_s, u"echo $GREETING"_s};
        QTest::addRow("both separators") << QStringList{u"--"_s, u"default"_s, u"--"_s} + command;
        // With one separator only, the word after the profile already starts the command. Both
        // rows must print the same greeting.
        QTest::addRow("the first only") << QStringList{u"--"_s, u"default"_s} + command;
    }

    void runWithSeparatorBeforeTheProfile()
    {
        QFETCH(QStringList, arguments);
        const Project project = addProject(u"firstsep"_s, {u"default"_s});
        storeText(project, u"default"_s, u"GREETING=hi\n"_s);
        const Outcome outcome = quorvel(QStringList{u"run"_s} + arguments, project.path);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.out, QByteArray("hi\n"));
        QCOMPARE(outcome.status, 0);
    }

    // Linux passes one string of at most 32 pages, its NUL included, and all of them together
    // within a quarter of the stack limit: the line names what is too big, and nothing runs.
    void runRefusesWhatExecCannotPass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QByteArray>("err"); // a regular expression
        const QStringList touch{u"touch"_s, u"ran"_s};
        // The value one byte longer than "BIG=" and the NUL leave of 131 072.
        QTest::addRow("a variable one byte too long")
            << u"SMALL=1\nBIG="_s + QString(131068, u'v') + u'\n' << touch
            << QByteArray("quorvel run: BIG is 131 068 bytes, more than the 131 067 its value may "
                          "have: the system passes at most 131 071 bytes for one variable, its "
                          "name included; nothing ran\\.\n");
        // The limit for the value depends on the name. "STAGING_CERT=" takes 13 of the 131 071
        // bytes, which leaves the 131 058 in the message.
        QTest::addRow("a variable far too long")
            << u"STAGING_CERT="_s + QString(200000, u'c') + u'\n' << touch
            << QByteArray("quorvel run: STAGING_CERT is 200 000 bytes, more than the 131 058 its "
                          "value may have: the system passes at most 131 071 bytes for one "
                          "variable, its name included; nothing ran\\.\n");
        // A stack limit of 2 MiB lets 512 KiB through.
        QString many;
        // Each variable stays below the limit for one string, so only the sum can be refused: five
        // times 120 000 and 125 000 make 725 000 bytes of values, against the 524 288 allowed.
        // LARGEST is bigger than the others so that the message has one clear variable to name.
        for (const char* name : {"ONE", "TWO", "THREE", "FOUR", "FIVE"}) {
            many += QString::fromLatin1(name) + u'=' + QString(120000, u'x') + u'\n';
        }
        many += u"LARGEST="_s + QString(125000, u'y') + u'\n';
        // The total is matched as digits, not as a fixed number, because it also counts the
        // environment this test was started with.
        QTest::addRow("all together too much")
            << many << touch
            << QByteArray("quorvel run: the command's arguments and environment come to "
                          "[0-9]{3} [0-9]{3} bytes, more than the 524 288 the system passes to a "
                          "program; the largest variable of the profile is LARGEST \\(125 000 "
                          "bytes\\); nothing ran\\.\n");
    }

    void runRefusesWhatExecCannotPass()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, command);
        QFETCH(QByteArray, err);
        // The limit for one string is counted in pages. With 64 KiB pages it would be 2 MiB, and
        // the values here would pass.
        if (::sysconf(_SC_PAGESIZE) != 4096) {
            QSKIP("the sizes here are those of 4 KiB pages");
        }
        const Project project = addProject(u"huge"_s, {u"default"_s});
        storeText(project, u"default"_s, text);
        QProcess process;
        process.setWorkingDirectory(project.path);
        // The modifier runs in the child between fork and exec, so it keeps to plain system calls.
        // The limit survives exec and reaches quorvel: a quarter of 2 MiB is 524 288 bytes,
        // whatever stack limit the machine has. The new session leaves the child without a
        // controlling terminal.
        process.setChildProcessModifier([] {
            ::setsid();
            const rlimit stack{2 * 1024 * 1024, 2 * 1024 * 1024};
            if (::setrlimit(RLIMIT_STACK, &stack) != 0) {
                ::_exit(126);
            }
        });
        process.start(TestPaths::quorvelBinary(), QStringList{u"run"_s, u"default"_s} + command);
        process.closeWriteChannel();
        const Outcome outcome = finish(process);
        // The anchors make the pattern cover the whole of stderr, so an extra line before or after
        // the message fails the row. The rows therefore escape their parentheses and full stops.
        const QRegularExpression expected(u'^' + QString::fromUtf8(err) + u'$');
        QVERIFY2(expected.match(QString::fromUtf8(outcome.err)).hasMatch(),
                 outcome.err.constData());
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.status, 1);
        QVERIFY(!QFile::exists(project.path + u"/ran"_s));
        QDir(project.path).removeRecursively();
    }

    // The largest that may pass does: the line above is no guess.
    void runPassesTheLargestVariable()
    {
        if (::sysconf(_SC_PAGESIZE) != 4096) {
            QSKIP("the sizes here are those of 4 KiB pages");
        }
        const Project project = addProject(u"largest"_s, {u"default"_s});
        // "BIG=" with 131 067 characters and the closing NUL is exactly 131 072 bytes, or 32 pages
        // of 4096. One more character is the first row of the test above.
        storeText(project, u"default"_s, u"BIG="_s + QString(131067, u'v') + u'\n');
        const Outcome outcome = quorvel(
            {u"run"_s, u"default"_s, u"--"_s, u"sh"_s, u"-c"_s, u"printf %s \"$BIG\" | wc -c"_s},
            project.path);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.out.trimmed(), QByteArray("131067"));
        QCOMPARE(outcome.status, 0);
    }

    void variablesThatCannotBePassedOn()
    {
        const Project project = addProject(u"nul"_s, {u"default"_s});
        // The string literal keeps its embedded NULs, as its length is known at compile time.
        // Environment strings end at the first NUL, so passing these on would set VALUE_NUL to a
        // cut "a". The "unset" fields show that the variables are left out whole instead.
        storeText(project, u"default"_s,
                  u"KEEP=1\nVALUE_NUL=a\0b\nKEY\0NUL=c\nHOME=with\0nul\nAFTER=2\n"_s);
        const Outcome outcome =
            quorvel({u"run"_s, u"default"_s, u"--"_s, u"sh"_s, u"-c"_s,
                     u"printf '%s|' \"$KEEP\" \"${VALUE_NUL-unset}\" \"${KEY-unset}\" "
                     u"\"$HOME\" \"$AFTER\""_s},
                    project.path);
        QCOMPARE(outcome.err, QByteArray());
        // The caller's HOME stays: a profile value that cannot be passed on replaces nothing.
        QCOMPARE(outcome.out, "1|unset|unset|" + qgetenv("HOME") + "|2|");
        QCOMPARE(outcome.status, 0);
    }

    void commandFoundThroughProfilePath()
    {
        const Project project = addProject(u"path"_s, {u"default"_s});
        QDir().mkpath(project.path + u"/bin"_s);
        QFile script(project.path + u"/bin/only-in-profile-path"_s);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho found \"$@\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
        // The folder is added only in the profile's text, not in the environment of the test. The
        // command can be found only if the lookup uses the profile's PATH instead of the caller's.
        storeText(project, u"default"_s,
                  u"PATH="_s + project.path + u"/bin:"_s + qEnvironmentVariable("PATH") + u'\n');

        const Outcome outcome = quorvel(
            {u"run"_s, u"default"_s, u"--"_s, u"only-in-profile-path"_s, u"x"_s}, project.path);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.out, QByteArray("found x\n"));
        QCOMPARE(outcome.status, 0);
    }

    void tensOfThousandsOfVariables()
    {
        const Project project = addProject(u"many"_s, {u"default"_s});
        constexpr int count = 40000;
        QString text;
        QByteArrayList expected;
        for (int i = 0; i < count; ++i) {
            // Padding to five digits makes alphabetical order the same as numeric order. The
            // expected list is therefore already sorted and can be compared with the sorted
            // output. Each variable takes 23 bytes with its NUL, 920 000 in all, below the quarter
            // of a usual 8 MiB stack limit.
            const QString number = QString::number(i).rightJustified(5, u'0');
            text += u"MANY_"_s + number + u"=value-"_s + number + u'\n';
            expected.append("MANY_" + number.toLatin1() + "=value-" + number.toLatin1());
        }
        text += u"HOME=/from/profile\n"_s;
        storeText(project, u"default"_s, text);

        const Outcome outcome = quorvel({u"run"_s, u"default"_s, u"--"_s, u"env"_s}, project.path);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.status, 0);
        QByteArrayList seen;
        // The HOME lines are collected in a list so that their number is checked too. If the
        // caller's HOME were still passed beside the profile's, there would be two.
        QByteArrayList homes;
        for (const QByteArray& line : outcome.out.split('\n')) {
            if (line.startsWith("MANY_")) {
                seen.append(line);
            } else if (line.startsWith("HOME=")) {
                homes.append(line);
            }
        }
        std::sort(seen.begin(), seen.end());
        QCOMPARE(seen, expected);
        QCOMPARE(homes, QByteArrayList{"HOME=/from/profile"});
    }

    // Project names come from folder names and profile names from file names: neither may
    // drive the terminal (set its title, clear it) or split a printed line.
    void controlCharactersShownEscaped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("shown");
        QTest::addRow("window title, then clear screen")
            << u"\u001b]0;x\u0007\u001b[2J"_s << QByteArray(R"(\x1b]0;x\x07\x1b[2J)");
        QTest::addRow("line feed") << u"two\nlines"_s << QByteArray(R"(two\x0alines)");
        QTest::addRow("carriage return") << u"over\rwrite"_s << QByteArray(R"(over\x0dwrite)");
        QTest::addRow("tab") << u"a\tb"_s << QByteArray(R"(a\x09b)");
        QTest::addRow("DEL") << u"a\u007fb"_s << QByteArray(R"(a\x7fb)");
        // The escape shows the code point, \x9b, and not the two bytes c2 9b that UTF-8 makes of
        // it. Some terminals take this single character for ESC followed by a bracket.
        QTest::addRow("C1 control sequence introducer")
            << u"a\u009b2Jb"_s << QByteArray(R"(a\x9b2Jb)");
        QTest::addRow("first and last C1") << u"\u0080\u009f"_s << QByteArray(R"(\x80\x9f)");
        // This row sits just outside the escaped ranges: U+00A0 follows the last C1 character and
        // "~" comes right before DEL. The emoji is a surrogate pair in the QString and must come
        // out as one four-byte sequence.
        QTest::addRow("plain non-ASCII stays")
            << u"caf\u00e9\u00a0\u65e5\u672c \U0001F600~"_s
            << QByteArray("caf\xc3\xa9\xc2\xa0\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80~");
    }

    void controlCharactersShownEscaped()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, shown);
        // One string serves as folder name, project name, profile name and, further down, as a
        // program to start. Each place that prints it is so tested with the same characters.
        const Project project = addProject(u"escapes/"_s + name, {name});
        storeText(project, name, u"A=1\n"_s);
        QCOMPARE(project.name, name);

        const Outcome listed = quorvel({u"list"_s}, project.path);
        QCOMPARE(listed.out, shown + "\n  " + shown + '\n');
        QCOMPARE(listed.status, 0);

        const Outcome unknown = quorvel({u"run"_s, name + u'?', u"--"_s, u"true"_s}, project.path);
        QCOMPARE(unknown.err, "No profile \xe2\x80\x9c" + shown + "?\xe2\x80\x9d in " + shown +
                                  ". Profiles: " + shown + '\n');

        const Outcome commandless = quorvel({u"run"_s, name}, project.path);
        QCOMPARE(commandless.err, "quorvel run " + shown + " needs a command\n\n" + usage + '\n');

        const Outcome notFound = quorvel({u"run"_s, name, u"--"_s, name}, project.path);
        QCOMPARE(notFound.err, "quorvel: " + shown + ": No such file or directory\n");
        QDir(dir(u"escapes"_s)).removeRecursively();
    }

    void commandInheritsOnlyCallersDescriptors()
    {
        const Project project = addProject(u"fds"_s, {u"default"_s});
        storeText(project, u"default"_s, u"A=1\n"_s);
        // The command lists its own descriptors. Opening the folder to read it adds one more, but
        // it does so in the direct run as well, so comparing the two lists shows only what quorvel
        // left open, such as a connection to the keyring.
        const QStringList listDescriptors{u"sh"_s, u"-c"_s, u"cd /proc/self/fd && echo *"_s};

        QProcess direct;
        detachFromTerminal(direct);
        direct.start(listDescriptors.first(), listDescriptors.mid(1));
        const Outcome baseline = finish(direct);
        QCOMPARE(baseline.status, 0);

        const Outcome viaRun =
            quorvel(QStringList{u"run"_s, u"default"_s, u"--"_s} + listDescriptors, project.path);
        QCOMPARE(viaRun.status, 0);
        QCOMPARE(viaRun.out, baseline.out);
    }

    void legacyTextMovesBeforeTheCommandRuns()
    {
        const Project project = addProject(u"legacy"_s, {u"default"_s});
        const QString account = ProfileStorage::profileAccount(project.id, u"default"_s);
        const QString legacy = QString::fromUtf16(ProfileStorage::legacyProfileService);
        // The text is written under the old service name, as if stored before the change. The run
        // must find it there, and afterwards it has to be gone from the old service and present
        // under the current one, with its bytes unchanged.
        QVERIFY(m_secrets.write(legacy, account, "OLD=moved\n"));

        const Outcome outcome = quorvel(
            {u"run"_s, u"default"_s, u"--"_s, u"sh"_s, u"-c"_s, u"echo $OLD"_s}, project.path);
        QCOMPARE(outcome.out, QByteArray("moved\n"));
        QCOMPARE(m_secrets.read(legacy, account).secret, std::nullopt);
        QCOMPARE(m_secrets.read(QString::fromUtf16(ProfileStorage::profileService), account).secret,
                 std::optional(QByteArray("OLD=moved\n")));
    }

    void unreachableKeyringFailsFast()
    {
        const Project project = addProject(u"nobus"_s, {u"default"_s});
        storeText(project, u"default"_s, u"A=1\n"_s);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the child is given the address of a socket that does not exist. The text above was
        // stored through this process's own bus, so the one thing missing is the way to the
        // keyring.
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
        QElapsedTimer timer;
        timer.start();
        const Outcome outcome =
            quorvel({u"run"_s, u"default"_s, u"--"_s, u"true"_s}, project.path, environment);
        QVERIFY2(timer.elapsed() < 10000, "a missing keyring must not hang the command");
        QCOMPARE(outcome.err,
                 QByteArray("quorvel: no keyring can be reached (this session has no D-Bus "
                            "session bus); see \xe2\x80\x9cWithout a desktop\xe2\x80\x9d in "
                            "man quorvel\n"));
        QCOMPARE(outcome.status, 1);
    }

    // The script first runs the command with the keyring open, which proves that the project and
    // the stored text are found. Only then does it lock the login collection and try again. "set
    // +e" has to come before the second run: that one is meant to fail, and the shell would
    // otherwise stop before printing the status.
    void lockedKeyringRefusesWithoutPrompt()
    {
        // A keyring session of its own: locking the shared one would disturb other tests.
        const QString script = uR"(set -e
id=7D444840-9DC0-11D1-B245-5FFDCE74FAD2
mkdir -p "$HOME/p" "$XDG_CONFIG_HOME/com.quorvel.app"
printf '[{"id":"%s","name":"p","path":"%s","profiles":["default"]}]' $id "$HOME/p" \
  > "$XDG_CONFIG_HOME/com.quorvel.app/projects.json"
printf 'A=1\n' | secret-tool store --label=x service com.quorvel.app account $id/default
cd "$HOME/p"
"$1" run default -- sh -c 'echo "unlocked $A"'
gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
  --method org.freedesktop.Secret.Service.Lock "['/org/freedesktop/secrets/collection/login']"
set +e
"$1" run default -- sh -c 'echo "locked $A"'
echo "status $?"
)"_s;
        QProcess process;
        detachFromTerminal(process);
        // The daemons of the new session take none of this test's preloads (pam_wrapper, a
        // sanitizer runtime); the profile is not protected, so PAM is not needed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"LD_PRELOAD"_s);
        process.setProcessEnvironment(environment);
        process.start(TestPaths::inSource("scripts/with-test-keyring.sh"),
                      {u"sh"_s, u"-c"_s, script, u"sh"_s, TestPaths::quorvelBinary()});
        process.closeWriteChannel();
        const Outcome outcome = finish(process);
        QVERIFY2(outcome.out.contains("unlocked 1\n"), outcome.err.constData());
        // Whole lines are compared here, since "unlocked 1" from the first run contains "locked
        // 1".
        QVERIFY(!outcome.out.split('\n').contains("locked 1"));
        QVERIFY(outcome.out.endsWith("status 1\n"));
        // Stderr also carries what the daemons of that session print, so the message is looked for
        // as one line among others and not compared with the whole.
        QVERIFY(
            outcome.err.split('\n').contains("The keyring is locked; unlock it and try again."));
        // The bus starts the desktop's unlock prompt on demand; nobody asked for it.
        QVERIFY2(!outcome.err.contains("Prompter"), outcome.err.constData());
    }

    void protectedProfileOnTerminal_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("refusal"); // empty when the command runs
        QTest::addRow("right password") << QByteArray("correct-horse\n") << QByteArray();
        QTest::addRow("wrong password") << QByteArray("battery-staple\n") << checkFailed;
        QTest::addRow("empty password") << QByteArray("\n") << checkFailed;
        // Byte 4 is Ctrl-D, which the terminal turns into end of input on an empty line. No answer
        // was given, so this counts as cancelled, while the empty line in the row above is a wrong
        // password.
        QTest::addRow("end of input") << QByteArray("\x04") << cancelled;
    }

    void protectedProfileOnTerminal()
    {
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, refusal);
        const bool runs = refusal.isEmpty();
        const Project project = addProject(u"prot"_s, {u"production"_s});
        storeText(project, u"production"_s, u"SECRET=s3cret\n"_s);

        // The terminal is separate from the command's output: `shown` holds what appeared on it,
        // `out` and `err` what went to stdout and stderr. That lets the test require empty stderr
        // although a prompt was shown.
        TerminalRun run;
        QVERIFY(run.start(
            {u"run"_s, u"production"_s, u"--"_s, u"sh"_s, u"-c"_s, u"echo ran with $SECRET"_s},
            project.path));
        // The answer is typed only once the prompt is on the terminal, so the keys reach the
        // prompt. The text checked next names the program, the profile and the project, which is
        // what the user agrees to.
        QVERIFY2(run.waitFor("Password:"), run.shown.constData());
        QVERIFY(run.shown.contains("run sh with \xe2\x80\x9cproduction\xe2\x80\x9d of prot"));
        QVERIFY(run.type(typed));

        const std::optional<int> status = run.finish();
        // The status is the raw one from wait, so it is first tested for a normal exit; the exit
        // code means nothing after a death by signal.
        QVERIFY(status && WIFEXITED(*status));
        if (runs) {
            QCOMPARE(run.out, QByteArray("ran with s3cret\n"));
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(WEXITSTATUS(*status), 0);
        } else {
            QCOMPARE(run.out, QByteArray());
            QCOMPARE(run.err, refusal);
            QCOMPARE(WEXITSTATUS(*status), 1);
        }
        QVERIFY(!run.shown.contains("s3cret"));
    }

    // Ctrl-C at the prompt ends quorvel by the signal, as the caller's shell expects of it: the
    // script that called it stops too. Nothing runs, and the terminal echoes again.
    void interruptAtPromptRunsNothing()
    {
        const Project project = addProject(u"interrupt"_s, {u"production"_s});
        storeText(project, u"production"_s, u"SECRET=s3cret\n"_s);
        TerminalRun run;
        QVERIFY(
            run.start({u"run"_s, u"production"_s, u"--"_s, u"touch"_s, u"ran"_s}, project.path));
        QVERIFY2(run.waitFor("Password:"), run.shown.constData());
        // The terminal turns this byte into SIGINT for the process in the foreground. The checks
        // below need a real death by that signal: an ordinary exit with status 130, which looks
        // the same in a shell's $?, would not satisfy WIFSIGNALED.
        QVERIFY(run.type("\x03")); // Ctrl-C, the terminal's interrupt key
        const std::optional<int> status = run.finish();
        QVERIFY(status);
        QVERIFY2(WIFSIGNALED(*status), QByteArray::number(*status).constData());
        QCOMPARE(WTERMSIG(*status), SIGINT);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, QByteArray());
        QVERIFY(!QFile::exists(project.path + u"/ran"_s));
        QDir(project.path).removeRecursively();
    }

    // Libraries change signal dispositions (GLib ignores SIGPIPE), and an ignored or blocked
    // signal outlives exec: `quorvel run p -- seq 1 1000000 | head -1` must end like seq alone.
    void commandGetsCallersSignals_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addRow("unprotected") << u"default"_s;
        QTest::addRow("protected, answered on the terminal") << u"production"_s;
    }

    void commandGetsCallersSignals()
    {
        QFETCH(QString, profile);
        const Project project = addProject(u"signals"_s, {u"default"_s, u"production"_s});
        storeText(project, profile, u"A=1\n"_s);
        // grep reads its own entry in /proc, so the lines describe the started command after exec,
        // not quorvel.
        const QStringList showSignals{u"grep"_s, u"-E"_s, u"^Sig(Ign|Blk):"_s,
                                      u"/proc/self/status"_s};

        // The same command first runs without quorvel and must print the expected masks. That
        // shows the setup itself works; otherwise two equally wrong results could agree below.
        QProcess direct;
        direct.setChildProcessModifier([] {
            ::setsid();
            setCallerSignals();
        });
        direct.start(showSignals.first(), showSignals.mid(1));
        const Outcome baseline = finish(direct);
        QCOMPARE(baseline.out, callerSignalLines);

        TerminalRun run;
        QVERIFY(run.start(QStringList{u"run"_s, profile, u"--"_s} + showSignals, project.path,
                          &setCallerSignals));
        // The protected row goes through the password check and the libraries it brings in, so it
        // covers signal changes made there too. Waiting for a prompt in the other row would find
        // none.
        if (project.isProtected(profile)) {
            QVERIFY2(run.waitFor("Password:"), run.shown.constData());
            QVERIFY(run.type("correct-horse\n"));
        }
        const std::optional<int> status = run.finish();
        QCOMPARE(run.err, QByteArray());
        QVERIFY(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        QCOMPARE(run.out, baseline.out);
        QDir(project.path).removeRecursively();
    }

    // The protected text is in memory while the prompt waits; Ctrl-\ there must not write it to
    // a core file.
    void quitAtPromptLeavesNoCore()
    {
        QFile patternFile(u"/proc/sys/kernel/core_pattern"_s);
        QVERIFY(patternFile.open(QIODevice::ReadOnly));
        const QByteArray pattern = patternFile.readAll().trimmed();
        // A pattern that starts with "|" hands the core to a program, and one with a slash puts it
        // in some other folder. In both cases an empty project folder would prove nothing, so the
        // test is skipped.
        if (pattern.isEmpty() || pattern.startsWith('|') || pattern.contains('/')) {
            QSKIP("core files do not go into the working folder here: core_pattern is \"" +
                  pattern + "\"");
        }
        rlimit limit{};
        QVERIFY(::getrlimit(RLIMIT_CORE, &limit) == 0);
        // An unlimited hard limit can be taken by anyone, a lower one can be raised only with
        // privilege. Without this check allowCoreFiles would end the child with status 126 before
        // any prompt appeared.
        if (limit.rlim_max != RLIM_INFINITY && ::geteuid() != 0) {
            QSKIP("core files are capped for this user, so none could be written anyway");
        }

        const Project project = addProject(u"core"_s, {u"production"_s});
        storeText(project, u"production"_s, u"SECRET=s3cret\n"_s);
        TerminalRun run;
        QVERIFY(run.start({u"run"_s, u"production"_s, u"--"_s, u"true"_s}, project.path,
                          &allowCoreFiles));
        QVERIFY2(run.waitFor("Password:"), run.shown.constData());
        QVERIFY(run.type("\x1c")); // Ctrl-\, the terminal's quit key
        const std::optional<int> status = run.finish();
        // The listing is taken before the folder is removed, and both come before the checks, so
        // that a failure leaves nothing behind. A core file written in the working folder would be
        // in this list.
        const QStringList left =
            QDir(project.path)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QDir(project.path).removeRecursively();

        QVERIFY(status);
        QVERIFY2(WIFSIGNALED(*status), QByteArray::number(*status).constData());
        QCOMPARE(WTERMSIG(*status), SIGQUIT);
        QVERIFY(!WCOREDUMP(*status));
        QCOMPARE(left, QStringList());
    }
};

// This main creates a QCoreApplication only, so the test itself needs neither a display nor a
// platform plugin.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
