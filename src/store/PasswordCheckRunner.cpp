#include "PasswordCheckRunner.h"

#include <QCoro/QCoroFuture>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <optional>

namespace {

// An answer given on one thread and awaited on another. Only the first answer counts, so the
// prompt can cancel a question that a dialog may still answer later.
class PendingAnswer
{
public:
    void give(std::optional<QString> answer)
    {
        const QMutexLocker lock(&m_mutex);
        if (m_given) {
            return;
        }
        m_given = true;
        m_answer = std::move(answer);
        m_ready.release();
    }

    std::optional<QString> take()
    {
        m_ready.acquire();
        const QMutexLocker lock(&m_mutex);
        return std::move(m_answer);
    }

private:
    QMutex m_mutex;
    QSemaphore m_ready;
    bool m_given = false;
    std::optional<QString> m_answer;
};

// Hands each call of the conversation over to the thread that owns it and waits for the answer.
// Once closed, calls fail without reaching the conversation, and calls still waiting to be
// delivered are dropped, so a worker never waits for a thread that has stopped listening.
class ConversationRelay final : public PasswordConversation
{
public:
    explicit ConversationRelay(PasswordConversation& target)
        : m_target(target), m_receiver(std::make_unique<QObject>())
    {}

    void close()
    {
        const QMutexLocker lock(&m_mutex);
        m_closed = true;
        // Dropping the receiver drops its pending calls, which wakes their workers.
        m_receiver.reset();
        // A question already on the screen is cancelled: nobody can answer it once this thread
        // stops listening.
        if (m_question) {
            m_question->give(std::nullopt);
        }
        m_question.reset();
    }

    bool start(const QString& reason) override
    {
        bool reached = false;
        return deliver([&] { reached = m_target.start(reason); }) && reached;
    }

    // The owning thread only puts the question; the answer may come much later, and that thread
    // goes back to its event loop meanwhile. Only this worker waits.
    std::optional<QString> ask(const QString& prompt, bool echo) override
    {
        auto question = std::make_shared<PendingAnswer>();
        {
            const QMutexLocker lock(&m_mutex);
            if (m_closed) {
                return std::nullopt;
            }
            m_question = question;
        }
        const bool asked = deliver([&] {
            m_target.askLater(prompt, echo, [question](std::optional<QString> answer) {
                question->give(std::move(answer));
            });
        });
        if (!asked) {
            question->give(std::nullopt);
        }
        std::optional<QString> answer = question->take();
        const QMutexLocker lock(&m_mutex);
        if (m_question == question) {
            m_question.reset();
        }
        return answer;
    }

    void tell(const QString& message, bool isError) override
    {
        deliver([&] { m_target.tell(message, isError); });
    }

    // A check that can no longer reach the user's side was not seen through by the user.
    bool finish() override
    {
        bool kept = false;
        return deliver([&] { kept = m_target.finish(); }) && kept;
    }

private:
    // False when the call was never made.
    template <typename Call> bool deliver(Call call)
    {
        QSemaphore done;
        bool made = false;
        {
            const QMutexLocker lock(&m_mutex);
            if (m_closed) {
                return false;
            }
            // The releaser goes with the queued call: whether the call is made or dropped,
            // destroying it wakes this thread.
            auto releaser = std::make_shared<QSemaphoreReleaser>(done);
            QMetaObject::invokeMethod(
                m_receiver.get(),
                [call, releaser, &made]() mutable {
                    call();
                    made = true;
                },
                Qt::QueuedConnection);
        }
        done.acquire();
        return made;
    }

    PasswordConversation& m_target;
    QMutex m_mutex;
    bool m_closed = false;
    std::unique_ptr<QObject> m_receiver;
    // The question the worker waits for, if any.
    std::shared_ptr<PendingAnswer> m_question;
};

} // namespace

PasswordCheckRunner::PasswordCheckRunner(std::unique_ptr<PasswordCheck> check,
                                         std::unique_ptr<PasswordConversation> conversation)
    : m_check(std::move(check)), m_conversation(std::move(conversation)),
      m_relay(std::make_unique<ConversationRelay>(*m_conversation))
{
    m_worker.setMaxThreadCount(1);
}

PasswordCheckRunner::~PasswordCheckRunner()
{
    static_cast<ConversationRelay&>(*m_relay).close();
    m_worker.waitForDone();
}

QFuture<PasswordCheckOutcome> PasswordCheckRunner::startCheck(QString reason)
{
    PasswordCheck* check = m_check.get();
    PasswordConversation* relay = m_relay.get();
    return QtConcurrent::run(&m_worker, [check, relay, reason = std::move(reason)] {
        const PasswordCheckOutcome outcome = check->confirm(reason, *relay);
        // Always called: it is what takes the dialog down.
        const bool kept = relay->finish();
        return kept ? outcome : PasswordCheckOutcome::cancelled;
    });
}

QCoro::Task<bool> PasswordCheckRunner::confirm(QString reason)
{
    // The worker is started outside the coroutine: g++ 12 mishandles lambdas that capture a
    // coroutine's parameters inside a co_await expression (the copy is destroyed twice).
    QFuture<PasswordCheckOutcome> check = startCheck(std::move(reason));
    // Nothing of this object is touched after the wait: it may be gone by then.
    const PasswordCheckOutcome outcome = co_await check;
    co_return outcome == PasswordCheckOutcome::verified;
}

QCoro::Task<PasswordCheckOutcome> PasswordCheckRunner::check(QString reason)
{
    // Started outside the co_await, as in confirm().
    QFuture<PasswordCheckOutcome> running = startCheck(std::move(reason));
    const PasswordCheckOutcome outcome = co_await running;
    co_return outcome;
}
