#include "AwaitedDialog.h"

#include <QCoro/QCoroSignal>
#include <QDialog>

namespace {

// Tells once how a dialog ended. An end by destruction is told from the event loop, after the
// destructor (and whatever destroyed the parent) has returned.
class DialogEnd : public QObject
{
    Q_OBJECT

public:
    explicit DialogEnd(QDialog* dialog)
    {
        connect(dialog, &QDialog::finished, this, [this](int result) { end(result); });
        connect(dialog, &QObject::destroyed, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { end(std::nullopt); }, Qt::QueuedConnection);
        });
    }

    // The dialog's result, none when it was destroyed unfinished.
    std::optional<int> result() const { return m_result; }

Q_SIGNALS:
    void ended();

private:
    void end(std::optional<int> result)
    {
        if (m_ended) {
            return;
        }
        m_ended = true;
        m_result = result;
        Q_EMIT ended();
    }

    bool m_ended = false;
    std::optional<int> m_result;
};

} // namespace

QCoro::Task<std::optional<int>> awaitDialog(QDialog* dialog)
{
    // Deleted later: the task resumes while the dialog end is still telling.
    auto* end = new DialogEnd(dialog);
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
    co_await qCoro(end, &DialogEnd::ended);
    const std::optional<int> result = end->result();
    end->deleteLater();
    co_return result;
}

#include "AwaitedDialog.moc"
