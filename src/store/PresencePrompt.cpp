#include "PresencePrompt.h"

#include <QCoro/QCoroFuture>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Hands each call of the conversation over to the thread that owns it and waits for the answer.
// Once closed, calls fail without reaching the conversation, and calls still waiting to be
// delivered are dropped, so a worker never waits for a thread that has stopped listening.
class ConversationRelay final : public PresenceConversation
{
public:
    explicit ConversationRelay(PresenceConversation& target)
        : m_target(target), m_receiver(std::make_unique<QObject>())
    {}

    void close()
    {
        const QMutexLocker lock(&m_mutex);
        m_closed = true;
        // Dropping the receiver drops its pending calls, which wakes their workers.
        m_receiver.reset();
    }

    bool start(const QString& reason) override
    {
        bool reached = false;
        return deliver([&] { reached = m_target.start(reason); }) && reached;
    }

    std::optional<QString> ask(const QString& prompt, bool echo) override
    {
        std::optional<QString> answer;
        if (!deliver([&] { answer = m_target.ask(prompt, echo); }))
            return std::nullopt;
        return answer;
    }

    void tell(const QString& message, bool isError) override
    {
        deliver([&] { m_target.tell(message, isError); });
    }

private:
    // False when the call was never made.
    template <typename Call> bool deliver(Call call)
    {
        QSemaphore done;
        bool made = false;
        {
            const QMutexLocker lock(&m_mutex);
            if (m_closed)
                return false;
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

    PresenceConversation& m_target;
    QMutex m_mutex;
    bool m_closed = false;
    std::unique_ptr<QObject> m_receiver;
};

} // namespace

PresencePrompt::PresencePrompt(std::unique_ptr<PresenceCheck> check,
                               std::unique_ptr<PresenceConversation> conversation)
    : m_check(std::move(check)), m_conversation(std::move(conversation)),
      m_relay(std::make_unique<ConversationRelay>(*m_conversation))
{
    m_worker.setMaxThreadCount(1);
}

PresencePrompt::~PresencePrompt()
{
    static_cast<ConversationRelay&>(*m_relay).close();
    m_worker.waitForDone();
}

QFuture<bool> PresencePrompt::startCheck(QString reason)
{
    PresenceCheck* check = m_check.get();
    PresenceConversation* relay = m_relay.get();
    return QtConcurrent::run(&m_worker, [check, relay, reason = std::move(reason)] {
        return check->confirm(reason, *relay);
    });
}

QCoro::Task<bool> PresencePrompt::confirm(QString reason)
{
    // The worker is started outside the coroutine: g++ 12 mishandles lambdas that capture a
    // coroutine's parameters inside a co_await expression (the copy is destroyed twice).
    QFuture<bool> check = startCheck(std::move(reason));
    // Nothing of this object is touched after the wait: it may be gone by then.
    const bool verified = co_await check;
    co_return verified;
}
