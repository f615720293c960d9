// The profiles window's maintenance from a terminal, and the password asked wherever the window
// and the panel ask it: the real quorvel binary, the keyring of a private session and PAM
// through pam_wrapper (password "correct-horse").
#include "QuorvelProcess.h"
#include "StoredProjects.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Drives the profile commands of the real binary and compares their output and exit status with
// what they leave in the keyring, the stored list and .env. A typical test builds a project with
// project(), runs a command in its folder and reads the list again through stored(). runQuorvel()
// covers the case of a script with nobody to ask, while TerminalRun answers questions and password
// prompts on a terminal. init() clears the stored projects first, so tests and data rows can reuse
// the same project name. The expected messages put names in curly quotes through quoted(), which
// adds the UTF-8 bytes and escapes nothing, so rows with invisible characters spell out the escape
// themselves.
QByteArray quoted(const QByteArray& name)
{
    return "\xe2\x80\x9c" + name + "\xe2\x80\x9d";
}

// The same sentence is expected for a wrong password, for none and for a missing terminal.
// usableWithoutPassword() compares it byte for byte, so a change of wording in the binary has to
// be made here too.
const QByteArray notVerified = "The password check didn't succeed; nothing changed.\n";

} // namespace

class ProfileCommandsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    // Has to stay below m_root: members are initialized in the order they are declared, and this
    // one takes the path of the directory.
    StoredProjects m_projects{m_root.path()};

    // "dev" active with .env holding its text, "staging" beside it, and "production" protected
    // by its name.
    Project project(const QString& name)
    {
        // Tests rely on this order of the profiles, for example in the message "Profiles: dev,
        // staging, production" and in the lists left after a deletion.
        const Project project =
            m_projects.add(name, {u"dev"_s, u"staging"_s, u"production"_s}, u"dev"_s);
        m_projects.storeText(project, u"dev"_s, u"A=dev\n"_s);
        m_projects.storeText(project, u"staging"_s, u"A=staging\n"_s);
        m_projects.storeText(project, u"production"_s, u"A=s3cret\n"_s);
        // Equal to dev's stored text, so a switch away from dev finds no edits that would need
        // keeping.
        writeFile(project.path + u"/.env"_s, "A=dev\n");
        // As a switch leaves it: a write then has nothing to say of who may read it.
        QFile::setPermissions(project.path + u"/.env"_s,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return project;
    }

    // Looks the project up by id, so a copy taken before a command still finds the current state.
    // The result is dereferenced unchecked: the project must still be listed.
    Project stored(const Project& project) { return *m_projects.storedProject(project.id); }

    // Whether the profile is used without the password, from a script: true when it is,
    // false when the password was asked for, none when the command failed otherwise.
    std::optional<bool> usableWithoutPassword(const Project& project, const QString& profile)
    {
        // Export serves as the probe because it needs the profile's text and changes nothing.
        // runQuorvel() gives it no terminal, so a profile that needs the password ends in
        // notVerified.
        const Outcome outcome = runQuorvel({u"export"_s, profile}, project.path);
        if (outcome.status == 0) {
            return true;
        }
        if (outcome.status == 1 && outcome.err == notVerified) {
            return false;
        }
        // Equal to neither optional(true) nor optional(false), so a missing profile or another
        // failure fails the comparison in the caller instead of passing as "protected".
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QUORVEL_REQUIRE_PAM_WRAPPER();
        QVERIFY(m_root.isValid());
    }

    void init() { m_projects.clear(); }

    // The rows run on the project pf from project(), where dev is active. An empty created column
    // marks a refusal and decides whether output is compared with standard output or standard
    // error.
    void newProfile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("created"); // empty when refused
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("output"); // standard output, or error when refused
        QTest::addRow("copy of the active profile")
            << QStringList{u"qa"_s} << u"qa"_s << u"A=dev\n"_s
            << QByteArray("Created " + quoted("qa") + " of pf from " + quoted("dev") + ".\n");
        QTest::addRow("copy of another")
            << QStringList{u"qa"_s, u"--from"_s, u"staging"_s} << u"qa"_s << u"A=staging\n"_s
            << QByteArray("Created " + quoted("qa") + " of pf from " + quoted("staging") + ".\n");
        QTest::addRow("copy of another, named after =")
            << QStringList{u"qa"_s, u"--from=staging"_s} << u"qa"_s << u"A=staging\n"_s
            << QByteArray("Created " + quoted("qa") + " of pf from " + quoted("staging") + ".\n");
        // The name is trimmed before it is stored: "  qa \t" becomes "qa", and the message shows
        // the trimmed form.
        QTest::addRow("blanks around the name are the window's too")
            << QStringList{u"  qa \t"_s} << u"qa"_s << u"A=dev\n"_s
            << QByteArray("Created " + quoted("qa") + " of pf from " + quoted("dev") + ".\n");
        QTest::addRow("a name that exists")
            << QStringList{u"staging"_s} << QString() << QString()
            << QByteArray("pf already has a profile " + quoted("staging") + ".\n");
        const QByteArray pickAnother = ", which pf already has; choose a name that reads "
                                       "differently.\n";
        QTest::addRow("a zero-width space more than a name that exists")
            << QStringList{u"stag\u200bing"_s} << QString() << QString()
            << QByteArray(quoted("stag\\u200bing") + " looks the same as " + quoted("staging") +
                          pickAnother);
        QTest::addRow("a direction override more than a name that exists")
            << QStringList{u"dev\u202e"_s} << QString() << QString()
            << QByteArray(quoted("dev\\u202e") + " looks the same as " + quoted("dev") +
                          pickAnother);
        // Invisible characters are refused just when the name would look like an existing one.
        // Nothing in pf reads as "qa", so the name is stored with U+200B in it and is escaped in
        // the message alone.
        QTest::addRow("an invisible character is kept as typed")
            << QStringList{u"qa\u200b"_s} << u"qa\u200b"_s << u"A=dev\n"_s
            << QByteArray("Created " + quoted("qa\\u200b") + " of pf from " + quoted("dev") +
                          ".\n");
        QTest::addRow("markup is a name like any other")
            << QStringList{u"<b>qa"_s} << u"<b>qa"_s << u"A=dev\n"_s
            << QByteArray("Created " + quoted("<b>qa") + " of pf from " + quoted("dev") + ".\n");
        // A blank is trimmed away to nothing, so this counts as no name at all.
        QTest::addRow("no name") << QStringList{u" "_s} << QString() << QString()
                                 << QByteArray("A profile needs a name.\n");
        QTest::addRow("a slash")
            << QStringList{u"a/b"_s} << QString() << QString()
            << QByteArray("A profile name can't contain \xe2\x80\x9c/\xe2\x80\x9d.\n");
        QTest::addRow("two dots") << QStringList{u".."_s} << QString() << QString()
                                  << QByteArray("A profile name can't be \xe2\x80\x9c.\xe2\x80\x9d "
                                                "or \xe2\x80\x9c..\xe2\x80\x9d.\n");
        // .env's text belongs to dev while dev is active, so taking it for a second profile is
        // refused. newFromEnv() covers the case with nothing active.
        QTest::addRow("--from-env while a profile is active")
            << QStringList{u"qa"_s, u"--from-env"_s} << QString() << QString()
            << QByteArray(quoted("dev") + " is active in pf; .env's text is its to keep, so "
                                          "nothing was created.\n");
        // Options that contradict each other are reported with the usage line. The status is 1,
        // like that of the other refusals, so newProfile() can check all of them in one branch.
        QTest::addRow("--from and --from-env")
            << QStringList{u"qa"_s, u"--from"_s, u"dev"_s, u"--from-env"_s} << QString()
            << QString()
            << QByteArray("quorvel new: --from and --from-env exclude each other (usage: quorvel "
                          "new <name> [--from <p>])\n");
        QTest::addRow("from a profile that isn't there")
            << QStringList{u"qa"_s, u"--from"_s, u"prod"_s} << QString() << QString()
            << QByteArray("No profile " + quoted("prod") +
                          " in pf. Profiles: dev, staging, production\n");
        QTest::addRow("--from without a name")
            << QStringList{u"qa"_s, u"--from"_s} << QString() << QString()
            << QByteArray("quorvel new: --from needs a value (usage: quorvel new <name> [--from "
                          "<p>])\n");
    }

    // A project without profiles says so, rather than list none.
    void noProfilesYet()
    {
        // The explicit nullopt leaves the project with no active profile, which fits an empty
        // profile list.
        const Project empty = m_projects.add(u"bare"_s, {}, std::nullopt);
        const Outcome outcome = runQuorvel({u"export"_s, u"dev"_s}, empty.path);
        QCOMPARE(outcome.err,
                 "No profile " + quoted("dev") + " in bare; it has no profiles yet.\n");
        QCOMPARE(outcome.status, 1);
    }

    // A new profile is stored, not made active, and .env is left alone.
    void newProfile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, created);
        QFETCH(QString, text);
        QFETCH(QByteArray, output);
        const Project before = project(u"pf"_s);
        const Outcome outcome = runQuorvel(QStringList{u"new"_s} + arguments, before.path);
        const Project after = stored(before);
        // Checked before the branch, since neither a creation nor a refusal may change the active
        // profile or .env.
        QCOMPARE(after.active, before.active);
        QCOMPARE(readFile(before.path + u"/.env"_s), QByteArray("A=dev\n"));
        if (created.isEmpty()) {
            QCOMPARE(outcome.err, output);
            QCOMPARE(outcome.status, 1);
            QCOMPARE(after.profiles, before.profiles);
            return;
        }
        QCOMPARE(outcome.out, output);
        QCOMPARE(outcome.status, 0);
        // The new name goes to the end of the list: dev, staging, production, qa.
        QCOMPARE(after.profiles, before.profiles + QStringList{created});
        QCOMPARE(m_projects.text(after, created), text);
    }

    void newProfileWithNothingActiveStartsEmpty()
    {
        // No active profile is given, and the command names no source either. The new profile
        // starts empty even though dev exists and has text.
        const Project before = m_projects.add(u"empty"_s, {u"dev"_s});
        m_projects.storeText(before, u"dev"_s, u"A=1\n"_s);
        const Outcome outcome = runQuorvel({u"new"_s, u"qa"_s}, before.path);
        // The first "empty" is the project's name, the second says that the profile has no text.
        QCOMPARE(outcome.out, "Created " + quoted("qa") + " of empty, empty.\n");
        // The text must exist and be empty. A profile listed without a keyring item would give
        // nullopt, which does not equal an empty string.
        QCOMPARE(m_projects.text(before, u"qa"_s), u""_s);
    }

    // The project left has the profile dev but nothing active, as after the active profile was
    // deleted. An empty env column means that no .env is written at all.
    void newFromEnv_data()
    {
        QTest::addColumn<QByteArray>("env"); // empty: no .env
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("output"); // standard output, or error when refused
        QTest::addRow("kept") << QByteArray("MINE=1\n") << u"kept"_s << 0
                              << QByteArray("Created " + quoted("kept") +
                                            " of left from .env; it is active.\n");
        QTest::addRow("a name that exists")
            << QByteArray("MINE=1\n") << u"dev"_s << 1
            << QByteArray("left already has a profile " + quoted("dev") + ".\n");
        QTest::addRow("no .env") << QByteArray() << u"kept"_s << 1
                                 << QByteArray("left/.env is missing or can't be read as text.\n");
    }

    // What .env holds after its active profile was deleted becomes a profile, made active, and
    // status no longer warns of it.
    void newFromEnv()
    {
        QFETCH(QByteArray, env);
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QByteArray, output);
        const Project before = m_projects.add(u"left"_s, {u"dev"_s});
        m_projects.storeText(before, u"dev"_s, u"A=1\n"_s);
        if (!env.isEmpty()) {
            writeFile(before.path + u"/.env"_s, env);
        }
        // Status runs before the new profile is made, to show the warning that must be gone at the
        // end. Without a .env its output is not compared.
        const Outcome warned = runQuorvel({u"status"_s}, before.path);
        if (!env.isEmpty()) {
            QCOMPARE(warned.out, QByteArray("left: .env holds text no profile has; quorvel new "
                                            "<name> --from-env keeps it\n"));
        }

        const Outcome outcome = runQuorvel({u"new"_s, name, u"--from-env"_s}, before.path);
        QCOMPARE(outcome.status, status);
        const Project after = stored(before);
        if (status != 0) {
            QCOMPARE(outcome.err, output);
            QCOMPARE(after.profiles, before.profiles);
            QCOMPARE(after.active, before.active);
            return;
        }
        QCOMPARE(outcome.out, output);
        QCOMPARE(after.profiles, (QStringList{u"dev"_s, name}));
        QCOMPARE(after.active, std::optional(name));
        QCOMPARE(m_projects.text(after, name), QString::fromUtf8(env));
        // .env is read from and not written: its bytes are the same before and after, and the
        // profile's stored text equals them.
        QCOMPARE(readFile(before.path + u"/.env"_s), env);
        // With the text now owned by an active profile and nothing edited since, status has
        // nothing to report.
        QCOMPARE(runQuorvel({u"status"_s}, before.path).out, QByteArray());
    }

    void rename_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("status");
        QTest::addRow("the active profile") << u"dev"_s << u"local"_s << 0;
        // "live" does not contain "prod", so the name rule no longer covers the profile after the
        // rename. Its protection has to be carried over by the command.
        QTest::addRow("a protected profile stays protected") << u"production"_s << u"live"_s << 0;
        QTest::addRow("to a name that exists") << u"dev"_s << u"staging"_s << 1;
        QTest::addRow("a profile that isn't there") << u"qa"_s << u"test"_s << 1;
        QTest::addRow("to a slash") << u"dev"_s << u"a/b"_s << 1;
    }

    void rename()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, status);
        const Project before = project(u"rn"_s);
        // Read before the rename, because afterwards the old name has no keyring item to compare
        // with.
        const std::optional<QString> text = m_projects.text(before, from);
        const Outcome outcome = runQuorvel({u"rename"_s, from, to}, before.path);
        QCOMPARE(outcome.status, status);
        const Project after = stored(before);
        if (status != 0) {
            QCOMPARE(after, before);
            // A refusal is one line. The wording differs between the rows and is left to other
            // tests.
            QCOMPARE(outcome.err.count('\n'), 1);
            return;
        }
        QVERIFY(!after.profiles.contains(from));
        // The new name takes the place of the old one in the list; it is not appended as a new
        // profile's name is.
        QCOMPARE(after.profiles.indexOf(to), before.profiles.indexOf(from));
        QCOMPARE(m_projects.text(after, to), text);
        // The old project copy serves here for its id alone: the item under the old name must be
        // gone.
        QCOMPARE(m_projects.text(before, from), std::nullopt);
        // Compares two truth values, so one line covers both kinds of row. For dev to local both
        // are true; for production to live both are false, since dev stays active.
        QCOMPARE(after.active == to, before.active == from);
        QCOMPARE(after.isProtected(to), before.isProtected(from));
    }

    // A name that reads the same as another profile's is refused with both names escaped, so
    // the user sees what tells them apart; a profile may leave its own look-alike.
    void renameToALookalike_data()
    {
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QByteArray>("err"); // empty when renamed
        QTest::addRow("a zero-width space more than another")
            << QStringList{u"dev"_s, u"staging"_s} << u"dev"_s << u"staging\u200b"_s
            << QByteArray(quoted("staging\\u200b") + " looks the same as " + quoted("staging") +
                          ", which lk already has; choose a name that reads differently.\n");
        // An e followed by the combining accent U+0301 and the single character U+00E9 are the
        // same text to a reader, though their bytes differ. Both are visible characters, so the
        // message prints them as they are and not as escapes.
        QTest::addRow("decomposed where the other is composed")
            << QStringList{u"dev"_s, u"caf\u00e9"_s} << u"dev"_s << u"cafe\u0301"_s
            << QByteArray(quoted("cafe\xcc\x81") + " looks the same as " + quoted("caf\xc3\xa9") +
                          ", which lk already has; choose a name that reads differently.\n");
        QTest::addRow("out of its own look-alike") << QStringList{u"dev\u2060"_s, u"staging"_s}
                                                   << u"dev\u2060"_s << u"dev"_s << QByteArray();
    }

    void renameToALookalike()
    {
        QFETCH(QStringList, profiles);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QByteArray, err);
        const Project before = m_projects.add(u"lk"_s, profiles);
        for (const QString& profile : profiles) {
            // Each text contains its profile's own name, so the last check can tell that the
            // renamed profile kept its text and did not take another's.
            m_projects.storeText(before, profile, u"A="_s + profile + u'\n');
        }
        const Outcome outcome = runQuorvel({u"rename"_s, from, to}, before.path);
        QCOMPARE(outcome.err, err);
        const Project after = stored(before);
        if (!err.isEmpty()) {
            QCOMPARE(outcome.status, 1);
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(outcome.status, 0);
        QCOMPARE(after.profiles.indexOf(to), before.profiles.indexOf(from));
        QCOMPARE(m_projects.text(after, to), std::optional(u"A="_s + from + u'\n'));
    }

    void deleteWithoutAQuestion()
    {
        const Project before = project(u"del"_s);
        // staging is not protected, so the missing answer to the question is the one thing that
        // stops this command.
        const Outcome refused = runQuorvel({u"delete"_s, u"staging"_s}, before.path);
        QCOMPARE(refused.err, "quorvel delete: no terminal to ask on; add --yes to delete " +
                                  quoted("staging") + " without a question.\n");
        // Compares the whole project, not just the profile list, so a change to the active profile
        // or to the protection would show as well.
        QCOMPARE(stored(before), before);

        const Outcome deleted = runQuorvel({u"delete"_s, u"staging"_s, u"--yes"_s}, before.path);
        QCOMPARE(deleted.out, "Deleted " + quoted("staging") + " of del.\n");
        QCOMPARE(stored(before).profiles, (QStringList{u"dev"_s, u"production"_s}));
        QCOMPARE(m_projects.text(before, u"staging"_s), std::nullopt);
    }

    void protectAndUnprotectWithoutATerminal()
    {
        const Project before = project(u"guard"_s);
        const Outcome protect = runQuorvel({u"protect"_s, u"staging"_s}, before.path);
        QCOMPARE(protect.status, 0);
        QVERIFY(stored(before).isProtected(u"staging"_s));
        // production is protected by its name. Storing an explicit choice for staging must add to
        // that rule and not replace it.
        QVERIFY(stored(before).isProtected(u"production"_s));
        // Turning protection off asks for the password, and there is no terminal to ask on.
        const Outcome unprotect = runQuorvel({u"unprotect"_s, u"staging"_s}, before.path);
        QCOMPARE(unprotect.err, notVerified);
        QCOMPARE(unprotect.status, 1);
        // The failed password check must leave the protection on.
        QVERIFY(stored(before).isProtected(u"staging"_s));
    }

    void protectedProfileAsksOnTheTerminal_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("typed");
        const QByteArray production = quoted("production") + " of pw";
        // Each command is paired with the reason the prompt must show. Delete carries --yes to
        // show that it answers the question but does not replace the password.
        const QList<std::pair<QStringList, QByteArray>> commands{
            {{u"switch"_s, u"production"_s}, "switch pw/.env to " + production},
            {{u"delete"_s, u"production"_s, u"--yes"_s}, "delete " + production},
            {{u"unprotect"_s, u"production"_s}, "stop protecting " + production},
            {{u"diff"_s, u"production"_s}, "compare " + production},
            {{u"new"_s, u"copy"_s, u"--from"_s, u"production"_s}, "copy " + production},
        };
        for (const auto& [arguments, reason] : commands) {
            // Five commands with three answers give 15 rows, named like "switch, wrong password".
            // The byte 0x04 is Ctrl+D, which ends the input on a terminal without a password being
            // typed.
            for (const auto& [answer, typed] : {std::pair{"right", QByteArray("correct-horse\n")},
                                                std::pair{"wrong", QByteArray("battery-staple\n")},
                                                std::pair{"no", QByteArray("\x04")}}) {
                QTest::addRow("%s, %s password", qPrintable(arguments.constFirst()), answer)
                    << arguments << reason << typed;
            }
        }
    }

    // The command asks where the panel or the window would, and with a wrong password or none
    // changes and shows nothing.
    void protectedProfileAsksOnTheTerminal()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, typed);
        const bool right = typed == "correct-horse\n";
        const Project before = project(u"pw"_s);
        TerminalRun run;
        QVERIFY(run.start(arguments, before.path));
        // Typing waits until the prompt is there, which also proves that the command asked.
        QVERIFY2(run.waitFor("Password:"), run.shown.constData());
        QVERIFY2(run.shown.contains(reason), run.shown.constData());
        QVERIFY(run.type(typed));
        const std::optional<int> status = run.finish();
        // WEXITSTATUS has a meaning only after a normal exit, so a crash is ruled out first.
        QVERIFY(status && WIFEXITED(*status));
        // Holds for the right password too: none of these commands may print the value, not even
        // diff, which compares it.
        QVERIFY(!run.out.contains("s3cret") && !run.shown.contains("s3cret"));
        if (!right) {
            QCOMPARE(run.err, notVerified);
            QCOMPARE(run.out, QByteArray());
            QCOMPARE(WEXITSTATUS(*status), 1);
            // Nothing may be done ahead of the password check, so the project equals its earlier
            // state even for delete and unprotect.
            QCOMPARE(stored(before), before);
            QCOMPARE(readFile(before.path + u"/.env"_s), QByteArray("A=dev\n"));
            return;
        }
        QCOMPARE(run.err, QByteArray());
        const Project after = stored(before);
        const QString command = arguments.constFirst();
        if (command == u"switch") {
            // production's text is now in .env, written after the password was accepted.
            QCOMPARE(readFile(before.path + u"/.env"_s), QByteArray("A=s3cret\n"));
        } else if (command == u"delete") {
            QVERIFY(!after.profiles.contains(u"production"_s));
        } else if (command == u"unprotect") {
            QVERIFY(!after.isProtected(u"production"_s));
        } else if (command == u"new") {
            // The copy holds the protected text, which is why new asks for the password when its
            // source is protected.
            QCOMPARE(m_projects.text(after, u"copy"_s), u"A=s3cret\n"_s);
        } else {
            // Diff is the one command left for this branch. .env has A=dev and production has
            // A=s3cret, so the output names A and says that the value differs without showing
            // either.
            QCOMPARE(run.out, QByteArray("A\tdifferent value\n"));
        }
    }

    void saveEditsIntoProtectedProfile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("typed"); // empty: no terminal
        // Two targets with four answers give eight rows. An empty typed column selects the run
        // without a terminal, which is why giving no password is the byte 0x04 and not an empty
        // answer.
        for (const char* target : {"dev", "production"}) {
            for (const auto& [answer, typed] :
                 {std::pair{"no terminal", QByteArray()},
                  std::pair{"right password", QByteArray("correct-horse\n")},
                  std::pair{"wrong password", QByteArray("battery-staple\n")},
                  std::pair{"no password", QByteArray("\x04")}}) {
                QTest::addRow("to %s, %s", target, answer) << QString::fromUtf8(target) << typed;
            }
        }
    }

    // "production" is active and .env was edited by hand: keeping the edits writes them into
    // production, which asks for the password as editing it does, once, whatever profile the
    // switch is to; from a script there is nobody to ask, and nothing changes.
    void saveEditsIntoProtectedProfile()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, typed);
        const bool right = typed == "correct-horse\n";
        // production is active and its stored text differs from .env, so --save-edits has to write
        // into a protected profile. A switch to dev alone would need no password.
        const Project before =
            m_projects.add(u"se"_s, {u"dev"_s, u"production"_s}, u"production"_s);
        m_projects.storeText(before, u"dev"_s, u"A=dev\n"_s);
        m_projects.storeText(before, u"production"_s, u"A=s3cret\n"_s);
        writeFile(before.path + u"/.env"_s, "A=edited\n");
        QVERIFY(QFile::setPermissions(before.path + u"/.env"_s,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QStringList arguments{u"switch"_s, target, u"--save-edits"_s};

        QByteArray err;
        // Neither 0 nor 1, the two values compared below, so a status that was not filled in can't
        // pass.
        int status = -1;
        if (typed.isEmpty()) {
            const Outcome outcome = runQuorvel(arguments, before.path);
            err = outcome.err;
            status = outcome.status;
        } else {
            TerminalRun run;
            QVERIFY(run.start(arguments, before.path));
            QVERIFY2(run.waitFor("Password:"), run.shown.constData());
            // The reason names production even when the target is dev, because it is the profile
            // being written that asks.
            QVERIFY2(run.shown.contains("save se/.env into " + quoted("production") + " of se"),
                     run.shown.constData());
            QVERIFY(run.type(typed));
            const std::optional<int> finished = run.finish();
            QVERIFY(finished && WIFEXITED(*finished));
            // With production as the target, the same profile is written and switched to. One
            // password has to cover both.
            QCOMPARE(run.shown.count("Password:"), 1);
            err = run.err;
            status = WEXITSTATUS(*finished);
        }
        if (!right) {
            QCOMPARE(err, notVerified);
            QCOMPARE(status, 1);
            QCOMPARE(stored(before), before);
            // Without the password the edits stay in .env and the stored text stays as it was, so
            // neither version is lost.
            QCOMPARE(m_projects.text(before, u"production"_s), u"A=s3cret\n"_s);
            QCOMPARE(readFile(before.path + u"/.env"_s), QByteArray("A=edited\n"));
            return;
        }
        QCOMPARE(err, QByteArray());
        QCOMPARE(status, 0);
        QCOMPARE(m_projects.text(before, u"production"_s), u"A=edited\n"_s);
        QCOMPARE(stored(before).active, std::optional(target));
        // Switching to dev replaces .env with dev's text, while the edits are already stored in
        // production. With production as the target, .env keeps A=edited, which is now that
        // profile's text.
        QCOMPARE(readFile(before.path + u"/.env"_s),
                 target == u"dev" ? QByteArray("A=dev\n") : QByteArray("A=edited\n"));
    }

    // Names with "prod" are protected until the user says otherwise, also those made or
    // renamed after a rename or an unprotect; a protected profile stays so under a new name.
    void prodRuleHoldsAfterRenameNewAndUnprotect()
    {
        const Project before = project(u"rule"_s);
        QCOMPARE(runQuorvel({u"rename"_s, u"staging"_s, u"qa"_s}, before.path).status, 0);
        // The source dev is not protected, so the copy needs no password. Its protection comes
        // from the new name and is tested by the next probe.
        QCOMPARE(runQuorvel({u"new"_s, u"prod-eu"_s, u"--from"_s, u"dev"_s}, before.path).status,
                 0);
        QCOMPARE(usableWithoutPassword(before, u"prod-eu"_s), std::optional(false));
        QCOMPARE(usableWithoutPassword(before, u"production"_s), std::optional(false));
        QCOMPARE(usableWithoutPassword(before, u"qa"_s), std::optional(true));

        // Renaming a protected profile succeeds here without a terminal, so it asks for no
        // password. The profile must stay protected, or a rename would be a way around the
        // question.
        QCOMPARE(runQuorvel({u"rename"_s, u"production"_s, u"live"_s}, before.path).status, 0);
        QCOMPARE(usableWithoutPassword(before, u"live"_s), std::optional(false));
        QCOMPARE(runQuorvel({u"rename"_s, u"dev"_s, u"preprod"_s}, before.path).status, 0);
        // The rule looks for "prod" anywhere in the name, not just at the start, and applies to a
        // name gained by renaming: dev was unprotected before.
        QCOMPARE(usableWithoutPassword(before, u"preprod"_s), std::optional(false));

        TerminalRun run;
        QVERIFY(run.start({u"unprotect"_s, u"prod-eu"_s}, before.path));
        QVERIFY2(run.waitFor("Password:"), run.shown.constData());
        QVERIFY(run.type("correct-horse\n"));
        const std::optional<int> status = run.finish();
        QVERIFY(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        QCOMPARE(usableWithoutPassword(before, u"prod-eu"_s), std::optional(true));
        // The user's choice goes with the profile; the rule still holds for the others.
        QCOMPARE(runQuorvel({u"rename"_s, u"prod-eu"_s, u"prod-us"_s}, before.path).status, 0);
        // "prod-us" matches the rule, yet the unprotect given to prod-eu moves with the rename and
        // wins over it.
        QCOMPARE(usableWithoutPassword(before, u"prod-us"_s), std::optional(true));
        QCOMPARE(runQuorvel({u"new"_s, u"prod-2"_s, u"--from"_s, u"qa"_s}, before.path).status, 0);
        // The exception was for one profile. A new name with "prod" falls under the rule again,
        // although its source qa is unprotected.
        QCOMPARE(usableWithoutPassword(before, u"prod-2"_s), std::optional(false));
        // The five profiles are now preprod, qa, live, prod-us and prod-2. preprod and prod-2
        // match the rule, live kept its protection through the rename, prod-us was released and qa
        // was never protected.
        QCOMPARE(stored(before).effectiveProtected(),
                 (QSet<QString>{u"live"_s, u"preprod"_s, u"prod-2"_s}));
    }

    // With --yes left out, delete asks first and then for the password.
    void deleteAsksBothQuestions()
    {
        const Project before = project(u"both"_s);
        TerminalRun run;
        QVERIFY(run.start({u"delete"_s, u"production"_s}, before.path));
        // The order is part of the test: the yes or no question has to appear before anything was
        // typed, and the password prompt follows the answer.
        QVERIFY2(run.waitFor("[y/N] "), run.shown.constData());
        QVERIFY(
            run.shown.contains("Delete " + quoted("production") + " of both from the keyring?"));
        QVERIFY(run.type("y\n"));
        QVERIFY2(run.waitFor("Password:"), run.shown.constData());
        QVERIFY(run.type("correct-horse\n"));
        const std::optional<int> status = run.finish();
        QVERIFY(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        // Both answers were accepted, so production is gone and the other two keep their order.
        QCOMPARE(stored(before).profiles, (QStringList{u"dev"_s, u"staging"_s}));
    }
};

// Runs without a display: the windows are not opened here, only the command line binary is
// started. The moc output has to follow the class that declares Q_OBJECT.
QTEST_GUILESS_MAIN(ProfileCommandsTest)
#include "tst_profilecommands.moc"
