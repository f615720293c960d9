// An awaited dialog always answers: a task waiting for a dialog ends whether the dialog is
// answered, closed, destroyed on its own or destroyed with its parent, and it is never resumed
// from inside a destructor.
#include "Alert.h"
#include "AwaitedDialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Ending
{
    accepted,
    rejected,
    dialogDestroyed,
    parentDestroyed,
};

// Awaits the dialog and notes what the waiting task saw when it was resumed.
struct Waiter
{
    bool resumed = false;
    std::optional<int> result;
    bool parentAliveAtResume = false;
};

QCoro::Task<> waitFor(QDialog* dialog, QPointer<QWidget> parent, Waiter& waiter)
{
    waiter.result = co_await awaitDialog(dialog);
    waiter.resumed = true;
    waiter.parentAliveAtResume = !parent.isNull();
}

QCoro::Task<> waitForAlert(QMessageBox* alert, QString& chosen, bool& resumed)
{
    chosen = co_await Alert::answer(alert);
    resumed = true;
}

void end(QDialog* dialog, std::unique_ptr<QWidget>& parent, Ending ending)
{
    switch (ending) {
    case Ending::accepted:
        dialog->accept();
        break;
    case Ending::rejected:
        dialog->reject();
        break;
    case Ending::dialogDestroyed:
        delete dialog;
        break;
    case Ending::parentDestroyed:
        parent.reset();
        break;
    }
}

} // namespace

class AwaitedDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyEndingAnswers_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<std::optional<int>>("result");
        QTest::addRow("accepted") << Ending::accepted << std::optional<int>(QDialog::Accepted);
        QTest::addRow("rejected") << Ending::rejected << std::optional<int>(QDialog::Rejected);
        QTest::addRow("dialog destroyed") << Ending::dialogDestroyed << std::optional<int>();
        QTest::addRow("parent destroyed") << Ending::parentDestroyed << std::optional<int>();
    }

    void everyEndingAnswers()
    {
        QFETCH(Ending, ending);
        QFETCH(std::optional<int>, result);
        auto parent = std::make_unique<QWidget>();
        parent->show();
        QPointer<QDialog> dialog = new QDialog(parent.get());
        Waiter waiter;
        waitFor(dialog, parent.get(), waiter);
        QVERIFY(dialog->isVisible());
        QVERIFY(!waiter.resumed);

        end(dialog, parent, ending);
        QTRY_VERIFY(waiter.resumed);
        QCOMPARE(waiter.result, result);
        // A task resumed by a destruction finds its parent's destruction over, not under way.
        if (ending == Ending::parentDestroyed) {
            QVERIFY(!waiter.parentAliveAtResume);
        }
        delete dialog.data();
    }

    // An alert's task learns which button was chosen, or nothing when the alert went with its
    // window.
    void alertAnswers_data()
    {
        QTest::addColumn<bool>("closeParent");
        QTest::addColumn<QString>("chosen");
        QTest::addRow("button clicked") << false << u"okButton"_s;
        QTest::addRow("window closed under it") << true << QString();
    }

    void alertAnswers()
    {
        QFETCH(bool, closeParent);
        QFETCH(QString, chosen);
        auto parent = std::make_unique<QWidget>();
        parent->show();
        QPointer<QMessageBox> alert =
            Alert::make(u"testAlert"_s, QMessageBox::Warning, u"Text"_s, u"More"_s,
                        {{u"OK"_s, QMessageBox::AcceptRole, u"okButton"_s},
                         {u"Cancel"_s, QMessageBox::RejectRole, u"cancelButton"_s}},
                        parent.get());
        QString answer = u"<unanswered>"_s;
        bool resumed = false;
        waitForAlert(alert, answer, resumed);
        QVERIFY(alert->isVisible());
        if (closeParent) {
            parent.reset();
        } else {
            alert->findChild<QAbstractButton*>(u"okButton"_s)->click();
        }
        QTRY_VERIFY(resumed);
        QCOMPARE(answer, chosen);
        QTRY_VERIFY(alert.isNull());
    }
};

QTEST_MAIN(AwaitedDialogTest)
#include "tst_awaiteddialog.moc"
