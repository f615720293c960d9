// The command line's conversation, run in a child process: on a pseudo-terminal, where the test
// types as a person would, and in a session without any controlling terminal.
#include "TestPaths.h"

#include <QProcess>
#include <QTest>
#include <csignal>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

// Runs the helper on a pseudo-terminal, plays the person at its master side, and compares the
// exact bytes shown, the way the child ended and the state of echo. startOnTerminal hands out a
// pid, which waitForExit reaps, and a master descriptor, which the test closes itself. The tests
// that type read up to the prompt first. The master stays open until the child has been reaped,
// because closing it would hang up the child's terminal. The last test uses QProcess instead and
// gives the child a session without a terminal.
class TerminalConversationTest : public QObject
{
    Q_OBJECT

private:
    // The test holds the master side of the child's terminal, as a terminal emulator would.
    struct Child
    {
        // Stays -1 when forkpty fails, which is why the tests check for a pid above 0 first.
        pid_t pid = -1;
        int master = -1;
    };

    // Takes the list by value because argv needs writable pointers into buffers that stay alive
    // until execv.
    static Child startOnTerminal(QList<QByteArray> arguments)
    {
        arguments.prepend(QByteArray(TestPaths::terminalConversationHelperPath));
        std::vector<char*> argv;
        for (QByteArray& argument : arguments) {
            argv.push_back(argument.data());
        }
        // execv finds the end of the arguments by this null. The array is complete before the
        // fork, so the child has nothing left to allocate.
        argv.push_back(nullptr);
        Child child;
        child.pid = forkpty(&child.master, nullptr, nullptr, nullptr);
        if (child.pid == 0) {
            execv(argv[0], argv.data());
            // Reached only if execv failed. _exit ends the forked copy of the test at once,
            // without running its exit handlers or going on with the tests; 127 is none of the
            // helper's own codes.
            _exit(127);
        }
        return child;
    }

    // Reads what the child shows until `marker` appears (true) or the terminal closes or time
    // runs out (false). Without a marker, reads until the terminal closes.
    static bool readUntil(int master, QByteArray& seen, const QByteArray& marker = {},
                          int timeoutMs = 10000)
    {
        // One deadline for the whole loop: each poll gets only the time that remains, so a child
        // that writes little by little cannot extend it.
        QDeadlineTimer deadline(timeoutMs);
        // Searches everything gathered so far, so a marker split over two reads, "Pass" and then
        // "word: ", is still found.
        while (marker.isEmpty() || !seen.contains(marker)) {
            pollfd entry{master, POLLIN, 0};
            const int ready = poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
            if (ready <= 0) {
                return false;
            }
            char buffer[256];
            const ssize_t n = read(master, buffer, sizeof buffer);
            // On Linux, reading the master after the child's side has closed fails with an error
            // instead of returning 0, so both count as closed. That is success only when no marker
            // was awaited.
            if (n <= 0) {
                return marker.isEmpty();
            }
            seen.append(buffer, n);
        }
        return true;
    }

    // Returns the raw wait status, not the exit code, so that callers can tell an exit from death
    // by a signal. Empty means that time ran out.
    static std::optional<int> waitForExit(pid_t pid, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                kill(pid, SIGKILL);
                // Waits without WNOHANG after the kill, so that no zombie stays behind.
                waitpid(pid, &status, 0);
                return std::nullopt;
            }
            QThread::msleep(10);
        }
        return status;
    }

    // The keys pass through the terminal as typed input: "\n" ends a line, "\x04" is end of input
    // and "\x03" raises SIGINT.
    static void type(int master, const QByteArray& keys)
    {
        QCOMPARE(write(master, keys.constData(), static_cast<std::size_t>(keys.size())),
                 static_cast<ssize_t>(keys.size()));
    }

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QByteArray>("expectedAnswer");
        QTest::addColumn<QByteArray>("shownAfterPrompt");
        QTest::addColumn<int>("exitCode"); // 0 the expected answer, 2 cancelled

        // With echo off only the line break appears after the prompt, and the terminal shows "\n"
        // as "\r\n". The shown answer below differs by its echoed "jo".
        QTest::addRow("hidden answer") << QByteArray("hidden") << QByteArray("s3cret horse\n")
                                       << QByteArray("s3cret horse") << QByteArray("\r\n") << 0;
        QTest::addRow("shown answer") << QByteArray("shown") << QByteArray("jo\n")
                                      << QByteArray("jo") << QByteArray("jo\r\n") << 0;
        QTest::addRow("non-ASCII answer") << QByteArray("hidden") << QByteArray("pässwörd ✓\n")
                                          << QByteArray("pässwörd ✓") << QByteArray("\r\n") << 0;
        QTest::addRow("empty answer") << QByteArray("hidden") << QByteArray("\n") << QByteArray("")
                                      << QByteArray("\r\n") << 0;
        QTest::addRow("end of input") << QByteArray("hidden") << QByteArray("\x04")
                                      << QByteArray("x") << QByteArray("\r\n") << 2;
        // The first "\x04" hands over the pending "s3c" without a line end, the second then reads
        // as end of input. Since "s3c" is also the expected answer, accepting the unfinished line
        // would give 0 instead of 2.
        QTest::addRow("end of input after typing")
            << QByteArray("hidden") << QByteArray("s3c\x04\x04") << QByteArray("s3c")
            << QByteArray("\r\n") << 2;
    }

    void answers()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QByteArray, keys);
        QFETCH(QByteArray, expectedAnswer);
        QFETCH(QByteArray, shownAfterPrompt);
        QFETCH(int, exitCode);

        const QByteArray reason = "run npm with “production” of shop";
        // The helper gets the expected answer as an argument and compares it itself, so the answer
        // never has to appear in the output.
        const Child child = startOnTerminal({mode, reason, expectedAnswer});
        QVERIFY(child.pid > 0);

        QByteArray shown;
        // Typing has to wait for the prompt: keys sent while echo was still on would show up in
        // the output.
        QVERIFY2(readUntil(child.master, shown, "Password: "), shown.constData());
        QCOMPARE(shown, "quorvel: " + reason + "\r\nCaps Lock is on\r\nPassword: ");

        type(child.master, keys);
        QByteArray rest;
        QVERIFY(readUntil(child.master, rest));
        const std::optional<int> status = waitForExit(child.pid);
        close(child.master);

        QVERIFY(status);
        QVERIFY(WIFEXITED(*status));
        QCOMPARE(WEXITSTATUS(*status), exitCode); // 4 would mean echo was left off
        QCOMPARE(rest, shownAfterPrompt);
    }

    // The reason names a project and a profile; what those names hold is escaped as every
    // command escapes it, so it can neither drive the terminal nor forge a line of its own.
    void charactersOfNamesInTheReasonAreEscaped_data()
    {
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("shown");
        // The control characters must arrive as visible text, "\x1b" as four characters; the
        // closing "\r\n" is the only real line break.
        QTest::addRow("escape sequence and return")
            << QByteArray("shop\x1b]0;owned\x07\r")
            << QByteArray("quorvel: shop\\x1b]0;owned\\x07\\x0d\r\n");
        QTest::addRow("forged second line")
            << QByteArray(
                   "show \u201cdev\u201d of shop\n\nquorvel: export \u201cdev\u201d of sandbox")
            << QByteArray("quorvel: show \u201cdev\u201d of shop\\x0a\\x0aquorvel: export "
                          "\u201cdev\u201d of "
                          "sandbox\r\n");
        QTest::addRow("right-to-left override")
            << QByteArray("show \u201cdev\u201d of safe\u202egnp.exe")
            << QByteArray("quorvel: show \u201cdev\u201d of safe\\u202egnp.exe\r\n");
        QTest::addRow("zero-width space and isolate")
            << QByteArray("show \u201cdev\u200b\u201d of \u2067shop")
            << QByteArray("quorvel: show \u201cdev\\u200b\u201d of \\u2067shop\r\n");
        // The counter-case: accented letters, quotation marks and angle brackets must come through
        // unchanged, so escaping everything outside ASCII would fail here.
        QTest::addRow("markup and non-ASCII as they are")
            << QByteArray("show \u201c<b>pr\u00f6d</b>\u201d of caf\u00e9")
            << QByteArray("quorvel: show \u201c<b>pr\u00f6d</b>\u201d of caf\u00e9\r\n");
    }

    void charactersOfNamesInTheReasonAreEscaped()
    {
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, shown);
        // In "start" mode the helper exits right after giving the reason, so reading until the
        // terminal closes yields its whole output.
        const Child child = startOnTerminal({"start", reason});
        QVERIFY(child.pid > 0);
        QByteArray seen;
        QVERIFY(readUntil(child.master, seen));
        const std::optional<int> status = waitForExit(child.pid);
        close(child.master);

        QVERIFY(status && WIFEXITED(*status));
        QCOMPARE(WEXITSTATUS(*status), 0);
        QCOMPARE(seen, shown);
    }

    void interruptWhileHiddenRestoresEcho()
    {
        const Child child = startOnTerminal({"hidden", "reason", "s3cret horse"});
        QVERIFY(child.pid > 0);
        QByteArray shown;
        QVERIFY(readUntil(child.master, shown, "Password: "));

        termios settings{};
        QCOMPARE(tcgetattr(child.master, &settings), 0);
        // Makes sure that echo really was off; without this the final check would also pass if it
        // had never been changed.
        QVERIFY(!(settings.c_lflag & ECHO));

        type(child.master, "s3c\x03");
        const std::optional<int> status = waitForExit(child.pid);
        QVERIFY(status);
        // The child must die of SIGINT itself: catching it to restore echo and then exiting
        // normally would fail here.
        QVERIFY(WIFSIGNALED(*status));
        QCOMPARE(WTERMSIG(*status), SIGINT);
        // Read through the master after the child is gone, so this is the state it left behind; it
        // has to come before the close.
        QCOMPARE(tcgetattr(child.master, &settings), 0);
        close(child.master);
        QVERIFY(settings.c_lflag & ECHO);
    }

    void withoutControllingTerminalNobodyIsAsked()
    {
        QProcess helper;
        // Runs in the child before the helper starts. A new session has no controlling terminal,
        // even when the tests were started from one.
        helper.setChildProcessModifier([] { setsid(); });
        helper.start(QString::fromUtf8(TestPaths::terminalConversationHelperPath),
                     {QStringLiteral("hidden"), QStringLiteral("reason"), QStringLiteral("x")});
        QVERIFY(helper.waitForFinished(5000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        // The arguments are complete, so 3 comes from the conversation failing to start and not
        // from the argument check, which gives 64.
        QCOMPARE(helper.exitCode(), 3);
        // Standard streams belong to the command being run: nothing may go there instead.
        QCOMPARE(helper.readAllStandardOutput(), QByteArray());
        QCOMPARE(helper.readAllStandardError(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TerminalConversationTest)
#include "tst_terminalconversation.moc"
