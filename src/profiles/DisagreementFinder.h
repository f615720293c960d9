#pragma once

#include "Disagreement.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

// Finds the lines of the editor's text that other programs read otherwise, away from the main
// thread: the models of five readers over a long profile take longer than a keystroke may.
// Only the text asked for last is ever answered; texts asked for meanwhile are skipped.
class DisagreementFinder : public QObject
{
    Q_OBJECT

public:
    explicit DisagreementFinder(QObject* parent = nullptr);
    ~DisagreementFinder() override;

    void find(const QString& text);
    // For the text asked for last, once found was emitted for it; before, for an earlier one.
    const QList<Disagreement>& disagreements() const { return m_disagreements; }

Q_SIGNALS:
    void found();

private:
    void start(const QString& text);
    void finish();

    QThreadPool m_worker;
    QFutureWatcher<QList<Disagreement>> m_watcher;
    QString m_asked;
    QString m_running;
    // From the start of a search until its answer is handled here, so that one search at most is
    // on its way and a finished one is never dropped for a newer.
    bool m_busy = false;
    QList<Disagreement> m_disagreements;
};
