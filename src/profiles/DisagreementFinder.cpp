#include "DisagreementFinder.h"

#include "Disagreements.h"

#include <QtConcurrent/QtConcurrentRun>

DisagreementFinder::DisagreementFinder(QObject* parent) : QObject(parent)
{
    m_worker.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcher<QList<Disagreement>>::finished, this,
            &DisagreementFinder::finish);
}

DisagreementFinder::~DisagreementFinder()
{
    // The models are pure: what runs is only waited for, and its answer dropped.
    m_watcher.disconnect(this);
    m_watcher.waitForFinished();
}

void DisagreementFinder::find(const QString& text)
{
    m_asked = text;
    // While idle, the last text searched is the one the disagreements are for.
    if (!m_busy && text != m_running) {
        start(text);
    }
}

void DisagreementFinder::start(const QString& text)
{
    m_running = text;
    m_busy = true;
    m_watcher.setFuture(
        QtConcurrent::run(&m_worker, [text] { return DotEnv::Disagreements::of(text); }));
}

void DisagreementFinder::finish()
{
    // Answers for a text typed over meanwhile would mark the wrong lines: the text of now is
    // read instead.
    if (m_running != m_asked) {
        start(m_asked);
        return;
    }
    m_busy = false;
    m_disagreements = m_watcher.result();
    Q_EMIT found();
}
