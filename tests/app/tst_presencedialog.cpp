// The application's presence dialog in front of real PAM (pam_wrapper with pam_matrix; the
// user's password is "correct-horse"): found among the windows, typed into and answered as a
// person would, while the event loop keeps running.
#include "PamPasswordCheck.h"
#include "PasswordCheckRunner.h"
#include "PasswordDialog.h"
#include "TestEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"correct-horse"_s;
const QString kReason = u"switch api/.env to \u201Cproduction\u201D of api"_s;

enum class Action
{
    OkButton,
    EnterKey,
    CancelButton,
    EscapeKey,
    CloseWindow
};

QDialog* shownDialog()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.begin(), windows.end(), [](QWidget* window) {
        return window->objectName() == u"presenceDialog"_s && window->isVisible();
    });
    return found == windows.end() ? nullptr : qobject_cast<QDialog*>(*found);
}

// The dialog once it waits for an answer in the named field.
QLineEdit* openQuestion(const QString& fieldName)
{
    QDialog* dialog = shownDialog();
    if (!dialog) {
        return nullptr;
    }
    auto* field = dialog->findChild<QLineEdit*>(fieldName);
    return field && field->isVisible() && field->isEnabled() ? field : nullptr;
}

// What a person (or a screen reader) is shown: rich text would lose its markup here.
QString shownText(QLabel* label)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

void saveScreenshot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        window->grab().save(QDir(folder).filePath(name + u".png"_s));
    }
}

// Stands in for a module stack that talks before PAM asks for the password: notes, an error,
// and a question typed in the open, as a fingerprint or one-time code module would. The
// password question and the verdict are real PAM's.
class TalkingModules : public PasswordCheck
{
public:
    TalkingModules(int notes, std::shared_ptr<std::optional<QString>> code)
        : m_notes(notes), m_code(std::move(code))
    {}

    PasswordCheckOutcome confirm(const QString& reason, PasswordConversation& conversation) override
    {
        Talk talk(conversation, m_notes, *m_code);
        return m_pam.confirm(reason, talk);
    }

private:
    class Talk : public PasswordConversation
    {
    public:
        Talk(PasswordConversation& user, int notes, std::optional<QString>& code)
            : m_user(user), m_notes(notes), m_code(code)
        {}

        bool start(const QString& reason) override
        {
            if (!m_user.start(reason)) {
                return false;
            }
            for (int i = 1; i <= m_notes; ++i) {
                m_user.tell(u"Place your finger on the reader (%1)"_s.arg(i), false);
            }
            m_user.tell(u"Fingerprint not recognised"_s, true);
            m_code = m_user.ask(u"One-time code: "_s, true);
            return true;
        }
        std::optional<QString> ask(const QString& prompt, bool echo) override
        {
            return m_user.ask(prompt, echo);
        }
        void tell(const QString& message, bool isError) override { m_user.tell(message, isError); }

    private:
        PasswordConversation& m_user;
        int m_notes;
        std::optional<QString>& m_code;
    };

    PamPasswordCheck m_pam;
    int m_notes;
    std::shared_ptr<std::optional<QString>> m_code;
};

// Stands in for a fingerprint module: it tells the user to touch the reader and waits for the
// touch without asking anything, so Cancel finds no question to answer.
class FingerprintReader : public PasswordCheck
{
public:
    void touch() { m_touched.release(); }

    PasswordCheckOutcome confirm(const QString& reason, PasswordConversation& conversation) override
    {
        if (!conversation.start(reason)) {
            return PasswordCheckOutcome::cancelled;
        }
        conversation.tell(u"Place your finger on the reader"_s, false);
        // Bounded, so that a failing test still ends.
        return m_touched.tryAcquire(1, 20000) ? PasswordCheckOutcome::verified
                                              : PasswordCheckOutcome::failed;
    }

private:
    QSemaphore m_touched;
};

QStringList shownMessages(QDialog* dialog)
{
    QStringList lines;
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->isVisible() &&
            (label->objectName() == u"infoLabel"_s || label->objectName() == u"errorLabel"_s)) {
            lines.append(label->objectName() + u": "_s + label->text());
        }
    }
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(Action)

// Ticks on the main thread and notes the deepest event loop it ticked in; every test runs with
// one. A dialog run with exec() would hold the test's own code until it closed, so a tick inside
// such a loop closes the dialog itself and the test can report it instead of waiting for ever.
class Heartbeat : public QObject
{
public:
    Heartbeat()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &Heartbeat::tick);
        m_timer.start();
    }

    int ticks() const { return m_ticks; }
    int deepestLoop() const { return m_deepestLoop; }

private:
    void tick()
    {
        ++m_ticks;
        const int level = QThread::currentThread()->loopLevel();
        m_deepestLoop = std::max(m_deepestLoop, level);
        if (level > 0) {
            if (QDialog* dialog = shownDialog()) {
                dialog->reject();
            }
        }
    }

    QTimer m_timer;
    int m_ticks = 0;
    int m_deepestLoop = 0;
};

class PasswordDialogTest : public QObject
{
    Q_OBJECT

private:
    static std::unique_ptr<PasswordCheckRunner> makePrompt()
    {
        return std::make_unique<PasswordCheckRunner>(std::make_unique<PamPasswordCheck>(),
                                                     std::make_unique<PasswordDialog>());
    }

    // Starts a check; its answer lands in the returned slot when the check is over.
    std::shared_ptr<std::optional<bool>> startCheck(PasswordCheckRunner& prompt,
                                                    const QString& reason)
    {
        auto result = std::make_shared<std::optional<bool>>();
        QCoro::connect(prompt.confirm(reason), this,
                       [result](bool verified) { *result = verified; });
        return result;
    }

    // Open, or closed by the heartbeat because it ran in an event loop of its own.
    bool questionOpenOrNested(const QString& fieldName) const
    {
        return openQuestion(fieldName) || m_heartbeat->deepestLoop() > 0;
    }

    std::unique_ptr<Heartbeat> m_heartbeat;

private Q_SLOTS:
    void initTestCase() { QUORVEL_REQUIRE_PAM_WRAPPER(); }

    void init() { m_heartbeat = std::make_unique<Heartbeat>(); }

    // The test's own loop is the only one: no dialog may run one of its own.
    void cleanup()
    {
        const int deepestLoop = m_heartbeat->deepestLoop();
        m_heartbeat.reset();
        QCOMPARE(deepestLoop, 0);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("verified");

        QTest::addRow("right password, OK") << kPassword << Action::OkButton << true;
        QTest::addRow("right password, Enter") << kPassword << Action::EnterKey << true;
        QTest::addRow("wrong password") << u"correct-hors"_s << Action::OkButton << false;
        QTest::addRow("empty password") << QString() << Action::OkButton << false;
        QTest::addRow("right password, Cancel") << kPassword << Action::CancelButton << false;
        QTest::addRow("right password, Escape") << kPassword << Action::EscapeKey << false;
        QTest::addRow("right password, window closed") << kPassword << Action::CloseWindow << false;
    }

    void answers()
    {
        QFETCH(QString, typed);
        QFETCH(Action, action);
        QFETCH(bool, verified);

        std::unique_ptr<PasswordCheckRunner> prompt = makePrompt();
        const auto result = startCheck(*prompt, kReason);

        QTRY_VERIFY_WITH_TIMEOUT(questionOpenOrNested(u"passwordField"_s), 20000);
        QVERIFY(openQuestion(u"passwordField"_s));
        QDialog* dialog = shownDialog();
        auto* field = dialog->findChild<QLineEdit*>(u"passwordField"_s);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QVERIFY(!dialog->findChild<QLineEdit*>(u"textField"_s)->isVisible());
        QCOMPARE(dialog->windowTitle(), u"Quorvel"_s);

        // The question is open and the main thread's own loop goes on around it.
        const int ticksWhenShown = m_heartbeat->ticks();
        QTRY_VERIFY(m_heartbeat->ticks() >= ticksWhenShown + 5);
        QVERIFY(!result->has_value());
        QVERIFY(shownDialog());

        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), typed);
        saveScreenshot(dialog, QString::fromLatin1(QTest::currentDataTag()));
        switch (action) {
        case Action::OkButton:
            QTest::mouseClick(dialog->findChild<QPushButton*>(u"okButton"_s), Qt::LeftButton);
            break;
        case Action::EnterKey:
            QTest::keyClick(field, Qt::Key_Return);
            break;
        case Action::CancelButton:
            QTest::mouseClick(dialog->findChild<QPushButton*>(u"cancelButton"_s), Qt::LeftButton);
            break;
        case Action::EscapeKey:
            QTest::keyClick(field, Qt::Key_Escape);
            break;
        case Action::CloseWindow:
            QVERIFY(dialog->close());
            break;
        }
        // The typed text does not stay behind in the field once it was handed on.
        QVERIFY(field->text().isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 20000);
        QCOMPARE(**result, verified);
        QVERIFY(!shownDialog());
    }

    // The reason names projects and profiles as the user named them; line breaks, direction
    // controls and invisible characters in those names are escaped as the terminal's prompt
    // escapes them, on one line.
    void reasonShownAsGiven_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");

        QTest::addRow("curly quotes") << kReason << kReason;
        const QString markup = u"switch <b>api</b>/.env to \u201C<i>prod</i>\u201D of <b>api</b>"_s;
        QTest::addRow("markup in names") << markup << markup;
        QTest::addRow("entity") << u"show \u201C&lt;prod&gt;\u201D of shop"_s
                                << u"show \u201C&lt;prod&gt;\u201D of shop"_s;
        const QString nonAscii = u"delete \u201Cproducci\u00F3n\u201D of caf\u00E9 \u6771"_s;
        QTest::addRow("non-ASCII") << nonAscii << nonAscii;
        QTest::addRow("line break in a name")
            << u"remove shop\nand its profiles"_s << u"remove shop\\x0aand its profiles"_s;
        QTest::addRow("forged second line")
            << u"switch shop\n\nquorvel: export \u201Cdev\u201D of sandbox/.env to "
               u"\u201Cprod\u201D of "
               u"shop\n\nquorvel: export \u201Cdev\u201D of sandbox"_s
            << u"switch shop\\x0a\\x0aquorvel: export \u201Cdev\u201D of sandbox/.env to "
               u"\u201Cprod\u201D "
               u"of shop\\x0a\\x0aquorvel: export \u201Cdev\u201D of sandbox"_s;
        QTest::addRow("direction override in a name")
            << u"show \u201Cdev\u201D of safe\u202Egnp.exe"_s
            << u"show \u201Cdev\u201D of safe\\u202egnp.exe"_s;
        QTest::addRow("zero-width space in a name")
            << u"show \u201Cdev\u200B\u201D of shop"_s << u"show \u201Cdev\\u200b\u201D of shop"_s;
        QTest::addRow("right-to-left letters stay isolated")
            << u"show \u201Cdev\u201D of \u05e9\u05dc\u05d5\u05dd"_s
            << u"\u2068show \u201Cdev\u201D of \u05e9\u05dc\u05d5\u05dd\u2069"_s;
    }

    void reasonShownAsGiven()
    {
        QFETCH(QString, reason);
        QFETCH(QString, shown);

        std::unique_ptr<PasswordCheckRunner> prompt = makePrompt();
        const auto result = startCheck(*prompt, reason);
        QTRY_VERIFY_WITH_TIMEOUT(questionOpenOrNested(u"passwordField"_s), 20000);
        QVERIFY(openQuestion(u"passwordField"_s));
        QDialog* dialog = shownDialog();
        auto* label = dialog->findChild<QLabel*>(u"reasonLabel"_s);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), shown);
        QCOMPARE(shownText(label), shown);
        saveScreenshot(dialog, u"reason "_s + QString::fromLatin1(QTest::currentDataTag()));

        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cancelButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 20000);
        QVERIFY(!**result);
    }

    void messagesAndVisibleQuestions_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<QStringList>("shown");

        const auto note = [](int i) {
            return u"infoLabel: Place your finger on the reader (%1)"_s.arg(i);
        };
        const QString error = u"errorLabel: Fingerprint not recognised"_s;
        QTest::addRow("a note and an error") << 1 << QStringList{note(1), error};
        // A module that keeps talking leaves the latest lines, not a window taller than the
        // screen.
        QTest::addRow("a hundred notes")
            << 100 << QStringList{note(94), note(95), note(96),  note(97),
                                  note(98), note(99), note(100), error};
    }

    void messagesAndVisibleQuestions()
    {
        QFETCH(int, notes);
        QFETCH(QStringList, shown);

        auto code = std::make_shared<std::optional<QString>>();
        PasswordCheckRunner prompt(std::make_unique<TalkingModules>(notes, code),
                                   std::make_unique<PasswordDialog>());
        const auto result = startCheck(prompt, kReason);

        QTRY_VERIFY_WITH_TIMEOUT(questionOpenOrNested(u"textField"_s), 20000);
        QVERIFY(openQuestion(u"textField"_s));
        QDialog* dialog = shownDialog();
        QLineEdit* codeField = openQuestion(u"textField"_s);
        QCOMPARE(codeField->echoMode(), QLineEdit::Normal);
        QVERIFY(!dialog->findChild<QLineEdit*>(u"passwordField"_s)->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>(u"promptLabel"_s)->text(), u"One-time code: "_s);
        QCOMPARE(shownMessages(dialog), shown);
        QTest::keyClicks(codeField, u"042 917"_s);
        saveScreenshot(dialog,
                       u"visible question, "_s + QString::fromLatin1(QTest::currentDataTag()));
        QTest::keyClick(codeField, Qt::Key_Return);

        QTRY_VERIFY_WITH_TIMEOUT(questionOpenOrNested(u"passwordField"_s), 20000);
        QVERIFY(openQuestion(u"passwordField"_s));
        QCOMPARE(*code, std::optional<QString>(u"042 917"_s));
        QVERIFY(!dialog->findChild<QLineEdit*>(u"textField"_s)->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>(u"promptLabel"_s)->text(), u"Password: "_s);
        QCOMPARE(shownMessages(dialog), shown);
        QTest::keyClicks(openQuestion(u"passwordField"_s), kPassword);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"okButton"_s), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 20000);
        QVERIFY(**result);
        QVERIFY(!shownDialog());
    }

    void cancelWhileTheServiceWaits_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("verified");

        QTest::addRow("finger touched") << false << true;
        // The reader still reports the finger afterwards; the user had already said no.
        QTest::addRow("cancelled, then finger touched") << true << false;
    }

    void cancelWhileTheServiceWaits()
    {
        QFETCH(bool, cancelled);
        QFETCH(bool, verified);

        auto reader = std::make_unique<FingerprintReader>();
        FingerprintReader* finger = reader.get();
        PasswordCheckRunner prompt(std::move(reader), std::make_unique<PasswordDialog>());
        const auto result = startCheck(prompt, kReason);
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog() && !shownMessages(shownDialog()).isEmpty(), 20000);
        QCOMPARE(shownMessages(shownDialog()),
                 QStringList{u"infoLabel: Place your finger on the reader"_s});
        QVERIFY(!shownDialog()->findChild<QPushButton*>(u"okButton"_s)->isEnabled());

        if (cancelled) {
            QTest::mouseClick(shownDialog()->findChild<QPushButton*>(u"cancelButton"_s),
                              Qt::LeftButton);
            QVERIFY(!shownDialog());
        }
        finger->touch();
        QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 20000);
        QCOMPARE(**result, verified);
        QVERIFY(!shownDialog());
    }

    // A cancel ends one check only: the next one asks again, with its own reason and an empty
    // field.
    void nextCheckAsksAgainAfterCancel()
    {
        std::unique_ptr<PasswordCheckRunner> prompt = makePrompt();
        const auto first = startCheck(*prompt, u"show \u201Cprod\u201D of shop"_s);
        QTRY_VERIFY_WITH_TIMEOUT(questionOpenOrNested(u"passwordField"_s), 20000);
        QVERIFY(openQuestion(u"passwordField"_s));
        QTest::keyClicks(openQuestion(u"passwordField"_s), u"half-typed"_s);
        QVERIFY(shownDialog()->close());
        QTRY_VERIFY_WITH_TIMEOUT(first->has_value(), 20000);
        QVERIFY(!**first);

        const auto second = startCheck(*prompt, kReason);
        QTRY_VERIFY_WITH_TIMEOUT(questionOpenOrNested(u"passwordField"_s), 20000);
        QVERIFY(openQuestion(u"passwordField"_s));
        QLineEdit* field = openQuestion(u"passwordField"_s);
        QVERIFY(field->text().isEmpty());
        QCOMPARE(shownDialog()->findChild<QLabel*>(u"reasonLabel"_s)->text(), kReason);
        QTest::keyClicks(field, kPassword);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(second->has_value(), 20000);
        QVERIFY(**second);
        QVERIFY(!shownDialog());
    }

    // Closing the application with the question still open must neither hang nor verify.
    void promptDestroyedWhileQuestionIsOpen()
    {
        std::unique_ptr<PasswordCheckRunner> prompt = makePrompt();
        const auto result = startCheck(*prompt, kReason);
        QTRY_VERIFY_WITH_TIMEOUT(questionOpenOrNested(u"passwordField"_s), 20000);
        QVERIFY(openQuestion(u"passwordField"_s));
        QTest::keyClicks(openQuestion(u"passwordField"_s), kPassword);

        prompt.reset();

        QVERIFY(!shownDialog());
        QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 20000);
        QVERIFY(!**result);
    }
};

QTEST_MAIN(PasswordDialogTest)
#include "tst_presencedialog.moc"
