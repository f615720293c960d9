// The presence check against real PAM (pam_wrapper with pam_matrix; the user's password is
// "correct-horse"), spoken through a scripted conversation that stands in for a person.
#include "PamPasswordCheck.h"
#include "PasswordCheckRunner.h"
#include "TestEnvironment.h"
#include "TestPaths.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>

// Drives PamPasswordCheck and PasswordCheckRunner with scripted answers and compares the outcome
// with the recorded trace of calls. A ScriptedConversation takes answers from its own list and
// writes into a ConversationLog held through a shared_ptr, so the test can still read the log once
// a runner owns the conversation or has been destroyed. The direct tests call the check on the
// test's thread, while the runner tests await coroutine tasks and need the event loop to turn.
// Cases that need another PAM service start a helper process and judge it by exit code and printed
// lines.
Q_DECLARE_METATYPE(PasswordCheckOutcome)

namespace {

// Has to equal the password in the passdb the shared PAM service reads; serviceOfItsOwn writes the
// same text into a passdb of its own.
const QString kPassword = QStringLiteral("correct-horse");

// Everything a scripted conversation was told and asked, and on which threads.
struct ConversationLog
{
    QStringList reasons;
    // The flag is echo: false means that what is typed must not be shown.
    QList<std::pair<QString, bool>> prompts;
    QList<std::pair<QString, bool>> messages;
    // One entry per call of any kind, so a single call on a wrong thread is enough to fail
    // promptAnswers.
    QList<QThread*> threads;
    // Kept beside the separate lists because those lose the order between a start and an ask.
    QStringList calls; // in order: "start <reason>", "ask", "tell"
};

// Answers each prompt with the next scripted answer; none left means the person cancels.
class ScriptedConversation : public PasswordConversation
{
public:
    // The answers are a copy of the caller's list, so two conversations built from one list each
    // start from its first answer. With reachable false, start reports that nobody can be asked.
    ScriptedConversation(std::shared_ptr<ConversationLog> log, QStringList answers,
                         bool reachable = true)
        : m_log(std::move(log)), m_answers(std::move(answers)), m_reachable(reachable)
    {}

    bool start(const QString& reason) override
    {
        // The log has no lock. That is enough as long as the runner makes these calls on the
        // thread that later reads the log, which promptAnswers checks.
        m_log->threads.append(QThread::currentThread());
        m_log->reasons.append(reason);
        m_log->calls.append(QStringLiteral("start ") + reason);
        return m_reachable;
    }

    std::optional<QString> ask(const QString& prompt, bool echo) override
    {
        m_log->threads.append(QThread::currentThread());
        // Recorded before the answer is chosen, so a cancelled prompt counts too:
        // everyCheckAsksAgain sees two prompts from one answer.
        m_log->prompts.append({prompt, echo});
        m_log->calls.append(QStringLiteral("ask"));
        // takeFirst needs an element, so the empty list is caught first. nullopt is a cancel,
        // whereas an empty QString is still an answer; hence the rows expect cancelled for no
        // answers and failed for an empty password.
        if (m_answers.isEmpty()) {
            return std::nullopt;
        }
        return m_answers.takeFirst();
    }

    void tell(const QString& message, bool isError) override
    {
        m_log->threads.append(QThread::currentThread());
        m_log->messages.append({message, isError});
        m_log->calls.append(QStringLiteral("tell"));
    }

private:
    std::shared_ptr<ConversationLog> m_log;
    QStringList m_answers;
    bool m_reachable;
};

// A check that takes its time on its own thread before PAM is asked, as a real PAM does after a
// wrong password. Notes how often the main thread's timer ticked meanwhile.
class SlowCheck : public PasswordCheck
{
public:
    // Both counters stay with the caller and must outlive the check. They are atomic because the
    // timer's thread and the checking thread use them at the same time.
    SlowCheck(const std::atomic<int>& ticks, std::atomic<int>& ticksWhileWorking)
        : m_ticks(ticks), m_ticksWhileWorking(ticksWhileWorking)
    {}

    PasswordCheckOutcome confirm(const QString& reason, PasswordConversation& conversation) override
    {
        // Only the difference counts, as the timer may have ticked before the check began: 2
        // before and 30 after gives 28. If confirm ran on the timer's own thread, the sleep would
        // hold up the timer and the difference would be 0.
        const int before = m_ticks;
        QThread::msleep(300);
        m_ticksWhileWorking = m_ticks - before;
        // The verdict still comes from real PAM, so the test also sees that a late check ends as
        // verified.
        return m_pam.confirm(reason, conversation);
    }

private:
    PamPasswordCheck m_pam;
    const std::atomic<int>& m_ticks;
    std::atomic<int>& m_ticksWhileWorking;
};

// Carries the thread out together with the result, since the place where a coroutine resumes can
// only be seen inside it, right after the co_await.
struct Outcome
{
    bool verified = false;
    QThread* resumedOn = nullptr;
};

// The reason is taken by value and so lives in the coroutine's frame across the suspension. The
// runner is only referenced and has to outlive the task; callers ensure this by waiting for the
// task in the scope that holds the runner.
QCoro::Task<Outcome> confirmAndNoteThread(PasswordCheckRunner& prompt, QString reason)
{
    Outcome outcome;
    // A QCoro task starts running when it is called, so the check is already under way before the
    // co_await below.
    QCoro::Task<bool> confirmation = prompt.confirm(std::move(reason));
    outcome.verified = co_await confirmation;
    outcome.resumedOn = QThread::currentThread();
    co_return outcome;
}

} // namespace

class PasswordCheckTest : public QObject
{
    Q_OBJECT

private:
    // The file is flushed and closed when the QFile goes out of scope on return, so a helper
    // process started afterwards can read it.
    static bool writeFile(const QString& path, const QString& text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
    }

private Q_SLOTS:
    void initTestCase() { QUORVEL_REQUIRE_PAM_WRAPPER(); }

    void pamCheck_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<PasswordCheckOutcome>("expected");

        QTest::addRow("right password") << QStringList{kPassword} << PasswordCheckOutcome::verified;
        // One character short: a comparison that stopped at the end of the shorter text would let
        // it through. The row with a trailing space does the same for a check that trimmed the
        // answer.
        QTest::addRow("wrong password")
            << QStringList{QStringLiteral("correct-hors")} << PasswordCheckOutcome::failed;
        QTest::addRow("empty password") << QStringList{QString()} << PasswordCheckOutcome::failed;
        QTest::addRow("right password and more")
            << QStringList{kPassword + QStringLiteral(" ")} << PasswordCheckOutcome::failed;
        QTest::addRow("cancelled") << QStringList{} << PasswordCheckOutcome::cancelled;
    }

    void pamCheck()
    {
        QFETCH(QStringList, answers);
        QFETCH(PasswordCheckOutcome, expected);

        const QString reason = QStringLiteral("run npm with “production” of shop");
        auto log = std::make_shared<ConversationLog>();
        ScriptedConversation conversation(log, answers);
        PamPasswordCheck check;

        QCOMPARE(check.confirm(reason, conversation), expected);
        QCOMPARE(log->reasons, QStringList{reason});
        const QList<std::pair<QString, bool>> passwordPrompt{{QStringLiteral("Password: "), false}};
        // Exactly one prompt in every row: neither a wrong password nor a cancel leads to a second
        // try within the same check.
        QCOMPARE(log->prompts, passwordPrompt);
    }

    void unreachableUserIsNeverAsked()
    {
        const QString reason = QStringLiteral("show “production” of shop");
        auto log = std::make_shared<ConversationLog>();
        // The right password is scripted on purpose, so that asking in spite of the failed start
        // would come out as verified and fail the test.
        ScriptedConversation conversation(log, {kPassword}, false);

        QCOMPARE(PamPasswordCheck().confirm(reason, conversation), PasswordCheckOutcome::cancelled);
        QCOMPARE(log->reasons, QStringList{reason});
        QVERIFY(log->prompts.isEmpty());
    }

    void everyCheckAsksAgain()
    {
        auto log = std::make_shared<ConversationLog>();
        // One answer for two checks: the second can only be verified if the first result were
        // reused.
        ScriptedConversation conversation(log, {kPassword});
        PamPasswordCheck check;

        QCOMPARE(check.confirm(QStringLiteral("first"), conversation),
                 PasswordCheckOutcome::verified);
        // Nothing is remembered: the second check prompts, and the cancel ends it.
        QCOMPARE(check.confirm(QStringLiteral("second"), conversation),
                 PasswordCheckOutcome::cancelled);
        QCOMPARE(log->prompts.size(), 2);
    }

    // A service of the test's own, with the module of the "quorvel" one, checked in a helper
    // process: pam_wrapper reads its service folder only when a process starts.
    void serviceOfItsOwn_data()
    {
        QTest::addColumn<bool>("serviceExists");
        QTest::addColumn<QString>("authOptions");
        QTest::addColumn<bool>("accountAllowed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("exitCode"); // 0 verified, 1 not
        QTest::addColumn<QByteArray>("calls");

        // The module options decide the trace: "verbose" adds a message after the answer, an error
        // if it was wrong, and "echo" turns the prompt's echo flag on.
        QTest::addRow("note on success") << true << QStringLiteral("verbose") << true << kPassword
                                         << 0 << QByteArray("ask 0\ntell 0\n");
        QTest::addRow("error on failure")
            << true << QStringLiteral("verbose") << true << QStringLiteral("wrong") << 1
            << QByteArray("ask 0\ntell 1\n");
        QTest::addRow("prompt with echo")
            << true << QStringLiteral("echo") << true << kPassword << 0 << QByteArray("ask 1\n");
        // The "ask 0" line shows that the password step ran; the refusal comes from the account
        // step, because the passdb names another service for this user.
        QTest::addRow("right password, account refused")
            << true << QString() << false << kPassword << 1 << QByteArray("ask 0\n");
        // Neither the service nor the "other" fallback is configured.
        QTest::addRow("no such service")
            << false << QString() << true << kPassword << 1 << QByteArray();
    }

    void serviceOfItsOwn()
    {
        QFETCH(bool, serviceExists);
        QFETCH(QString, authOptions);
        QFETCH(bool, accountAllowed);
        QFETCH(QString, answer);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, calls);

        const QDir shared(qEnvironmentVariable("PAM_WRAPPER_SERVICE_DIR"));
        QFile quorvel(shared.filePath(QStringLiteral("quorvel")));
        QVERIFY(quorvel.open(QIODevice::ReadOnly));
        // The module's path is read from the shared service file, not fixed here. A first line
        // such as "auth  required  /lib/pam_matrix.so passdb=x" is reduced to single spaces, and
        // field 2, counted from 0, is the path.
        const QString module =
            QString::fromUtf8(quorvel.readLine()).simplified().section(u' ', 2, 2);
        QVERIFY(module.endsWith(QStringLiteral("/pam_matrix.so")));
        QFile users(qEnvironmentVariable("PAM_MATRIX_PASSWD"));
        QVERIFY(users.open(QIODevice::ReadOnly));
        // Lines have the form user:password:service, so field 0 is the user. The new passdb must
        // name that same user.
        const QString user = QString::fromUtf8(users.readLine()).section(u':', 0, 0);
        QVERIFY(!user.isEmpty());

        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QString service = QStringLiteral("quorvel");
        const QString passdb = directory.filePath(QStringLiteral("passwd"));
        // Gives for example "user:correct-horse:quorvel". With "elsewhere" in the third field the
        // password still matches, but the account step refuses the service.
        QVERIFY(
            writeFile(passdb, QStringLiteral("%1:%2:%3\n")
                                  .arg(user, kPassword,
                                       accountAllowed ? service : QStringLiteral("elsewhere"))));
        // Without a service the left side is already true, so nothing is written and the folder
        // holds only the passdb.
        QVERIFY(!serviceExists ||
                writeFile(
                    directory.filePath(service),
                    QStringLiteral("auth required %1 passdb=%2 %3\naccount required %1 passdb=%2\n")
                        .arg(module, passdb, authOptions)));

        QProcess helper;
        // An environment set on a QProcess replaces the inherited one as a whole, so it starts as
        // a copy and only the service folder changes.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PAM_WRAPPER_SERVICE_DIR"), directory.path());
        helper.setProcessEnvironment(environment);
        helper.start(QString::fromUtf8(TestPaths::pamCheckHelperPath), {service, answer});
        if (!helper.waitForFinished(20000)) {
            helper.kill();
        }
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), exitCode);
        // Compared byte for byte, so an extra prompt or message fails the row even when the exit
        // code is right.
        QCOMPARE(helper.readAllStandardOutput(), calls);
    }

    void promptAnswers_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<PasswordCheckOutcome>("expected");

        QTest::addRow("right password") << QStringList{kPassword} << PasswordCheckOutcome::verified;
        QTest::addRow("wrong password")
            << QStringList{QStringLiteral("Correct-horse")} << PasswordCheckOutcome::failed;
        QTest::addRow("cancelled") << QStringList{} << PasswordCheckOutcome::cancelled;
    }

    void promptAnswers()
    {
        QFETCH(QStringList, answers);
        QFETCH(PasswordCheckOutcome, expected);

        auto log = std::make_shared<ConversationLog>();
        PasswordCheckRunner prompt(std::make_unique<PamPasswordCheck>(),
                                   std::make_unique<ScriptedConversation>(log, answers));

        // Built at run time: a reason on the heap shows whether its copies are released once.
        const QString reason = QStringLiteral("delete “%1” of shop").arg(QStringLiteral("prod"));
        // waitFor turns the event loop until the task is done, which lets the runner reach the
        // conversation on this thread while the check works elsewhere.
        const Outcome outcome = QCoro::waitFor(confirmAndNoteThread(prompt, reason));
        // confirm gives only a bool, so failed and cancelled both arrive here as false; check,
        // further down, tells them apart.
        QCOMPARE(outcome.verified, expected == PasswordCheckOutcome::verified);
        QCOMPARE(outcome.resumedOn, QThread::currentThread());
        QCOMPARE(log->reasons, QStringList{reason});
        QCOMPARE(log->prompts.size(), 1);
        // Without this an empty list would let the loop below pass without comparing anything.
        QVERIFY(!log->threads.isEmpty());
        for (QThread* thread : std::as_const(log->threads)) {
            QCOMPARE(thread, QThread::currentThread());
        }

        // The same answers, asked for the outcome: a refusal and a cancel stay apart.
        PasswordCheckRunner again(std::make_unique<PamPasswordCheck>(),
                                  std::make_unique<ScriptedConversation>(log, answers));
        // The second runner appends to the same log, so the counts above had to be compared before
        // it ran.
        QCOMPARE(QCoro::waitFor(again.check(reason)), expected);
    }

    void eventLoopTurnsWhileTheCheckWorks()
    {
        std::atomic<int> ticks = 0;
        // Starts at -1 so that a check that never ran cannot pass for one with enough ticks.
        std::atomic<int> ticksWhileWorking = -1;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();

        auto log = std::make_shared<ConversationLog>();
        // Declared after both counters and so destroyed before them, as SlowCheck keeps references
        // to them.
        PasswordCheckRunner prompt(
            std::make_unique<SlowCheck>(ticks, ticksWhileWorking),
            std::make_unique<ScriptedConversation>(log, QStringList{kPassword}));
        const Outcome outcome = QCoro::waitFor(confirmAndNoteThread(prompt, QStringLiteral("r")));

        QVERIFY(outcome.verified);
        // 300 ms at 10 ms a tick; a blocked main thread would give none.
        QVERIFY2(ticksWhileWorking >= 5, QByteArray::number(ticksWhileWorking.load()));
    }

    void checksAwaitedTogetherRunOneAfterTheOther()
    {
        auto log = std::make_shared<ConversationLog>();
        PasswordCheckRunner prompt(std::make_unique<PamPasswordCheck>(),
                                   std::make_unique<ScriptedConversation>(
                                       log, QStringList{kPassword, QStringLiteral("wrong")}));

        // Empty means not finished yet, which a plain bool could not tell from a refusal.
        std::optional<bool> first;
        std::optional<bool> second;
        // Both checks are requested before the event loop turns again. They draw on one list of
        // answers, so first is true and second false only if they run in the order of the calls.
        QCoro::connect(prompt.confirm(QStringLiteral("first")), this,
                       [&first](bool verified) { first = verified; });
        QCoro::connect(prompt.confirm(QStringLiteral("second")), this,
                       [&second](bool verified) { second = verified; });
        QTRY_VERIFY_WITH_TIMEOUT(first && second, 20000);

        QCOMPARE(*first, true);
        QCOMPARE(*second, false);
        // The second check does not reach the user before the first is over.
        QCOMPARE(log->calls, (QStringList{QStringLiteral("start first"), QStringLiteral("ask"),
                                          QStringLiteral("start second"), QStringLiteral("ask")}));
    }

    void promptDestroyedWhileCheckIsPending()
    {
        auto log = std::make_shared<ConversationLog>();
        auto prompt = std::make_unique<PasswordCheckRunner>(
            std::make_unique<PamPasswordCheck>(),
            std::make_unique<ScriptedConversation>(log, QStringList{kPassword}));

        // Runs up to its first suspension and then returns. No event loop turns between here and
        // the reset, so a request posted to this thread stays undelivered.
        QCoro::Task<bool> pending = prompt->confirm(QStringLiteral("reason"));
        // The worker asks for the conversation, but the main thread does not get to it first.
        prompt.reset();

        // The task outlives its runner and still has to finish, with false, instead of leaving its
        // awaiter waiting. The right password was scripted, so a true would mean that the
        // conversation had been used after all.
        QCOMPARE(QCoro::waitFor(pending), false);
        QVERIFY(log->reasons.isEmpty());
        QVERIFY(log->prompts.isEmpty());
    }
};

// Creates a QCoreApplication, whose event loop the runner tests rely on, without needing a
// display.
QTEST_GUILESS_MAIN(PasswordCheckTest)
#include "tst_presence.moc"
