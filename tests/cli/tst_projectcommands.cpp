// Adding, removing, switching and checking projects from a terminal: the real quorvel binary on
// the real stored list, files, git and the keyring of a private session.
#include "BrokenOutput.h"
#include "ImmutableFolder.h"
#include "QuorvelProcess.h"
#include "StoredProjects.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Curly quotes are spelled as their UTF-8 bytes because the comparisons are made on QByteArray. A
// hex escape swallows every hex digit that follows it: after \x9c the W ends the escape, but a
// word starting with a digit or a to f would need the literal split in two.
const QByteArray noKeyringHint = "; see \xe2\x80\x9cWithout a desktop\xe2\x80\x9d in man quorvel\n";

// Expects a name that is already in its printed form. A caller that wants an escaped name writes
// the escapes itself, as the row with control characters does; nothing is escaped here.
QByteArray quoted(const QByteArray& name)
{
    return "\xe2\x80\x9c" + name + "\xe2\x80\x9d";
}

// QVERIFY and QCOMPARE return only from this helper. A git that is missing or fails is recorded as
// a failure of the running test, but the caller goes on with its next line.
void git(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(u"git"_s, arguments);
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
}

// Every profile text in the keyring, locked or not, as the Secret Service names its items: asked
// without reading a secret, so that nothing can prompt.
QStringList storedItems()
{
    QProcess process;
    // SearchItems answers with two lists of object paths, one for unlocked and one for locked
    // items, and gdbus prints both on standard output. The attribute filter keeps items of other
    // applications out of the count.
    process.start(u"gdbus"_s, {u"call"_s, u"--session"_s, u"--dest"_s, u"org.freedesktop.secrets"_s,
                               u"--object-path"_s, u"/org/freedesktop/secrets"_s, u"--method"_s,
                               u"org.freedesktop.Secret.Service.SearchItems"_s,
                               u"{'service': 'com.quorvel.app'}"_s});
    // A timeout and a failed call both end here. The error comes back as a list with one entry and
    // not as an empty list, so it can't pass for an empty keyring: damagedOrUnwritableList wants
    // at least three items before it goes on, and one is too few.
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return {u"the keyring could not be searched"_s};
    }
    QStringList items;
    // Captures what stands between single quotes, up to the closing one, so the brackets and
    // commas that gdbus prints around the paths fall away. It is static so that the pattern is
    // compiled once for all calls.
    static const QRegularExpression itemPath(u"'(/org/freedesktop/secrets/collection/[^']+)'"_s);
    for (const QRegularExpressionMatch& match :
         itemPath.globalMatch(QString::fromUtf8(process.readAllStandardOutput()))) {
        items.append(match.captured(1));
    }
    // The service promises no order, so sorting makes the results of two calls comparable as whole
    // lists too, not just by their size.
    items.sort();
    return items;
}

} // namespace

// Most tests take the same path: init() empties the keyring and the list, the test builds a
// project through m_projects, runs the real binary in a chosen folder and compares what it printed
// and its exit status, then looks at .env, the stored list and the stored texts. Exit status 0
// stands for done or nothing to tell, 1 for a refusal or failure, and 3 for a status or diff that
// found something. The _data functions hold the rows, and placeholders such as ROOT in them are
// filled in by the test itself.
class ProjectCommandsTest : public QObject
{
    Q_OBJECT

private:
    // Has to stay above m_projects, which is built from this folder's path: members are
    // initialised in the order they are declared. They are destroyed in reverse, so the folder
    // outlives the helper that works in it.
    QTemporaryDir m_root;
    StoredProjects m_projects{m_root.path()};

    QString envOf(const Project& project) const { return project.path + u"/.env"_s; }

    // A project whose .env holds the active profile's text, with git ignoring it, so that it
    // starts without warnings.
    Project switchable(const QString& name, const QString& active = u"dev"_s)
    {
        // The active profile has to be dev or staging. Another name would be stored as active
        // while .env below gets the text of staging, and the project would no longer start out
        // unedited.
        const Project project = m_projects.add(name, {u"dev"_s, u"staging"_s}, active);
        m_projects.storeText(project, u"dev"_s, u"A=dev\n"_s);
        m_projects.storeText(project, u"staging"_s, u"A=staging\nB=2\n"_s);
        // .env gets exactly the bytes stored for the active profile, down to the final line break.
        // One byte of difference would count as an edit, and then status would report it and a
        // plain switch would refuse.
        writeFile(envOf(project), active == u"dev" ? "A=dev\n" : "A=staging\nB=2\n");
        // As a switch leaves it: a switch then has nothing to say of who may read it.
        QFile::setPermissions(envOf(project), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The project folder becomes a repository of its own, so the .gitignore written next
        // decides whether .env is ignored. Running git init on an existing repository does no
        // harm, so several rows can use the same project name.
        git(project.path, {u"init"_s, u"-q"_s});
        writeFile(project.path + u"/.gitignore"_s, ".env\n");
        return project;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Stands before anything that touches the keyring, because init() deletes texts ahead of
        // each row. When a check fails here, Qt Test runs none of the test functions, and so no
        // deletion either.
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QVERIFY(m_root.isValid());
    }

    // The texts go with their projects, as a removal takes them: none is left that no list
    // names, which status --all would count.
    void init()
    {
        // The ids and profile names of the texts to delete are known from the stored list alone,
        // so the texts have to go before the list is cleared. The other way round they would stay
        // in the keyring with nothing left to find them by.
        LibsecretSecretStore secrets;
        for (const Project& project : m_projects.stored()) {
            for (const QString& profile : project.profiles) {
                QVERIFY(ProfileStorage::deleteProfileText(secrets, project.id, profile));
            }
        }
        m_projects.clear();
    }

    void add_data()
    {
        QTest::addColumn<QString>("typed"); // empty: no folder given, the current one is added
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        // Expected for a folder with .env, .env.staging and .env.example: .env becomes the starred
        // default, staging is listed under it, and the example is neither listed nor counted. One
        // file is counted as still on disk because .env is not among those that can go to the
        // Trash.
        const QByteArray added = "web\n* default\n  staging\n"
                                 "The keyring holds the texts now; 1 profile file still on disk: "
                                 ".env.staging.\n"
                                 "To move it to the Trash later, run \xe2\x80\x9cquorvel "
                                 "trash\xe2\x80\x9d in ROOT/web; .env stays.\n";
        QTest::addRow("current folder") << QString() << 0 << added << QByteArray();
        // The command runs inside ROOT/web, so ../web leads back to the same folder and the output
        // has to equal that of the row without an argument.
        QTest::addRow("relative folder") << u"../web"_s << 0 << added << QByteArray();
        // A relative name is resolved against the current folder before it is printed: nowhere,
        // typed in ROOT/web, is reported as ROOT/web/nowhere.
        QTest::addRow("missing folder")
            << u"nowhere"_s << 1 << QByteArray() << QByteArray("No folder at ROOT/web/nowhere.\n");
        QTest::addRow("a file") << u".env"_s << 1 << QByteArray()
                                << QByteArray("ROOT/web/.env is not a folder.\n");
    }

    // Adding imports .env as the active "default" and every .env.<name> beside it, skipping the
    // example files, and leaves the files on disk as they are.
    void add()
    {
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        const QString folder = m_projects.folder(u"web"_s);
        // Rows share the folder name web, so what an earlier row left there is cleared first. A
        // leftover .env.<name> would be imported as one more profile and change the expected list.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.staging"_s, "A=2\n");
        writeFile(folder + u"/.env.example"_s, "A=\n");

        // An empty cell means that the argument is left out altogether. Passing an empty string
        // instead would be a different command line, with a folder name of no characters.
        const QStringList arguments =
            typed.isEmpty() ? QStringList{u"add"_s} : QStringList{u"add"_s, typed};
        const Outcome outcome = runQuorvel(arguments, folder);
        // Standard error is compared first, so that an unexpected failure shows its message in the
        // test log and not just a wrong status. QFETCH made local copies, so replacing ROOT in
        // place doesn't alter the row.
        QCOMPARE(outcome.err, err.replace("ROOT", QFile::encodeName(m_root.path())));
        QCOMPARE(outcome.out, out.replace("ROOT", QFile::encodeName(m_root.path())));
        QCOMPARE(outcome.status, status);
        const QList<Project> stored = m_projects.stored();
        QCOMPARE(stored.size(), status == 0 ? 1 : 0);
        // A refused folder leaves the list empty, so the checks below, which read stored[0], would
        // be out of range.
        if (status != 0) {
            return;
        }
        QCOMPARE(stored[0].path, folder);
        QCOMPARE(m_projects.text(stored[0], u"staging"_s), u"A=2\n"_s);
        QCOMPARE(readFile(folder + u"/.env"_s), QByteArray("A=1\n"));
    }

    // A file that cannot become a profile is named, and the rest is added all the same.
    void addTellsWhatItLeftOut()
    {
        const QString folder = m_projects.folder(u"partial"_s);
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + u"/.env"_s, "A=1\n");
        // In UTF-8 the byte e9 opens a sequence of three bytes, but a line break follows it here,
        // so the file is not valid UTF-8 and can't become a profile text.
        writeFile(folder + u"/.env.latin1"_s, "A=caf\xe9\n");
        // Opening a pipe for reading in the ordinary way waits for a writer, and none ever comes
        // here. If add treated the pipe like a regular file, the run would hang instead of naming
        // it.
        QCOMPARE(::mkfifo(QFile::encodeName(folder + u"/.env.pipe"_s).constData(), 0600), 0);
        // A backup is no profile and no loss, so it goes unnamed, as swap files do.
        writeFile(folder + u"/.env.bak"_s, "A=0\n");
        // Lies in m_root, one level above the project folder, so the link made next leads out of
        // the project. The text itself is valid, which leaves the place it lies in as the one
        // reason to refuse it.
        writeFile(m_root.path() + u"/outside.env"_s, "S=1\n");
        QVERIFY(QFile::link(m_root.path() + u"/outside.env"_s, folder + u"/.env.shared"_s));
        const Outcome outcome = runQuorvel({u"add"_s}, folder);
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.out, QByteArray("partial\n* default\n"));
        // Three lines for the four files that were not imported, since .env.bak goes unnamed. They
        // are expected in the order of the file names: latin1, pipe, shared. For the first two
        // only the start is checked, so the wording of the reason may change without breaking this
        // test.
        const QList<QByteArray> lines = outcome.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith("Left out .env.latin1: "), lines[0]);
        QVERIFY2(lines[1].startsWith("Left out .env.pipe: "), lines[1]);
        QCOMPARE(lines[2],
                 QByteArray("Left out .env.shared: it is a link to a file outside the project "
                            "folder."));
        // value(0) gives a default Project when the list is empty, so a failed import shows up as
        // a failed comparison and not as an access out of range.
        QCOMPARE(m_projects.stored().value(0).profiles, QStringList{u"default"_s});
    }

    // A folder that holds everything is no project: one line, and nothing stored.
    void addRefusesTheWholeMachine_data()
    {
        QTest::addColumn<QString>("typed"); // HOME stands for the home folder
        QTest::addColumn<QByteArray>("err");
        const QByteArray root =
            "quorvel add: / is the whole file system, not a project folder; nothing was added.\n";
        const QByteArray home = " is your home folder, not a project folder; nothing was added.\n";
        QTest::addRow("the root") << u"/"_s << root;
        // A path typed as /$NAME/ becomes // when NAME is not set. It has to be recognised as the
        // root and reported as a single slash.
        QTest::addRow("an unset variable before a slash") << u"//"_s << root;
        QTest::addRow("the root by a detour") << u"/tmp/.."_s << root;
        QTest::addRow("the home folder") << u"HOME"_s << QByteArray("quorvel add: HOME" + home);
        // The expected message has no slash after the folder, although one was typed. For the link
        // below, the message keeps the name of the link and doesn't show the home folder it leads
        // to.
        QTest::addRow("the home folder, a slash after it")
            << u"HOME/"_s << QByteArray("quorvel add: HOME" + home);
        QTest::addRow("a link to the home folder")
            << u"LINK"_s << QByteArray("quorvel add: LINK" + home);
    }

    void addRefusesTheWholeMachine()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, err);
        const QString home = QDir::homePath();
        const QString link = m_projects.folder(u"home-link"_s);
        // QFile::link doesn't overwrite, so the link of the row before has to go first.
        // QFile::remove takes away the link itself and leaves the home folder behind it alone.
        QFile::remove(link);
        QVERIFY(QFile::link(home, link));
        // The placeholders are replaced in the typed path and in the expected message alike,
        // because both depend on the machine and can't be written into the rows.
        typed.replace(u"HOME"_s, home).replace(u"LINK"_s, link);
        err.replace("HOME", QFile::encodeName(home)).replace("LINK", QFile::encodeName(link));
        const Outcome outcome = runQuorvel({u"add"_s, typed}, m_root.path());
        QCOMPARE(outcome.err, err);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.status, 1);
        QCOMPARE(m_projects.stored(), QList<Project>{});
    }

    // The same folder by another way, a symbolic link included, is the project it already is.
    void addingAProjectAgainChangesNothing()
    {
        const Project project = switchable(u"again"_s);
        const QString link = m_projects.folder(u"again-link"_s);
        QFile::remove(link);
        QVERIFY(QFile::link(project.path, link));
        // Three spellings of one folder: its plain path, a link to it, and the path with /. at the
        // end. The run starts in m_root, outside the project, so it is the typed path that has to
        // identify it.
        for (const QString& typed : {project.path, link, project.path + u"/."_s}) {
            const Outcome outcome = runQuorvel({u"add"_s, typed}, m_root.path());
            QCOMPARE(outcome.status, 0);
            QVERIFY2(outcome.out.endsWith(" is already the project again.\n"), outcome.out);
            // Comparing the whole list catches a second entry for the same folder as well as a
            // change to the first one, after each of the three runs.
            QCOMPARE(m_projects.stored(), QList<Project>{project});
        }
    }

    void switchWithEdits_data()
    {
        QTest::addColumn<QByteArray>("env"); // what .env holds before the switch
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("envAfter");
        QTest::addColumn<QString>("devAfter"); // the active profile's stored text afterwards
        QTest::addRow("no edits") << QByteArray("A=dev\n") << QString() << 0
                                  << QByteArray("A=staging\nB=2\n") << u"A=dev\n"_s;
        QTest::addRow("edits refused") << QByteArray("A=dev\nX=mine\n") << QString() << 1
                                       << QByteArray("A=dev\nX=mine\n") << u"A=dev\n"_s;
        // .env holds one line more than the stored dev. With --save-edits that text first becomes
        // the new dev, A=dev and X=mine, and only then is .env overwritten with staging, so both
        // texts survive.
        QTest::addRow("edits saved first")
            << QByteArray("A=dev\nX=mine\n") << u"--save-edits"_s << 0
            << QByteArray("A=staging\nB=2\n") << u"A=dev\nX=mine\n"_s;
        QTest::addRow("edits discarded") << QByteArray("A=dev\nX=mine\n") << u"--discard-edits"_s
                                         << 0 << QByteArray("A=staging\nB=2\n") << u"A=dev\n"_s;
        // The byte ff occurs nowhere in valid UTF-8, so this .env can't be stored as a profile
        // text. Saving has to refuse and leave the file as it was, while discarding, in the next
        // row, needs no reading as text and goes through.
        QTest::addRow("not text, saving refused") << QByteArray("A=\xff\n") << u"--save-edits"_s
                                                  << 1 << QByteArray("A=\xff\n") << u"A=dev\n"_s;
        QTest::addRow("not text, discarded") << QByteArray("A=\xff\n") << u"--discard-edits"_s << 0
                                             << QByteArray("A=staging\nB=2\n") << u"A=dev\n"_s;
    }

    // Edits in .env that no profile has are never lost without the user's word.
    void switchWithEdits()
    {
        QFETCH(QByteArray, env);
        QFETCH(QString, option);
        QFETCH(int, status);
        QFETCH(QByteArray, envAfter);
        QFETCH(QString, devAfter);
        const Project project = switchable(u"sw"_s);
        // Comes after switchable(), which wrote the stored dev text to .env. The difference
        // between the two is the edit that this row is about.
        writeFile(envOf(project), env);

        QStringList arguments{u"switch"_s, u"staging"_s};
        if (!option.isEmpty()) {
            arguments.append(option);
        }
        const Outcome outcome = runQuorvel(arguments, project.path);
        QCOMPARE(outcome.status, status);
        QCOMPARE(readFile(envOf(project)), envAfter);
        QCOMPARE(m_projects.text(project, u"dev"_s), devAfter);
        // The stored active profile has to agree with .env: staging after a switch that went
        // through, and still dev after one that was refused. An early change of the list would
        // show here even though .env is intact.
        QCOMPARE(m_projects.storedProject(project.id)->active,
                 std::optional<QString>(status == 0 ? u"staging"_s : u"dev"_s));
        if (status == 0) {
            QCOMPARE(outcome.out, "Switched sw/.env to " + quoted("staging") + ".\n");
            QCOMPARE(outcome.err, QByteArray());
        } else {
            // A refusal prints nothing on standard output and exactly one line on standard error,
            // which starts with the project and its file. The rest of the line is left open,
            // because the reasons differ between the rows.
            QCOMPARE(outcome.out, QByteArray());
            QCOMPARE(outcome.err.count('\n'), 1);
            QVERIFY2(outcome.err.startsWith("sw/.env "), outcome.err);
        }
    }

    void wordsThatMakeNoSense_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("err");
        QTest::addRow("switch to an unknown profile")
            << QStringList{u"switch"_s, u"prod"_s}
            << QByteArray("No profile " + quoted("prod") + " in words. Profiles: dev, staging\n");
        QTest::addRow("switch without a profile")
            << QStringList{u"switch"_s}
            << QByteArray("quorvel switch: needs one profile (usage: quorvel switch <profile>)\n");
        QTest::addRow("both options")
            << QStringList{u"switch"_s, u"staging"_s, u"--save-edits"_s, u"--discard-edits"_s}
            << QByteArray("quorvel switch: --save-edits or "
                          "--discard-edits, not both (usage: quorvel "
                          "switch <profile>)\n");
        QTest::addRow("unknown option")
            << QStringList{u"status"_s, u"--everything"_s}
            << QByteArray("quorvel status: unknown option --everything (usage: quorvel status "
                          "[--all])\n");
        QTest::addRow("a value for an option that takes none")
            << QStringList{u"status"_s, u"--all=yes"_s}
            << QByteArray("quorvel status: --all takes no value (usage: quorvel status "
                          "[--all])\n");
        QTest::addRow("unknown option with a value")
            << QStringList{u"status"_s, u"--every=1"_s}
            << QByteArray("quorvel status: unknown option --every (usage: quorvel status "
                          "[--all])\n");
        // The argument holds the real bytes ESC and BEL, which together would set the window title
        // in many terminals. The expected text has doubled backslashes in the source, so it holds
        // the visible characters \x1b and \x07.
        QTest::addRow("control characters are escaped")
            << QStringList{u"diff"_s, u"\x1b]0;x\x07"_s}
            << QByteArray("No profile " + quoted("\\x1b]0;x\\x07") +
                          " in words. Profiles: dev, staging\n");
        QTest::addRow("remove takes no name")
            << QStringList{u"remove"_s, u"words"_s}
            << QByteArray("quorvel remove: removes the project you are in, and takes no name "
                          "(usage: quorvel remove [--yes])\n");
    }

    void wordsThatMakeNoSense()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, err);
        const Project project = switchable(u"words"_s);
        const Outcome outcome = runQuorvel(arguments, project.path);
        QCOMPARE(outcome.err, err);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.status, 1);
        // Holds for every row: a command line that is refused must not have touched .env, not even
        // in the rows that ask for a switch.
        QCOMPARE(readFile(envOf(project)), QByteArray("A=dev\n"));
    }

    void outsideEveryProject_data()
    {
        QTest::addColumn<QStringList>("arguments");
        for (const char* command : {"switch", "status", "diff", "remove", "new", "delete", "rename",
                                    "protect", "unprotect"}) {
            QTest::addRow("%s", command) << QStringList{QString::fromLatin1(command), u"dev"_s};
        }
        // The one exception: a folder is added from anywhere.
    }

    void outsideEveryProject()
    {
        QFETCH(QStringList, arguments);
        // Each row starts with dev as its one argument. remove and status take no name and would
        // complain about it before looking for a project, so it is dropped. rename needs a second
        // name and becomes rename dev other. This way every row gets as far as the search for the
        // project.
        if (arguments.constFirst() == u"remove" || arguments.constFirst() == u"status") {
            arguments.removeLast();
        }
        if (arguments.constFirst() == u"rename") {
            arguments.append(u"other"_s);
        }
        // Makes sure that the list is not empty and that a project lies right below the folder the
        // command runs in. A folder above a project must not count as being inside it.
        switchable(u"inside"_s);
        const Outcome outcome = runQuorvel(arguments, m_root.path());
        QCOMPARE(outcome.err, QByteArray("Not inside a Quorvel project. Add this folder with " +
                                         quoted("quorvel add") + " or from the Quorvel menu.\n"));
        QCOMPARE(outcome.status, 1);
    }

    void status_data()
    {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<bool>("ignored");
        QTest::addColumn<QByteArray>("example");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addRow("nothing to tell")
            << QByteArray("A=dev\n") << true << QByteArray() << 0 << QByteArray();
        QTest::addRow("edited") << QByteArray("A=mine\n") << true << QByteArray() << 3
                                << QByteArray("st: Edited outside Quorvel\n");
        QTest::addRow("not text") << QByteArray("A=\xfe\n") << true << QByteArray() << 3
                                  << QByteArray("st: Can't read .env: it is not UTF-8 text\n");
        // The example names A, TOKEN and URL, and .env has A alone, so TOKEN and URL are missing.
        // A is in both files and goes unmentioned, although its values differ.
        QTest::addRow("missing keys, names only")
            << QByteArray("A=dev\n") << true << QByteArray("A=\nTOKEN=\nURL=\n") << 3
            << QByteArray("st: Missing TOKEN, URL\n");
        QTest::addRow("not ignored by git") << QByteArray("A=dev\n") << false << QByteArray() << 3
                                            << QByteArray("st: .env isn't in .gitignore\n");
    }

    void status()
    {
        QFETCH(QByteArray, env);
        QFETCH(bool, ignored);
        QFETCH(QByteArray, example);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        const Project project = switchable(u"st"_s);
        writeFile(envOf(project), env);
        if (!ignored) {
            QVERIFY(QFile::remove(project.path + u"/.gitignore"_s));
        }
        if (!example.isEmpty()) {
            writeFile(project.path + u"/.env.example"_s, example);
        }
        // Running two levels below the project folder shows that the project is found by going up
        // from the current folder. The message still says .env, without a path relative to where
        // the command was run.
        QDir(project.path).mkpath(u"sub/deeper"_s);

        const Outcome outcome = runQuorvel({u"status"_s}, project.path + u"/sub/deeper"_s);
        QCOMPARE(outcome.out, out);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.status, status);
        // The value of A in the stored dev ends in these characters, so finding them in the output
        // would mean that a value was printed and not just a key name.
        QVERIFY(!outcome.out.contains("dev\n"));
    }

    // Output that was lost is a failure, even where the command found something to tell; a
    // command that prints nothing loses nothing. A reader that went away is not told so.
    void outputThatCannotBeWritten_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<BrokenOutput>("broken");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("envAfter");
        // Six commands for each of three kinds of broken output. Rows that have something to print
        // expect status 1, where a readable output would have given 3 for status and diff or 0 for
        // export and switch. Rows with nothing to print keep their 0.
        for (const BrokenOutput broken : {BrokenOutput::fullDisk, BrokenOutput::readerGone,
                                          BrokenOutput::readerGoneSignalIgnored}) {
            const char* name = brokenOutputName(broken);
            QTest::addRow("status with something to tell, %s", name)
                << QStringList{u"status"_s} << QByteArray("A=mine\n") << broken << 1
                << QByteArray("A=mine\n");
            QTest::addRow("status with nothing to tell, %s", name)
                << QStringList{u"status"_s} << QByteArray("A=dev\n") << broken << 0
                << QByteArray("A=dev\n");
            QTest::addRow("diff with a difference, %s", name)
                << QStringList{u"diff"_s, u"dev"_s} << QByteArray("A=other\n") << broken << 1
                << QByteArray("A=other\n");
            QTest::addRow("diff without one, %s", name)
                << QStringList{u"diff"_s, u"dev"_s} << QByteArray("A=dev\n") << broken << 0
                << QByteArray("A=dev\n");
            QTest::addRow("export, %s", name)
                << QStringList{u"export"_s, u"dev"_s} << QByteArray("A=dev\n") << broken << 1
                << QByteArray("A=dev\n");
            // The switch is done; only the line that says so is lost.
            QTest::addRow("switch, %s", name)
                << QStringList{u"switch"_s, u"staging"_s} << QByteArray("A=dev\n") << broken << 1
                << QByteArray("A=staging\nB=2\n");
        }
    }

    void outputThatCannotBeWritten()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, env);
        QFETCH(BrokenOutput, broken);
        QFETCH(int, status);
        QFETCH(QByteArray, envAfter);
        const Project project = switchable(u"lost"_s);
        writeFile(envOf(project), env);
        const Outcome outcome = runIntoBrokenOutput(arguments, project.path, broken);
        // Status and message go together: with 0 nothing may stand on standard error, and with 1
        // it has to be exactly the text that belongs to this kind of broken output.
        QCOMPARE(outcome.err, status == 0 ? QByteArray() : brokenOutputError(broken));
        QCOMPARE(outcome.status, status);
        QCOMPARE(readFile(envOf(project)), envAfter);
    }

    // A switch writes what .env is, keeps who may read it, and says when that had to change.
    void switchKeepsWhoMayRead_data()
    {
        QTest::addColumn<mode_t>("mode");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<mode_t>("modeAfter");
        QTest::addColumn<bool>("told");
        // The casts matter: a plain octal literal is an int, and Qt Test insists that each value
        // has the exact type of its column.
        QTest::addRow("0600") << mode_t(0600) << false << mode_t(0600) << false;
        QTest::addRow("0640, shared with the group")
            << mode_t(0640) << false << mode_t(0640) << false;
        // Two rules show in these rows. The owner can write afterwards: 0400 becomes 0600, and
        // 0440 becomes 0640 with the group still reading. Once others could read, the group loses
        // access along with them: 0644 becomes 0600 and not 0640, and only then is the user told.
        QTest::addRow("0400, read-only") << mode_t(0400) << false << mode_t(0600) << false;
        QTest::addRow("0440, read-only for the group")
            << mode_t(0440) << false << mode_t(0640) << false;
        QTest::addRow("0644, readable by others") << mode_t(0644) << false << mode_t(0600) << true;
        QTest::addRow("0444, readable by all") << mode_t(0444) << false << mode_t(0600) << true;
        QTest::addRow("a link to a 0640 file") << mode_t(0640) << true << mode_t(0640) << false;
        QTest::addRow("a link to a 0644 file") << mode_t(0644) << true << mode_t(0600) << true;
    }

    void switchKeepsWhoMayRead()
    {
        QFETCH(mode_t, mode);
        QFETCH(bool, linked);
        QFETCH(mode_t, modeAfter);
        QFETCH(bool, told);
        const Project project = switchable(u"modes"_s);
        const QString env = envOf(project);
        const QString shared = m_root.path() + u"/team/shared.env"_s;
        QString written = env;
        // The file moves to ROOT/team and a link takes its place in ROOT/modes. A relative link is
        // resolved from the folder it stands in, so ../team/shared.env leads there whatever folder
        // the command runs in. From here on, written is the regular file whose mode counts.
        if (linked) {
            QVERIFY(QDir().mkpath(m_root.path() + u"/team"_s));
            QVERIFY(QFile::rename(env, shared));
            QVERIFY(QFile::link(u"../team/shared.env"_s, env));
            written = shared;
        }
        // Set only after the content is written and the file moved, since a mode like 0400 would
        // keep the test itself from writing. Unlike the mode given when a file is created, chmod
        // is not narrowed by the umask, so the bits are exact.
        QCOMPARE(::chmod(QFile::encodeName(written).constData(), mode), 0);

        const Outcome outcome = runQuorvel({u"switch"_s, u"staging"_s}, project.path);
        QCOMPARE(outcome.out, "Switched modes/.env to " + quoted("staging") + ".\n");
        // The message names .env as the project knows it, by its full path, even where the
        // permissions that changed belong to the file behind the link.
        QCOMPARE(outcome.err, told
                                  ? QFile::encodeName(env) +
                                        " was readable by others; it is now readable by you only.\n"
                                  : QByteArray());
        QCOMPARE(outcome.status, 0);
        QCOMPARE(readFile(env), QByteArray("A=staging\nB=2\n"));
        QCOMPARE(QFileInfo(env).isSymLink(), linked);
        struct stat status = {};
        // lstat doesn't follow links, so together with S_ISREG it shows that the target is still a
        // regular file. The mask 07777 takes the file type bits out of st_mode and leaves just the
        // permissions for the comparison.
        QCOMPARE(::lstat(QFile::encodeName(written).constData(), &status), 0);
        QVERIFY(S_ISREG(status.st_mode));
        QCOMPARE(status.st_mode & 07777, modeAfter);
        // No temporary file is left beside .env or beside the file it leads to.
        const QStringList envNames{u".env*"_s};
        QCOMPARE(QDir(project.path).entryList(envNames, QDir::AllEntries | QDir::Hidden),
                 QStringList{u".env"_s});
        if (linked) {
            QCOMPARE(QDir(m_root.path() + u"/team"_s)
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{u"shared.env"_s});
            // The next linked row moves its .env to the same name, and QFile::rename refuses to
            // overwrite an existing file.
            QVERIFY(QDir(m_root.path() + u"/team"_s).removeRecursively());
        }
    }

    // Names reach the terminal escaped: a direction override, a zero-width space and a line
    // break can neither reverse, hide nor split what is printed, and markup is printed as text.
    void namesReachTheTerminalEscaped_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("out");
        const QByteArray name = "shop\\u202e<b>x&amp;\\u200b";
        QTest::addRow("list") << QStringList{u"list"_s}
                              << QByteArray(name + "\n* dev\\u200b\n  <i>p\\u202e\\x0a\n");
        QTest::addRow("status") << QStringList{u"status"_s}
                                << QByteArray(name + ": Edited outside Quorvel\n");
        QTest::addRow("status of every project") << QStringList{u"status"_s, u"--all"_s}
                                                 << QByteArray(name + ": Edited outside Quorvel\n");
    }

    void namesReachTheTerminalEscaped()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, out);
        const QString dev = u"dev\u200b"_s;
        const Project project =
            m_projects.add(u"shop\u202e<b>x&amp;\u200b"_s, {dev, u"<i>p\u202e\n"_s}, dev);
        m_projects.storeText(project, dev, u"A=dev\n"_s);
        m_projects.storeText(project, u"<i>p\u202e\n"_s, u"A=p\n"_s);
        // Differs from the stored dev text, so that both status commands have a line to print, and
        // with it the project name to escape.
        writeFile(envOf(project), "A=changed\n");
        git(project.path, {u"init"_s, u"-q"_s});
        writeFile(project.path + u"/.gitignore"_s, ".env\n");

        const Outcome outcome = runQuorvel(arguments, project.path);
        QCOMPARE(outcome.out, out);
        QCOMPARE(outcome.err, QByteArray());
    }

    void statusOfEveryProject()
    {
        switchable(u"calm"_s);
        const Project troubled = switchable(u"troubled"_s);
        writeFile(envOf(troubled), "A=changed\n");
        // With --all the folder doesn't matter, so this runs in m_root, outside both projects. One
        // troubled project is enough for status 3, and the calm one adds no line to the output.
        const Outcome all = runQuorvel({u"status"_s, u"--all"_s}, m_root.path());
        QCOMPARE(all.out, QByteArray("troubled: Edited outside Quorvel\n"));
        QCOMPARE(all.status, 3);
        // Asked from within calm, status speaks of that project alone: the edits in troubled
        // neither print a line nor raise the exit status.
        const Outcome calm = runQuorvel({u"status"_s}, m_projects.folder(u"calm"_s));
        QCOMPARE(calm.out, QByteArray());
        QCOMPARE(calm.status, 0);
    }

    // Projects that share a repository are answered together, each as if asked alone. Steps:
    // "init F" makes F a repository, "ignore F" lists .env in F/.gitignore, "track F" stages
    // F/.env, "link F G" lists the project F by a link to the folder G.
    void statusOfProjectsSharingRepositories_data()
    {
        QTest::addColumn<QStringList>("projects");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("out");
        QTest::addRow("two projects in one repository, one ignored")
            << QStringList{u"mono/api"_s, u"mono/web"_s}
            << QStringList{u"init mono"_s, u"ignore mono/api"_s}
            << QByteArray("web: .env isn't in .gitignore\n");
        // The .env of mono/web/app is covered by the .gitignore one folder above it and prints
        // nothing. The one in mono/api is staged, which is reported in other words, and the other
        // two have no rule that covers them. The lines come in the order of the list, each named
        // by the last part of its folder.
        QTest::addRow("tracked, ignored and not ignored in one repository")
            << QStringList{u"mono"_s, u"mono/api"_s, u"mono/web/app"_s, u"mono/docs"_s}
            << QStringList{u"init mono"_s, u"track mono/api"_s, u"ignore mono/web"_s}
            << QByteArray("mono: .env isn't in .gitignore\napi: .env is tracked by git\n"
                          "docs: .env isn't in .gitignore\n");
        // The rule in outer covers outer/api but ends at outer/inner, which is a repository of its
        // own. So web is reported, although a folder above it ignores .env.
        QTest::addRow("a project inside a nested repository")
            << QStringList{u"outer/api"_s, u"outer/inner/web"_s}
            << QStringList{u"init outer"_s, u"init outer/inner"_s, u"ignore outer"_s}
            << QByteArray("web: .env isn't in .gitignore\n");
        // Where there is no repository, git can't pick up .env, so loose prints nothing. This row
        // relies on the temporary folder not lying inside a repository itself.
        QTest::addRow("a project outside any repository")
            << QStringList{u"loose"_s, u"repo/api"_s} << QStringList{u"init repo"_s}
            << QByteArray("api: .env isn't in .gitignore\n");
        // The path in the list is a link whose target lies in mono, so the question has to be put
        // to that repository. The answer still carries the name in the list, linked, and not web.
        QTest::addRow("a project listed by a link into a repository")
            << QStringList{u"mono/api"_s, u"linked"_s}
            << QStringList{u"init mono"_s, u"link linked mono/web"_s, u"ignore mono/api"_s}
            << QByteArray("linked: .env isn't in .gitignore\n");
    }

    void statusOfProjectsSharingRepositories()
    {
        QFETCH(QStringList, projects);
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, out);
        // All rows build under repos, and a .git or .gitignore left by one would change the
        // answers of the next. A folder that doesn't exist counts as removed, so the check also
        // passes on the first row.
        QVERIFY(QDir(m_projects.folder(u"repos"_s)).removeRecursively());
        // The projects come before the steps because those work on folders that have to exist
        // already: init mono, for instance, runs in the parent of mono/api.
        for (const QString& folder : std::as_const(projects)) {
            const Project project = m_projects.add(u"repos/"_s + folder, {u"dev"_s}, u"dev"_s);
            m_projects.storeText(project, u"dev"_s, u"A=dev\n"_s);
            writeFile(envOf(project), "A=dev\n");
        }
        for (const QString& step : std::as_const(steps)) {
            const QStringList words = step.split(u' ');
            const QString folder = m_projects.folder(u"repos/"_s + words[1]);
            if (words[0] == u"init") {
                git(folder, {u"init"_s, u"-q"_s});
            } else if (words[0] == u"ignore") {
                writeFile(folder + u"/.gitignore"_s, ".env\n");
            } else if (words[0] == u"track") {
                // With -f the file is staged even if an ignore rule covers it, such as one from
                // the user's own git settings.
                git(folder, {u"add"_s, u"-f"_s, u".env"_s});
            } else if (words[0] == u"link") {
                // Swaps the project folder for a link while its path in the list stays the same.
                // .env has to move out first, since rmdir removes only an empty folder. For that
                // reason link has to come before any step that puts another file in the same
                // folder.
                const QString target = m_projects.folder(u"repos/"_s + words[2]);
                QVERIFY(QDir().mkpath(target));
                QVERIFY(QFile::rename(folder + u"/.env"_s, target + u"/.env"_s));
                QVERIFY(QDir().rmdir(folder));
                QVERIFY(QFile::link(target, folder));
            }
        }

        const Outcome outcome = runQuorvel({u"status"_s, u"--all"_s}, m_root.path());
        QCOMPARE(outcome.out, out);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.status, out.isEmpty() ? 0 : 3);
    }

    // Whatever stands at .env instead of a text, status and switch name it alike, switch
    // changes nothing, and no advice leads to replacing it.
    void envThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("why");
        QTest::addRow("a named pipe") << u"fifo"_s << QByteArray("it is a named pipe");
        QTest::addRow("a link to nothing")
            << u"dangling"_s << QByteArray("it is a link to nothing (ROOT/un/nowhere)");
        // Reading /dev/zero never comes to an end, so the kind of file behind the link has to be
        // known before its content is read.
        QTest::addRow("a link to a device")
            << u"device"_s << QByteArray("it is a link to a device (/dev/zero)");
        QTest::addRow("a folder") << u"folder"_s << QByteArray("it is a folder");
        QTest::addRow("not UTF-8") << u"latin1"_s << QByteArray("it is not UTF-8 text");
        QTest::addRow("too large") << u"large"_s << QByteArray("it is larger than 16 MiB");
    }

    void envThatCannotBeRead()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, why);
        why.replace("ROOT", QFile::encodeName(m_root.path()));
        const Project project = switchable(u"un"_s);
        const QByteArray env = QFile::encodeName(envOf(project));
        // mkfifo, link and mkpath all need the name to be free, so the regular .env from
        // switchable() goes first.
        QVERIFY(QFile::remove(envOf(project)));
        if (kind == u"fifo") {
            QCOMPARE(::mkfifo(env.constData(), 0600), 0);
        } else if (kind == u"dangling") {
            QVERIFY(QFile::link(project.path + u"/nowhere"_s, envOf(project)));
        } else if (kind == u"device") {
            QVERIFY(QFile::link(u"/dev/zero"_s, envOf(project)));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(envOf(project)));
        } else if (kind == u"latin1") {
            writeFile(envOf(project), "A=caf\xe9\n");
        } else {
            // Reached for the kind large: 17 MiB of plain ASCII, just over the limit of 16 MiB. It
            // is valid UTF-8, so the size is the only thing wrong with it.
            writeFile(envOf(project), QByteArray(17 * 1024 * 1024, '#'));
        }
        // lstat describes the link itself and not what it leads to. The inode number noted here is
        // compared after each switch: a file moved into place over .env would bring another
        // number, even if it looked the same.
        struct stat before = {};
        QCOMPARE(::lstat(env.constData(), &before), 0);

        const Outcome status = runQuorvel({u"status"_s}, project.path);
        QCOMPARE(status.out, "un: Can't read .env: " + why + '\n');
        QCOMPARE(status.err, QByteArray());
        QCOMPARE(status.status, 3);

        // A folder gets words of its own, the same for both forms of the command. For the other
        // kinds the verb follows what was asked: a plain switch can't read .env, and one with
        // --save-edits can't save it.
        const QByteArray refused = kind == u"folder"
                                       ? QByteArray("un/.env can't be replaced: it is a folder")
                                       : "un/.env can't be read: " + why;
        const QByteArray notSaved = kind == u"folder" ? refused : "un/.env can't be saved: " + why;
        // Both forms run one after the other on the same .env. The second can only meet the same
        // obstacle if the first left it in place, which the inode check at the end of each round
        // confirms.
        for (const auto& [option, err] :
             {std::pair{QString(), refused}, std::pair{u"--save-edits"_s, notSaved}}) {
            QStringList arguments{u"switch"_s, u"staging"_s};
            if (!option.isEmpty()) {
                arguments.append(option);
            }
            const Outcome outcome = runQuorvel(arguments, project.path);
            QCOMPARE(outcome.err, err + "; nothing was switched.\n");
            QCOMPARE(outcome.out, QByteArray());
            QCOMPARE(outcome.status, 1);
            struct stat after = {};
            QCOMPARE(::lstat(env.constData(), &after), 0);
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(m_projects.storedProject(project.id)->active, std::optional(u"dev"_s));
        }
    }

    // A folder that is gone, and one that may not be written, are named in the status of every
    // project; a switch in the second says why it wrote nothing, before any password is asked.
    void statusNamesMissingAndReadOnlyFolders()
    {
        const Project gone = switchable(u"gone"_s);
        const Project readOnly = switchable(u"ro"_s);
        switchable(u"calm"_s);
        QVERIFY(QDir(gone.path).removeRecursively());
        // While the flag is set, no entry can be created, renamed or removed in the folder, not
        // even by root, whom permission bits wouldn't stop. The object stays in scope to the end
        // of the function, so both runs below meet the folder in this state.
        const ImmutableFolder immutable(readOnly.path);
        if (!immutable.isSet()) {
            QSKIP("chattr +i is not available on this file system");
        }

        const Outcome all = runQuorvel({u"status"_s, u"--all"_s}, m_root.path());
        const QByteArray root = QFile::encodeName(m_root.path());
        // Two lines for three projects, in the order in which they were added: calm has nothing to
        // tell. Each line gives the full path of the folder concerned.
        QCOMPARE(all.out, "gone: Folder " + root + "/gone is gone\n" + "ro: Can't write .env: " +
                              "no permission to write in " + root + "/ro\n");
        QCOMPARE(all.err, QByteArray());
        QCOMPARE(all.status, 3);

        const Outcome switched = runQuorvel({u"switch"_s, u"staging"_s}, readOnly.path);
        QCOMPARE(switched.err, "ro/.env can't be written: no permission to write in " + root +
                                   "/ro; nothing was switched.\n");
        QCOMPARE(switched.out, QByteArray());
        QCOMPARE(switched.status, 1);
        QCOMPARE(readFile(envOf(readOnly)), QByteArray("A=dev\n"));
    }

    // The files the profiles came from are named, and whether each holds its stored text.
    void statusNamesProfileFilesOnDisk()
    {
        const Project project = switchable(u"st"_s);
        writeFile(project.path + u"/.env.staging"_s, "A=staging\nB=2\n");
        writeFile(project.path + u"/.env.dev"_s, "A=mine\n");
        writeFile(project.path + u"/.env.unlisted"_s, "A=3\n");
        // .env holds the stored dev text, so there is no line about edits. .env.staging equals its
        // stored text and is just named, .env.dev differs and says so, and .env.unlisted belongs
        // to no profile of the project and is not counted: two files, not three.
        const Outcome outcome = runQuorvel({u"status"_s}, project.path);
        QCOMPARE(outcome.out,
                 QByteArray("st: 2 profile files still on disk: .env.dev (not the same as the "
                            "stored text), .env.staging\n"));
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.status, 3);
    }

    // Nothing goes without a yes; with one, the files are in the private trash and .env stays.
    void trashWithoutAQuestion()
    {
        const QString trash = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + u"/Trash"_s;
        // Emptied first because the checks below expect the file under its own name. If the Trash
        // already held a .env.staging, the new one would have to be stored under another name.
        QDir(trash).removeRecursively();
        const Project project = switchable(u"tidy"_s);
        writeFile(project.path + u"/.env.staging"_s, "A=staging\nB=2\n");
        const Outcome refused = runQuorvel({u"trash"_s}, project.path);
        QCOMPARE(refused.err, QByteArray("quorvel trash: no terminal to ask on; add --yes to move "
                                         ".env.staging to the Trash without a question.\n"));
        QCOMPARE(refused.status, 1);
        QVERIFY(QFileInfo::exists(project.path + u"/.env.staging"_s));

        const Outcome moved = runQuorvel({u"trash"_s, u"--yes"_s}, project.path);
        QCOMPARE(moved.out, QByteArray("Moved .env.staging to the Trash.\n"));
        QCOMPARE(moved.err, QByteArray());
        QCOMPARE(moved.status, 0);
        QVERIFY(!QFileInfo::exists(project.path + u"/.env.staging"_s));
        // The desktop's Trash keeps the file itself in files and a note on where it came from in
        // info, under the same name with .trashinfo added. Both have to be there for the file to
        // be restorable.
        QCOMPARE(readFile(trash + u"/files/.env.staging"_s), QByteArray("A=staging\nB=2\n"));
        QVERIFY(QFileInfo::exists(trash + u"/info/.env.staging.trashinfo"_s));
        QCOMPARE(readFile(envOf(project)), QByteArray("A=dev\n"));
        QCOMPARE(m_projects.text(project, u"staging"_s), std::optional(u"A=staging\nB=2\n"_s));

        // Runs without --yes and without a terminal, like the refused run above, but now there is
        // nothing to ask about. So it ends with 0 and not with the complaint about the missing
        // terminal.
        const Outcome nothing = runQuorvel({u"trash"_s}, project.path);
        QCOMPARE(nothing.out,
                 QByteArray("No profile file of tidy is left on disk; .env stays as it is.\n"));
        QCOMPARE(nothing.status, 0);
    }

    void trashAsksOnTheTerminal_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("moved");
        QTest::addRow("yes") << QByteArray("y\n") << true;
        QTest::addRow("no") << QByteArray("n\n") << false;
        QTest::addRow("just return") << QByteArray("\n") << false;
        // The byte 04 is Ctrl-D, which a terminal turns into the end of input when the line is
        // still empty. Like a bare return it counts as a no, in keeping with the capital N in
        // [y/N].
        QTest::addRow("end of input") << QByteArray("\x04") << false;
    }

    // The question names each file, and one that is no copy says so; refusing keeps them.
    void trashAsksOnTheTerminal()
    {
        QFETCH(QByteArray, typed);
        QFETCH(bool, moved);
        const Project project = switchable(u"asked"_s);
        writeFile(project.path + u"/.env.staging"_s, "A=staging\nB=2\n");
        writeFile(project.path + u"/.env.dev"_s, "A=mine\n");
        TerminalRun run;
        QVERIFY(run.start({u"trash"_s}, project.path));
        // Waits for the end of the question before anything is typed. By then the whole question
        // has arrived as well, so the check of its wording below can't run too early.
        QVERIFY2(run.waitFor("[y/N] "), run.shown.constData());
        QVERIFY2(run.shown.contains("Move 2 profile files of asked to the Trash (.env.dev (not the "
                                    "same as the stored text), .env.staging)? .env stays. "),
                 run.shown.constData());
        QVERIFY(run.type(typed));
        // What comes back is a raw wait status, or nothing at all. WEXITSTATUS means something
        // only after WIFEXITED has confirmed a normal exit, so a run that was killed by a signal
        // fails here and is not mistaken for an exit code.
        const std::optional<int> status = run.finish();
        QVERIFY(status && WIFEXITED(*status));
        // Refusing counts as not done and gives 1, unlike in addOffersTheTrash, where the project
        // has been added by the time of the question and a no still ends with 0.
        QCOMPARE(WEXITSTATUS(*status), moved ? 0 : 1);
        QCOMPARE(QFileInfo::exists(project.path + u"/.env.dev"_s), !moved);
        QCOMPARE(QFileInfo::exists(project.path + u"/.env.staging"_s), !moved);
        QCOMPARE(readFile(envOf(project)), QByteArray("A=dev\n"));
    }

    void addOffersTheTrash_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("moved");
        QTest::addRow("yes") << QByteArray("y\n") << true;
        QTest::addRow("no") << QByteArray("n\n") << false;
    }

    // On a terminal, add asks after the import; a no leaves the files and says how to later.
    void addOffersTheTrash()
    {
        QFETCH(QByteArray, typed);
        QFETCH(bool, moved);
        const QString folder = m_projects.folder(u"offered"_s);
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.production"_s, "A=prod\n");
        TerminalRun run;
        QVERIFY(run.start({u"add"_s}, folder));
        QVERIFY2(run.waitFor("[y/N] "), run.shown.constData());
        QVERIFY2(run.shown.contains("Move it to the Trash? .env stays. "), run.shown.constData());
        QVERIFY(run.type(typed));
        const std::optional<int> status = run.finish();
        QVERIFY(status && WIFEXITED(*status));
        QCOMPARE(WEXITSTATUS(*status), 0);
        QVERIFY2(run.out.startsWith("offered\n* default\n  production\nThe keyring holds the "
                                    "texts now; 1 profile file still on disk: .env.production.\n"),
                 run.out.constData());
        // After a yes the last line reports the move. After a no it is the advice on how to do it
        // later, the same that add prints without a terminal, of which only the end is compared.
        QCOMPARE(run.out.endsWith(moved ? QByteArray("Moved .env.production to the Trash.\n")
                                        : QByteArray("; .env stays.\n")),
                 true);
        QCOMPARE(QFileInfo::exists(folder + u"/.env.production"_s), !moved);
        QCOMPARE(readFile(folder + u"/.env"_s), QByteArray("A=1\n"));
        // The text of production is in the keyring whichever answer was given, because the import
        // comes before the question. The file on disk is by then just a second copy.
        QCOMPARE(m_projects.text(m_projects.stored().value(0), u"production"_s),
                 std::optional(u"A=prod\n"_s));
    }

    void diff_data()
    {
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addRow("profile and .env alike")
            << QStringList{u"dev"_s} << QByteArray("A=dev\n") << 0 << QByteArray();
        // Stored dev has A=dev, and .env has A=other and NEW=1. A is in both with different
        // values, and NEW is only in .env. Each line is the key, a tab and the kind of difference,
        // and neither other nor 1 appears.
        QTest::addRow("profile and .env")
            << QStringList{u"dev"_s} << QByteArray("A=other\nNEW=1\n") << 3
            << QByteArray("A\tdifferent value\nNEW\tonly in .env\n");
        // With two names the comparison is between the stored texts and .env plays no part. It
        // equals dev here, so B is reported as being only in staging and not in terms of .env.
        QTest::addRow("two profiles")
            << QStringList{u"dev"_s, u"staging"_s} << QByteArray("A=dev\n") << 3
            << QByteArray("A\tdifferent value\nB\tonly in " + quoted("staging") + "\n");
        QTest::addRow("a profile with itself") << QStringList{u"staging"_s, u"staging"_s}
                                               << QByteArray("A=dev\n") << 0 << QByteArray();
    }

    // Keys and how they differ, and never a value.
    void diff()
    {
        QFETCH(QStringList, profiles);
        QFETCH(QByteArray, env);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        const Project project = switchable(u"df"_s);
        writeFile(envOf(project), env);
        const Outcome outcome = runQuorvel(QStringList{u"diff"_s} + profiles, project.path);
        QCOMPARE(outcome.out, out);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.status, status);
    }

    // The project goes from the list and its texts from the keyring; its files stay.
    void removeWithoutAQuestion()
    {
        const Project project = switchable(u"gone"_s);
        // Without a terminal there is nobody to ask, so the command refuses rather than take
        // silence for a yes. The list still has its one project afterwards, which the next run
        // then removes.
        const Outcome refused = runQuorvel({u"remove"_s}, project.path);
        QCOMPARE(refused.err, QByteArray("quorvel remove: no terminal to ask on; add --yes to "
                                         "remove gone without a question.\n"));
        QCOMPARE(refused.status, 1);
        QCOMPARE(m_projects.stored().size(), 1);

        const Outcome removed = runQuorvel({u"remove"_s, u"--yes"_s}, project.path);
        QCOMPARE(removed.out, QByteArray("Removed gone; its .env stays as it is.\n"));
        QCOMPARE(removed.status, 0);
        QVERIFY(m_projects.stored().isEmpty());
        // The local copy of the project keeps its id after the removal, so the keyring can still
        // be asked for the text. nullopt means that there is none, which is not the same as an
        // empty text.
        QCOMPARE(m_projects.text(project, u"staging"_s), std::nullopt);
        QCOMPARE(readFile(envOf(project)), QByteArray("A=dev\n"));
    }

    void removeAsksOnTheTerminal_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("removed");
        QTest::addRow("yes") << QByteArray("y\n") << true;
        QTest::addRow("no") << QByteArray("n\n") << false;
        QTest::addRow("just return") << QByteArray("\n") << false;
        QTest::addRow("end of input") << QByteArray("\x04") << false;
    }

    void removeAsksOnTheTerminal()
    {
        QFETCH(QByteArray, typed);
        QFETCH(bool, removed);
        const Project project = switchable(u"asked"_s);
        TerminalRun run;
        QVERIFY(run.start({u"remove"_s}, project.path));
        QVERIFY2(run.waitFor("[y/N] "), run.shown.constData());
        QVERIFY(run.shown.contains("Remove asked and delete its 2 profiles from the keyring? "));
        QVERIFY(run.type(typed));
        const std::optional<int> status = run.finish();
        QVERIFY(status && WIFEXITED(*status));
        QCOMPARE(WEXITSTATUS(*status), removed ? 0 : 1);
        // List and keyring have to change together: after a yes both the project and its text are
        // gone, and after any other answer both are still there.
        QCOMPARE(m_projects.stored().isEmpty(), removed);
        QCOMPARE(m_projects.text(project, u"dev"_s).has_value(), !removed);
    }

    void withoutAKeyring_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("withBus");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("line"); // the only line on standard error or, for status,
                                              // on standard output
        const QByteArray noBus = "quorvel: no keyring can be reached (this session has no D-Bus "
                                 "session bus)" +
                                 noKeyringHint;
        const QByteArray noService = "quorvel: no keyring is running in this session (no Secret "
                                     "Service on the session bus)" +
                                     noKeyringHint;
        // Two kinds of session with seven commands each. Six of them need the keyring for their
        // work and fail with 1. status treats the missing keyring as something it found out: the
        // same line goes to standard output and the exit status is 3.
        for (const bool withBus : {false, true}) {
            const QByteArray line = withBus ? noService : noBus;
            const char* bus = withBus ? "bus without keyring" : "no bus";
            for (const QStringList& arguments :
                 {QStringList{u"switch"_s, u"staging"_s}, QStringList{u"diff"_s, u"dev"_s},
                  QStringList{u"new"_s, u"x"_s}, QStringList{u"remove"_s, u"--yes"_s},
                  QStringList{u"add"_s, u"."_s}, QStringList{u"run"_s, u"dev"_s, u"true"_s}}) {
                QTest::addRow("%s, %s", bus, qPrintable(arguments.constFirst()))
                    << arguments << withBus << 1 << line;
            }
            QTest::addRow("%s, status", bus) << QStringList{u"status"_s} << withBus << 3 << line;
        }
    }

    // One line that says what is missing and where to read more, and nothing from any library.
    void withoutAKeyring()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, withBus);
        QFETCH(int, status);
        QFETCH(QByteArray, line);
        // The project and its texts are stored through the working keyring of the test's own
        // session. Only the process started below is cut off from it.
        const Project project = switchable(u"nokeyring"_s);
        const QString emptyRuntime = m_projects.folder(u"run-without-bus"_s);
        QVERIFY(QDir().mkpath(emptyRuntime));

        // quorvel's own standard error goes to a file: the bus daemon of the second case writes
        // to the one it inherits.
        const QString errors = m_projects.folder(u"errors"_s);
        // sh runs its remaining arguments as a command with standard error sent to the file named
        // in ERRORS. The second sh fills $0, so "$@" begins with the path of the binary. Passing
        // the arguments this way keeps the shell from splitting or expanding them.
        QStringList command{u"sh"_s, u"-c"_s, u"\"$@\" 2>\"$ERRORS\""_s, u"sh"_s,
                            TestPaths::quorvelBinary()};
        command += arguments;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ERRORS"_s, errors);
        environment.remove(u"LD_PRELOAD"_s);
        if (withBus) {
            const QString config = m_projects.folder(u"bus.conf"_s);
            // A private bus on which everyone may talk to everyone, but with no folder of service
            // files named. So the bus can't start a Secret Service on demand, and it stays a bus
            // without a keyring.
            writeFile(config, "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                              "<policy context=\"default\"><allow send_destination=\"*\"/>"
                              "<allow receive_sender=\"*\"/>"
                              "<allow own=\"*\"/></policy></busconfig>");
            command =
                QStringList{u"dbus-run-session"_s, u"--config-file"_s, config, u"--"_s} + command;
        } else {
            // Both variables have to change. When no address is set, D-Bus clients look for a
            // socket called bus in XDG_RUNTIME_DIR and would find the session's bus again, so that
            // variable is pointed at an empty folder.
            environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
            environment.insert(u"XDG_RUNTIME_DIR"_s, emptyRuntime);
        }
        QProcess process;
        detachFromTerminal(process);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(project.path);
        // start() takes the list by reference, so it sees the list without its first entry
        // whichever of the two arguments is evaluated first.
        process.start(command.takeFirst(), command);
        // Closes the standard input of the command, so that anything reading from it meets the end
        // of input at once and doesn't wait.
        process.closeWriteChannel();
        const Outcome outcome = finish(process);
        QCOMPARE(outcome.status, status);
        // Only the status rows expect 3. In each case the other stream has to be empty, which is
        // also how a stray warning from a library would be caught.
        if (status == 3) {
            QCOMPARE(outcome.out, line);
            QCOMPARE(readFile(errors), QByteArray());
        } else {
            QCOMPARE(outcome.out, QByteArray());
            QCOMPARE(readFile(errors), line);
        }
        QCOMPARE(readFile(envOf(project)), QByteArray("A=dev\n"));
    }

    void damagedOrUnwritableList_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("writes");
        // The flag tells whether the command has to save the list to do its job. With a damaged or
        // unwritable list those have to fail, while list and status can still answer from what is
        // readable.
        const QList<std::pair<QStringList, bool>> commands{
            {{u"add"_s, u"../fresh"_s}, true},
            {{u"remove"_s, u"--yes"_s}, true},
            {{u"new"_s, u"copy"_s}, true},
            {{u"rename"_s, u"staging"_s, u"stage"_s}, true},
            {{u"delete"_s, u"staging"_s, u"--yes"_s}, true},
            {{u"protect"_s, u"dev"_s}, true},
            {{u"switch"_s, u"staging"_s}, true},
            {{u"list"_s}, false},
            {{u"status"_s, u"--all"_s}, false},
            {{u"status"_s}, false},
        };
        for (const QString& damage :
             {u"truncated"_s, u"bad entry"_s, u"folder in its place"_s, u"unwritable folder"_s}) {
            for (const auto& [command, writes] : commands) {
                QTest::addRow("%s, %s", qPrintable(damage), qPrintable(command.join(u' ')))
                    << damage << command << writes;
            }
        }
    }

    // Whatever is wrong with the list, a command says so in one line and fails where it cannot
    // do its job; no entry is lost from the list, and no text is left in the keyring that no
    // listed project names.
    void damagedOrUnwritableList()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, command);
        QFETCH(bool, writes);
        // Project p is the one the commands run in, and q stands last in the list, where the
        // damage is done. The command add ../fresh is run from ROOT/kept/p and so leads to the
        // third folder, made below, which is not in the list yet.
        const Project project = switchable(u"kept/p"_s);
        const Project other = m_projects.add(u"kept/q"_s, {u"only"_s});
        m_projects.storeText(other, u"only"_s, u"Q=1\n"_s);
        const QString fresh = m_projects.folder(u"kept/fresh"_s);
        QDir(fresh).removeRecursively();
        QVERIFY(QDir().mkpath(fresh));
        writeFile(fresh + u"/.env"_s, "F=1\n");

        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + u"/com.quorvel.app"_s;
        const QString list = folder + u"/projects.json"_s;
        const QByteArray whole = readFile(list);
        const QByteArray theList = "The project list " + QFile::encodeName(list);
        QByteArray stored = whole;
        QByteArray damageText;
        if (damage == u"truncated") {
            stored = whole.chopped(20); // through the last entry, q's
            damageText = theList + " is cut off, and 1 project in it can't be read";
        } else if (damage == u"bad entry") {
            // Takes off the closing bracket, adds an entry that has nothing but a name, and closes
            // the array again. The file is valid JSON as a whole, with p and q intact and one
            // entry that can't be used. This needs the stored file to end in the bracket, with no
            // line break after it.
            stored = whole.chopped(1) + ",{\"name\":\"broken\"}]";
            damageText = theList + ": 1 project in it can't be read";
        }
        // Copies kept by earlier rows go first, so that the one counted after the run can only
        // come from this run.
        for (const QString& copy : QDir(folder).entryList({u"projects.json.*"_s}, QDir::Files)) {
            QFile::remove(folder + u'/' + copy);
        }
        QFile::remove(list);
        if (damage == u"folder in its place") {
            QVERIFY(QDir().mkpath(list));
        } else {
            writeFile(list, stored);
        }
        const QStringList itemsBefore = storedItems();
        // At least the three texts stored above: dev and staging of p, and only of q. This also
        // stops the row when the search itself failed, since that gives a single entry.
        QVERIFY(itemsBefore.size() >= 3);

        // An optional, so that just the rows with the unwritable folder set the flag, and so that
        // it can be lifted before the function ends.
        std::optional<ImmutableFolder> immutable;
        if (damage == u"unwritable folder") {
            // No file can be created once the folder is immutable, so the lock file has to exist
            // beforehand. Otherwise a command might fail at the lock and never reach the writing
            // of the list, which is what this case is about.
            writeFile(list + u".lock"_s, QByteArray());
            immutable.emplace(folder);
            if (!immutable->isSet()) {
                // Leaving here does no harm to the next row: in this case stored equals whole, so
                // the list on disk is already the undamaged one.
                QSKIP("chattr +i is not available on this file system");
            }
        }
        const Outcome outcome = runQuorvel(command, project.path);
        // Lifted right after the run, because the clean-up at the end has to remove the list from
        // this folder and write it again.
        immutable.reset();

        QByteArray expected;
        int status = 1;
        const QStringList copies =
            QDir(folder).entryList({u"projects.json.unreadable-*"_s}, QDir::Files);
        // A command that would save refuses, and first puts one copy of the damaged file aside,
        // equal to it byte for byte. Commands that only read make do with the entries that are
        // still whole and say so.
        if (!damageText.isEmpty() && writes) {
            QCOMPARE(copies.size(), 1);
            QCOMPARE(readFile(folder + u'/' + copies.first()), stored);
            expected = damageText + "; nothing was changed (the damaged list was kept in " +
                       QFile::encodeName(folder + u'/' + copies.first()) + ").\n";
        } else if (!damageText.isEmpty()) {
            expected = damageText + "; only the projects it still holds whole are known.\n";
            // list and a plain status in p can do their job, since p is whole even after the cut,
            // and end with 0. status --all can't answer for every project any more, so it fails.
            status = command == QStringList{u"status"_s, u"--all"_s} ? 1 : 0;
        } else if (damage == u"folder in its place") {
            // Reading a folder as the list yields no project, which is the end for the commands
            // that need one, list included. add needs none and gets as far as saving, so it fails
            // there, with other words.
            expected = command.first() == u"add"
                           ? theList + " could not be written (something that is not a file "
                                       "stands in its place); nothing was changed.\n"
                           : theList + " is not a file; no project is known.\n";
        } else if (writes) {
            expected = theList + " could not be written (no permission to write in " +
                       QFile::encodeName(folder) + "); nothing was changed.\n";
        } else {
            // The list can still be read in an unwritable folder, so list and both forms of status
            // work as usual and have nothing to say on standard error.
            status = 0;
        }
        QCOMPARE(outcome.err, expected);
        QCOMPARE(outcome.status, status);
        if (status == 1) {
            QCOMPARE(outcome.out, QByteArray());
        }
        // The command must leave the list as it found it, damage included. Writing back just the
        // readable entries would silently drop the project whose entry was cut.
        if (damage == u"folder in its place") {
            QVERIFY(QFileInfo(list).isDir());
        } else {
            QCOMPARE(readFile(list), stored);
        }
        // A text put back is a new item of the same account: the number of items tells.
        QCOMPARE(storedItems().size(), itemsBefore.size());
        // These hold even for remove, delete and rename: a text that was taken away before the
        // list turned out not to be writable has to be back. Under stage and copy, the names that
        // rename and new would have used, nothing may be left behind.
        QCOMPARE(m_projects.text(project, u"dev"_s), u"A=dev\n"_s);
        QCOMPARE(m_projects.text(project, u"staging"_s), u"A=staging\nB=2\n"_s);
        QCOMPARE(m_projects.text(other, u"only"_s), u"Q=1\n"_s);
        QCOMPARE(m_projects.text(project, u"stage"_s), std::nullopt);
        QCOMPARE(m_projects.text(project, u"copy"_s), std::nullopt);
        // A switch whose list could not be saved leaves .env as the list says it is.
        QCOMPARE(readFile(envOf(project)), "A=dev\n");
        // The whole list back, so that the next row starts with the texts of these projects
        // gone and none counted as belonging to no project.
        QDir(list).removeRecursively();
        writeFile(list, whole);
    }
};

// Makes a main() with a QCoreApplication and no window system, so the tests run without a display.
// The .moc file is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(ProjectCommandsTest)
#include "tst_projectcommands.moc"
