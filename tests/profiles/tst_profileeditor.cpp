// The profile editor against a real store on temporary folders, the private keyring and the
// system's password check (pam_wrapper), with a person at the prompt who types a password the
// test chooses. Set QUORVEL_SCREENSHOTS to a folder to keep pictures of the editor.
#include "CompareView.h"
#include "DisagreementsView.h"
#include "DisplayName.h"
#include "DotLabelStyle.h"
#include "EnvTextView.h"
#include "LibsecretSecretStore.h"
#include "OpenWindow.h"
#include "PamPasswordCheck.h"
#include "ProfileDrafts.h"
#include "ProfileEditor.h"
#include "ProfileStorage.h"
#include "QuoteFixesView.h"
#include "Screenshot.h"
#include "StatusLabel.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"
#include "TypingConversation.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The password that tests expecting an unlock have typed, so the account behind the wrapped PAM
// check must accept exactly this one. Rows that expect a refusal type another string.
const QString rightPassword = u"correct-horse"_s;
// "NAME=José", "PRICE=£5" in Latin-1, as another program may have stored them: not UTF-8.
const QByteArray latin1Text("NAME=Jos\xe9\nPRICE=\xa3"
                            "5\n");

// Waits for the named alert and presses one of its buttons. A QTRY_VERIFY that fails returns, by
// default, from this helper only, so the calling test carries on to its own checks with the
// failure already recorded.
void answerAlert(const QString& alertName, const QString& buttonName)
{
    QMessageBox* alert = nullptr;
    // The assignment is part of the condition that is tried again, so `alert` holds the window
    // found by the last try, and the events that open it are processed in between.
    QTRY_VERIFY((alert = openWindow<QMessageBox>(alertName)));
    alert->findChild<QAbstractButton*>(buttonName)->click();
}

// The same person, who may call the check off instead of typing.
class CancellingConversation : public TypingConversation
{
public:
    // The flag is taken by reference and has to outlive the conversation. The password works the
    // same way for the tests: deletion() changes m_password long after the store was built and
    // expects the new one to be typed.
    CancellingConversation(const QString& password, PromptLog& log, const bool& cancels)
        : TypingConversation(password, log), m_cancels(cancels)
    {}
    // An empty optional is the answer of someone who calls the check off, so no password reaches
    // it. The cancelled row of compareAsksForAProtectedProfile() still expects one reason and one
    // finished prompt, so the log must not depend on the base class's ask() being reached.
    std::optional<QString> ask(const QString& prompt, bool echo) override
    {
        if (m_cancels) {
            return std::nullopt;
        }
        return TypingConversation::ask(prompt, echo);
    }

private:
    // Read at each question and not copied, so that a test may set m_cancels after makeStore() has
    // handed the conversation over.
    const bool& m_cancels;
};

// The names and descriptions of every shown element under `node`, as a screen reader gets them.
void collectSpokenTexts(QAccessibleInterface* node, QStringList& texts)
{
    // A null or invisible node ends the walk for its whole subtree, so words inside a hidden
    // toolbar are not collected even where its children are themselves set up and named.
    if (!node || node->state().invisible) {
        return;
    }
    // The name comes before the description, and each node before its children, so the list
    // follows the order of the tree. Empty texts are left out, duplicates are kept.
    for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description}) {
        const QString text = node->text(kind);
        if (!text.isEmpty()) {
            texts.append(text);
        }
    }
    for (int i = 0; i < node->childCount(); ++i) {
        collectSpokenTexts(node->child(i), texts);
    }
}

} // namespace

// Drives one ProfileEditor from outside, through its child widgets, menus and alerts, and checks
// the outcome in three places: the widgets, the keyring and the project's .env. A case calls
// makeStore(), then addProject(), then openEditor(), in that order, since each uses what the one
// before it left in the members. Alerts and password checks finish in later turns of the event
// loop, so their results are waited for, while a plain save or reload is checked at once.
class ProfileEditorTest : public QObject
{
    Q_OBJECT

private:
    // The editor refers to the store, and the store works on files in this folder, so the three
    // are declared in the order they depend on each other and let go in the reverse order.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<ProfileEditor> m_editor;
    // The conversation inside the store keeps references to the log, the password and the flag
    // below. They are declared after the store and would be destroyed before it, so cleanup() has
    // to have dropped the store by then.
    PromptLog m_prompts;
    // What the person at the prompt types next. Changing it between two prompts lets a test unlock
    // with the right password and then fail the next check.
    QString m_password;
    bool m_cancels = false;
    // A second way into the same keyring, past the store and the editor. Tests use it to see what
    // was really stored and to change it without either of them being told.
    LibsecretSecretStore m_secrets;

    QString dir(const QString& relative) const { return m_root->path() + u'/' + relative; }

    // A store whose presence prompt is answered with m_password.
    void makeStore(const QString& password = rightPassword)
    {
        // Only the password check is replaced in the test services: the check itself is the PAM
        // one, while the typing is done by the conversation, which notes what was asked in
        // m_prompts.
        m_password = password;
        StoreServices services = testStoreServices(dir(u"config"_s));
        services.passwordCheck = std::make_unique<PasswordCheckRunner>(
            std::make_unique<PamPasswordCheck>(),
            std::make_unique<CancellingConversation>(m_password, m_prompts, m_cancels));
        m_store = std::make_unique<Store>(QList<Project>{}, std::move(services));
    }

    // "app" with default (active), staging and production (protected by its name).
    Project addProject(const QByteArray& defaultText = "A=1\n")
    {
        // The files must be on disk before the folder is added, as the store makes the profiles
        // from them: .env becomes "default" and .env.staging becomes "staging". `defaultText` is
        // therefore also the text a test finds in the editor of "default".
        const QString folder = dir(u"app"_s);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, defaultText);
        writeFile(folder + u"/.env.staging"_s, "A=2\nB=3\n");
        writeFile(folder + u"/.env.production"_s, "A=9\n");
        m_store->addProject(folder);
        return project();
    }

    // A copy as the store has it now, not a live view: call it again after each change instead of
    // keeping the result. It needs a project in the store, as first() may not be called on an
    // empty list.
    Project project() const { return m_store->projects().first(); }

    ProfileEditor* openEditor(const QString& profile)
    {
        // The editor gets the project by value at this point, so later changes in the store reach
        // it only through the connection below.
        m_editor = std::make_unique<ProfileEditor>(*m_store, project(), profile);
        // Passes each change of the store on to the editor: without it the tags, the lock panel
        // and the reload after another save would stay as they were when it opened. The editor is
        // the connection's context, so destroying it also ends the connection, and the lambda
        // cannot run on an editor that is gone.
        QObject::connect(m_store.get(), &Store::projectsChanged, m_editor.get(),
                         [this] { m_editor->setProject(project()); });
        m_editor->resize(760, 480);
        // Shown but not waited for: isVisible() is true from here on, but a test that needs
        // keyboard focus or a picture waits for the window itself.
        m_editor->show();
        return m_editor.get();
    }

    template <typename T = QWidget> T* child(const QString& objectName) const
    {
        // Gives null when nothing of that name and type exists. Most callers use the result
        // straight away, so an object name changed in the editor shows up here as a crash, not as
        // a failed comparison.
        return m_editor->findChild<T*>(objectName);
    }

    // The page now on top, from the first stacked widget found. Tests tell the two states apart by
    // its object name: "lockPanel" while the text is withheld, "editingArea" once it may be shown.
    QWidget* body() const { return child<QStackedWidget>(QString())->currentWidget(); }
    EnvTextView* textView() const { return child<EnvTextView>(u"envTextView"_s); }
    QString status(const QString& objectName) const
    {
        return child<StatusLabel>(objectName)->title();
    }
    bool isUnsavedShown() const { return child(u"unsavedLabel"_s)->isVisible(); }
    bool isSaveEnabled() const { return child<QAbstractButton>(u"saveButton"_s)->isEnabled(); }

    // Goes to the end first, because keys are inserted at the cursor. The staging text ends in a
    // line break, so typing C=4 gives "A=2\nB=3\nC=4": a line of its own, with no break after it.
    void typeAtEnd(const QString& text)
    {
        textView()->setFocus();
        textView()->moveCursor(QTextCursor::End);
        QTest::keyClicks(textView(), text);
    }

    // What the editor's save answered; none while it has not.
    static std::optional<bool> saveResult(ProfileEditor& editor)
    {
        // Shared with the continuation, which may still run after the wait below has given up and
        // this function has returned. A local captured by reference would be gone by then.
        auto result = std::make_shared<std::optional<bool>>();
        editor.save().then([result](bool saved) { *result = saved; });
        // Ten seconds without an answer gives an empty optional, which differs from false: tests
        // that expect a refusal compare with std::optional(false), so a save that hangs does not
        // pass for one that was refused.
        if (!QTest::qWaitFor([&] { return result->has_value(); }, 10000)) {
            return std::nullopt;
        }
        return *result;
    }

    // Writes under the same service and account as the profile itself, but without the store's
    // knowledge, so no projectsChanged follows. An open editor learns of it by lookAgain() or when
    // it tries to save.
    bool storeBytes(const QString& profile, const QByteArray& bytes)
    {
        return m_secrets.write(QString::fromUtf16(ProfileStorage::profileService),
                               ProfileStorage::profileAccount(project().id, profile), bytes);
    }

    // The raw bytes, for texts that are not UTF-8 and cannot be compared as strings. Empty once
    // the profile's item is gone from the keyring.
    std::optional<QByteArray> storedBytes(const QString& profile)
    {
        return ProfileStorage::readProfile(m_secrets, project(), profile).bytes;
    }

    QString stored(const QString& profile)
    {
        return ProfileStorage::readProfile(m_secrets, project(), profile)
            .text.value_or(u"<none>"_s);
    }

    // The note beside each line of the text as the pointer finds it; empty where there is none.
    QStringList lineNotes() const
    {
        // Asks the mark area itself what it says at the height of each line. The height comes from
        // the text's cursor rectangle, so this works only while the area and the text's viewport
        // start at the same top edge. The result has one entry per block, including the empty
        // block after a final line break.
        QWidget* area = textView()->findChild<QWidget*>(u"lineMarkArea"_s);
        QStringList notes;
        for (QTextBlock block = textView()->document()->begin(); block.isValid();
             block = block.next()) {
            const QPoint at(area->width() / 2,
                            textView()->cursorRect(QTextCursor(block)).center().y());
            // Sent straight to the area, so no real pointer has to rest there for the tooltip
            // delay.
            QHelpEvent help(QEvent::ToolTip, at, area->mapToGlobal(at));
            QApplication::sendEvent(area, &help);
            // Both conditions are needed: the tip of the line before may still be on screen when
            // this line has none, and then only the ignored event tells that the visible text
            // belongs elsewhere.
            notes.append(help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString());
        }
        // Leaves no tip behind for a later call or a screenshot to pick up.
        QToolTip::hideText();
        return notes;
    }

    // Finds the action without opening the menu, so that a test can trigger it directly and no
    // popup takes the focus.
    QAction* menuAction(const QString& buttonName, const QString& actionName) const
    {
        return child<QToolButton>(buttonName)->menu()->findChild<QAction*>(actionName);
    }

private Q_SLOTS:
    // The cases write profiles to the keyring and send passwords through PAM, so both have to be
    // the test's own before the first one runs.
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QUORVEL_REQUIRE_PAM_WRAPPER();
    }

    // Runs before each data row, so no row sees the files, the prompts or the cancelling of the
    // one before. m_password is not reset here because makeStore() sets it each time.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_prompts = {};
        m_cancels = false;
    }

    // The editor goes first because it refers to the store, then the store, which still holds the
    // conversation and works in the folder, and the folder last. This also runs after a failed
    // case, where the editor may still be open.
    void cleanup()
    {
        m_editor.reset();
        m_store.reset();
        m_root.reset();
    }

    // The counterpart of the locked case: "default" is not protected and is the active one, so its
    // text is there without a prompt, there is nothing to switch to, and the storage line
    // announces that a save reaches .env too.
    void unprotectedProfileLoadsAtOnce()
    {
        makeStore();
        addProject();
        openEditor(u"default"_s);
        QCOMPARE(body()->objectName(), u"editingArea"_s);
        QCOMPARE(textView()->text(), u"A=1\n"_s);
        QVERIFY(child(u"activeTag"_s)->isVisible());
        QVERIFY(!child(u"protectedTag"_s)->isVisible());
        QVERIFY(!child(u"switchToButton"_s)->isVisible());
        QVERIFY(child(u"compareButton"_s)->isVisible());
        QCOMPARE(status(u"storageLabel"_s), u"Saving also updates .env"_s);
        QVERIFY(!isUnsavedShown());
        QVERIFY(!isSaveEnabled());
        QVERIFY(m_prompts.reasons.isEmpty());
    }

    void protectedProfileUnlocks_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("unlocked");
        QTest::addRow("right password") << rightPassword << true;
        QTest::addRow("wrong password") << u"wrong"_s << false;
    }

    // Follows a protected profile from the lock panel through one password check. Before the
    // check, and after a refused one, the text view itself has to be empty, not merely covered by
    // the panel.
    void protectedProfileUnlocks()
    {
        QFETCH(QString, password);
        QFETCH(bool, unlocked);
        makeStore(password);
        addProject();
        openEditor(u"production"_s);
        QCOMPARE(body()->objectName(), u"lockPanel"_s);
        QVERIFY(!child(u"editorToolbar"_s)->isVisible());
        QVERIFY(child(u"protectedTag"_s)->isVisible());
        QVERIFY(textView()->text().isEmpty());
        saveScreenshot(m_editor.get(), u"profile-locked"_s);

        // Return is the lock panel's default action.
        m_editor->activateWindow();
        // Focus only takes effect in the active window, so the key press has to wait for that.
        QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
        child(u"lockPanel"_s)->setFocus();
        QTest::keyClick(child(u"lockPanel"_s), Qt::Key_Return);
        // The check runs on after the key press returns. Exactly one prompt is expected, and its
        // reason has to name what is about to happen.
        QTRY_COMPARE(m_prompts.reasons.size(), 1);
        QVERIFY2(m_prompts.reasons.first().contains(u"show"_s),
                 qPrintable(m_prompts.reasons.first()));
        if (unlocked) {
            QTRY_COMPARE(body()->objectName(), u"editingArea"_s);
            QCOMPARE(textView()->text(), u"A=9\n"_s);
            QVERIFY(child(u"editorToolbar"_s)->isVisible());
        } else {
            // Nothing happening cannot be waited for, so an unlock that should not come is given
            // 200 ms to show itself before the panel is checked again.
            QTest::qWait(200);
            QCOMPARE(body()->objectName(), u"lockPanel"_s);
            QVERIFY(textView()->text().isEmpty());
        }
    }

    void savingRewritesEnvOnlyForTheActiveProfile_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("storage");
        QTest::addColumn<QByteArray>("envAfter");
        QTest::addRow("active") << u"default"_s << u"Saving also updates .env"_s
                                << QByteArray("A=1\nC=4");
        // Saving staging leaves .env at "A=1\n", the text of the active default, while the row
        // above gets the typed line into both the keyring and .env.
        QTest::addRow("not active")
            << u"staging"_s << u"Stored in your keyring"_s << QByteArray("A=1\n");
    }

    // Saves by the keyboard shortcut and then looks at the keyring and the file, not just at the
    // widgets. The checks follow without a wait: with no alert and no password to ask for, the
    // save is expected to be done when the key press returns.
    void savingRewritesEnvOnlyForTheActiveProfile()
    {
        QFETCH(QString, profile);
        QFETCH(QString, storage);
        QFETCH(QByteArray, envAfter);
        makeStore();
        addProject();
        openEditor(profile);
        // Taken before typing, so that the expected text is built from what the profile held:
        // "A=2\nB=3\n" plus "C=4" for staging.
        const QString before = textView()->text();
        typeAtEnd(u"C=4"_s);
        QVERIFY(isUnsavedShown());
        QVERIFY(isSaveEnabled());
        QCOMPARE(status(u"storageLabel"_s), storage);
        saveScreenshot(m_editor.get(), u"profile-unsaved"_s);

        m_editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
        QTest::keySequence(textView(), QKeySequence::Save);
        QVERIFY(!isUnsavedShown());
        QVERIFY(!isSaveEnabled());
        QCOMPARE(stored(profile), before + u"C=4"_s);
        QCOMPARE(readFile(dir(u"app/.env"_s)), envAfter);
        QCOMPARE(textView()->text(), before + u"C=4"_s);
    }

    // "Switch To" writes the stored text, never the unsaved one; edits made to .env outside
    // are replaced only when the user says so.
    void switchToWritesTheStoredText_data()
    {
        // An empty answer means that no alert is expected. The first row writes the active
        // profile's own text back to .env, which is no edit; the other two write a text that no
        // profile holds, and the switch has to ask.
        QTest::addColumn<QByteArray>("envBefore");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("envAfter");
        QTest::addColumn<QString>("activeAfter");
        const QByteArray edited = "EDITED=outside\n";
        const QByteArray staging = "A=2\nB=3\n";
        QTest::addRow("no edits in .env")
            << QByteArray("A=1\n") << QString() << staging << u"staging"_s;
        QTest::addRow("edits discarded")
            << edited << u"discardEditsButton"_s << staging << u"staging"_s;
        QTest::addRow("edits kept, cancelled")
            << edited << u"cancelButton"_s << edited << u"default"_s;
    }

    void switchToWritesTheStoredText()
    {
        QFETCH(QByteArray, envBefore);
        QFETCH(QString, answer);
        QFETCH(QByteArray, envAfter);
        QFETCH(QString, activeAfter);
        makeStore();
        addProject();
        openEditor(u"staging"_s);
        // Written after the editor opened and past the store, as another program would do it.
        writeFile(dir(u"app/.env"_s), envBefore);
        typeAtEnd(u"UNSAVED=1"_s);
        child<QAbstractButton>(u"switchToButton"_s)->click();
        if (!answer.isEmpty()) {
            answerAlert(u"unsavedEditsAlert"_s, answer);
        }
        QTRY_COMPARE(project().active, std::optional(activeAfter));
        // In the cancelled row the active profile is already the expected one, so the comparison
        // above passes at once. Waiting for the alert to go makes sure the answer was handled
        // before the file is read.
        QTRY_VERIFY(!openWindow<QMessageBox>(u"unsavedEditsAlert"_s));
        QCOMPARE(readFile(dir(u"app/.env"_s)), envAfter);
        QCOMPARE(child(u"switchToButton"_s)->isVisible(), activeAfter != u"staging");
        // Whatever happened to .env, the edit in the window stays there, still unsaved.
        QCOMPARE(textView()->text(), u"A=2\nB=3\nUNSAVED=1"_s);
    }

    // Saving the active profile rewrites .env; edits made to .env outside are asked about.
    void savingOverEditsInEnvAsks_data()
    {
        // Two of the answers store the text and differ only in .env: keeping the edits leaves the
        // file as it is, discarding them writes "A=1\nC=4" over it. Cancelling stores nothing, so
        // the text stays marked as unsaved.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QByteArray>("envAfter");
        QTest::addColumn<bool>("unsavedAfter");
        const QByteArray edited = "EDITED=outside\n";
        QTest::addRow("keep the edits in .env")
            << u"saveEditsButton"_s << u"A=1\nC=4"_s << edited << false;
        QTest::addRow("discard the edits")
            << u"discardEditsButton"_s << u"A=1\nC=4"_s << QByteArray("A=1\nC=4") << false;
        QTest::addRow("cancel") << u"cancelButton"_s << u"A=1\n"_s << edited << true;
    }

    void savingOverEditsInEnvAsks()
    {
        QFETCH(QString, answer);
        QFETCH(QString, storedAfter);
        QFETCH(QByteArray, envAfter);
        QFETCH(bool, unsavedAfter);
        makeStore();
        addProject();
        openEditor(u"default"_s);
        writeFile(dir(u"app/.env"_s), "EDITED=outside\n");
        typeAtEnd(u"C=4"_s);
        child<QAbstractButton>(u"saveButton"_s)->click();
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = openWindow<QMessageBox>(u"unsavedEditsAlert"_s)));
        QCOMPARE(alert->text(), u"app/.env has unsaved edits"_s);
        QCOMPARE(alert->informativeText(), u"They aren't in \u201Cdefault\u201D. Saving "
                                           u"\u201Cdefault\u201D replaces them."_s);
        alert->findChild<QAbstractButton*>(answer)->click();
        // The unsaved mark goes once a save is over, so it is waited for before the keyring and
        // the file are read.
        QTRY_COMPARE(isUnsavedShown(), unsavedAfter);
        QCOMPARE(stored(u"default"_s), storedAfter);
        QCOMPARE(readFile(dir(u"app/.env"_s)), envAfter);
    }

    // A switch that cannot write says why, as the panel does.
    void switchToReportsAFailedWrite()
    {
        makeStore();
        addProject();
        openEditor(u"staging"_s);
        // With the project's folder gone there is nowhere to write .env, although the profile's
        // text can still be read from the keyring.
        QVERIFY(QDir(dir(u"app"_s)).removeRecursively());
        child<QAbstractButton>(u"switchToButton"_s)->click();
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = openWindow<QMessageBox>(u"writeFailureAlert"_s)));
        QCOMPARE(alert->text(), u"Couldn't write app/.env"_s);
        alert->findChild<QAbstractButton*>(u"okButton"_s)->click();
        // The write comes before the switch counts: as it failed, the project must still name the
        // profile that was active before.
        QCOMPARE(project().active, std::optional(u"default"_s));
    }

    // Counts distinct keys, not lines: "A=1\nA=2\n" is one variable. Comments count for nothing,
    // and zero takes the plural.
    void variableCount_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("count");
        QTest::addRow("no keys") << QByteArray("# only a comment\n") << u"0 variables"_s;
        QTest::addRow("empty") << QByteArray() << u"0 variables"_s;
        QTest::addRow("one key") << QByteArray("A=1\n") << u"1 variable"_s;
        QTest::addRow("a key on two lines") << QByteArray("A=1\nA=2\n") << u"1 variable"_s;
        QTest::addRow("two keys") << QByteArray("A=1\nB=2\n") << u"2 variables"_s;
    }

    void variableCount()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, count);
        makeStore();
        addProject(text);
        openEditor(u"default"_s);
        QCOMPARE(status(u"variableCount"_s), count);
    }

    // One value and several have words of their own on both the button and the popover. B=ok
    // stands between the two values that need quotes, to show that a fix leaves the other lines
    // alone.
    void quoteFixes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("buttonText");
        QTest::addColumn<QString>("fixText");
        QTest::addColumn<QString>("fixed");
        QTest::addRow("two") << QByteArray("A=one two\nB=ok\nC=three four\n")
                             << u"2 values need quotes"_s << u"Fix All"_s
                             << u"A='one two'\nB=ok\nC='three four'\n"_s;
        QTest::addRow("one") << QByteArray("A=one two\n") << u"1 value needs quotes"_s << u"Fix"_s
                             << u"A='one two'\n"_s;
    }

    void quoteFixes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, buttonText);
        QFETCH(QString, fixText);
        QFETCH(QString, fixed);
        makeStore();
        addProject(text);
        openEditor(u"default"_s);
        auto* quoteButton = child<QAbstractButton>(u"quoteButton"_s);
        QVERIFY(quoteButton->isVisible());
        QCOMPARE(quoteButton->text(), buttonText);
        quoteButton->click();
        QuoteFixesView* popover = nullptr;
        QTRY_VERIFY((popover = openWindow<QuoteFixesView>(u"quoteFixesView"_s)));
        auto* fixAll = popover->findChild<QAbstractButton*>(u"fixAllButton"_s);
        QCOMPARE(fixAll->text(), fixText);
        fixAll->click();
        QTRY_VERIFY(!openWindow<QuoteFixesView>(u"quoteFixesView"_s));
        // The fix is an edit like typed text: it changes the editor and marks it as unsaved, while
        // the keyring keeps the old text until the user saves.
        QCOMPARE(textView()->text(), fixed);
        QVERIFY(isUnsavedShown());
        QVERIFY(!quoteButton->isVisible());
        QCOMPARE(stored(u"default"_s), QString::fromUtf8(text));
    }

    // Another save of the profile raises the revision: the editor follows it unless the user has
    // edits of their own.
    void revisionReloadsOnlyWithoutEdits_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addRow("no edits") << false;
        QTest::addRow("unsaved edits") << true;
    }

    void revisionReloadsOnlyWithoutEdits()
    {
        QFETCH(bool, edited);
        makeStore();
        addProject();
        openEditor(u"staging"_s);
        if (edited) {
            typeAtEnd(u"MINE=1"_s);
        }
        // Saved through the store, so projectsChanged reaches the editor by the connection made in
        // openEditor(), and the result can be checked without waiting.
        QVERIFY(m_store->saveProfile(u"FROM=elsewhere\n"_s, u"staging"_s, project().id));
        QCOMPARE(textView()->text(), edited ? u"A=2\nB=3\nMINE=1"_s : u"FROM=elsewhere\n"_s);
        QCOMPARE(isUnsavedShown(), edited);
    }

    void deletion_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("deleted");
        // The password is wrong here as well, yet the deletion goes through: an unprotected
        // profile must not ask for one at all.
        QTest::addRow("unprotected") << u"staging"_s << u"wrong"_s << true;
        QTest::addRow("protected, right password") << u"production"_s << rightPassword << true;
        QTest::addRow("protected, wrong password") << u"production"_s << u"wrong"_s << false;
    }

    void deletion()
    {
        QFETCH(QString, profile);
        QFETCH(QString, password);
        QFETCH(bool, deleted);
        makeStore();
        addProject();
        openEditor(profile);
        // Noted while the profile still exists, as the checks after the deletion need it when the
        // project may no longer know the name.
        const bool isProtected = project().isProtected(profile);
        if (isProtected) {
            child<QAbstractButton>(u"unlockProfileButton"_s)->click();
            QTRY_COMPARE(body()->objectName(), u"editingArea"_s);
        }
        // Unlocking has already used one prompt with the right password. Clearing the log makes
        // the count below that of the deletion alone, and the new password decides only the
        // deletion.
        m_prompts = {};
        m_password = password;

        menuAction(u"moreButton"_s, u"deleteProfileAction"_s)->trigger();
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = openWindow<QMessageBox>(u"deleteProfileAlert"_s)));
        QCOMPARE(alert->text(), u"Delete \u201C"_s + profile + u"\u201D?"_s);
        QCOMPARE(alert->informativeText(),
                 u"Its variables are removed from the keyring. This can't be undone."_s);
        QCOMPARE(alert->windowModality(), Qt::WindowModal);
        alert->findChild<QAbstractButton*>(u"deleteButton"_s)->click();

        QTRY_COMPARE(!project().profiles.contains(profile), deleted);
        // When the deletion should be refused, the line above is true from the start. The pause
        // gives a deletion that comes late time to show before the same comparison is made again.
        QTest::qWait(100);
        QCOMPARE(!project().profiles.contains(profile), deleted);
        QCOMPARE(m_prompts.reasons.size(), isProtected ? 1 : 0);
        if (isProtected) {
            QVERIFY2(m_prompts.reasons.first().contains(u"delete"_s),
                     qPrintable(m_prompts.reasons.first()));
        }
        // The list of profiles and the keyring have to agree: a deleted profile leaves no text
        // behind, and a refused deletion leaves it whole.
        QCOMPARE(stored(profile) == u"<none>"_s, deleted);
    }

    // Bytes that are not UTF-8 are shown as what they are, read-only: no edit, addition, fix or
    // save can replace them, and they go to no .env.
    void notTextIsShownReadOnly_data()
    {
        // The open case matters because the editor has already loaded good text by then and has to
        // give it up. The active profile is tried too, since a save of that one would also write
        // .env.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("whileOpen");
        QTest::addRow("stored before the editor opens") << u"staging"_s << false;
        QTest::addRow("the active profile") << u"default"_s << false;
        QTest::addRow("stored while the editor is open") << u"staging"_s << true;
    }

    void notTextIsShownReadOnly()
    {
        QFETCH(QString, profile);
        QFETCH(bool, whileOpen);
        makeStore();
        addProject();
        if (!whileOpen) {
            QVERIFY(storeBytes(profile, latin1Text));
        }
        ProfileEditor* editor = openEditor(profile);
        if (whileOpen) {
            QCOMPARE(textView()->text(), u"A=2\nB=3\n"_s);
            QVERIFY(storeBytes(profile, latin1Text));
            // The store does not know of the bytes written past it, so the editor has to be told
            // to read again.
            editor->lookAgain();
        }

        // This is not the lock panel: the editor is open but empty and read-only, and the status
        // line and the placeholder say why.
        QCOMPARE(body()->objectName(), u"editingArea"_s);
        QVERIFY(editor->showsNotText());
        QCOMPARE(status(u"variableCount"_s),
                 u"\u201C"_s + profile + u"\u201D is not text Quorvel can show"_s);
        QVERIFY(textView()->isReadOnly());
        QCOMPARE(textView()->text(), QString());
        QVERIFY(!isSaveEnabled());
        QVERIFY(!child(u"addVariableButton"_s)->isEnabled());
        QVERIFY(!child(u"compareButton"_s)->isEnabled());
        QVERIFY(!child(u"switchToButton"_s)->isEnabled());
        // Deleting is the one thing still allowed: it needs no knowledge of the text and replaces
        // nothing with a wrong one.
        QVERIFY(menuAction(u"moreButton"_s, u"deleteProfileAction"_s)->isEnabled());
        QCOMPARE(textView()->placeholderText(),
                 u"\u201C"_s + profile +
                     u"\u201D is not text Quorvel can show: its stored bytes are not UTF-8. They "
                     u"stay as they are."_s);
        QApplication::processEvents();
        saveScreenshot(editor, u"profile-not-text"_s);

        textView()->setFocus();
        QTest::keyClicks(textView(), u"X=1"_s);
        QCOMPARE(textView()->text(), QString());
        QVERIFY(!isUnsavedShown());
        // The save has to answer, and answer no. The bytes are compared raw afterwards, because
        // any detour through a string could change them unnoticed.
        QCOMPARE(saveResult(*editor), std::optional(false));
        QCOMPARE(storedBytes(profile), std::optional(latin1Text));
        QCOMPARE(readFile(project().path + u"/.env"_s), QByteArray("A=1\n"));

        // Text stored again from elsewhere is text: the editor takes it in, editable.
        QVERIFY(storeBytes(profile, "A=5\n"));
        editor->lookAgain();
        QVERIFY(!editor->showsNotText());
        QVERIFY(!textView()->isReadOnly());
        QCOMPARE(textView()->text(), u"A=5\n"_s);
        QCOMPARE(status(u"variableCount"_s), u"1 variable"_s);
        QCOMPARE(textView()->placeholderText(), QString());
    }

    void notTextCanBeDeleted()
    {
        makeStore();
        addProject();
        QVERIFY(storeBytes(u"staging"_s, latin1Text));
        openEditor(u"staging"_s);
        QVERIFY(m_editor->showsNotText());

        menuAction(u"moreButton"_s, u"deleteProfileAction"_s)->trigger();
        answerAlert(u"deleteProfileAlert"_s, u"deleteButton"_s);

        QTRY_VERIFY(!project().profiles.contains(u"staging"_s));
        QCOMPARE(storedBytes(u"staging"_s), std::nullopt);
    }

    // Edits begun on a text whose stored bytes became something no text can show meanwhile:
    // neither Save nor Keep Mine replaces them; the edits stay.
    void editsAreNotSavedOverNotText_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addRow("save") << QString();
        QTest::addRow("keep mine after the refusal") << u"keepMineButton"_s;
    }

    // The editor is not told that the bytes changed, so the save itself has to find out. It
    // refuses, marks the profile as changed elsewhere and leaves both sides as they were: the old
    // bytes in the keyring, the edits in the window.
    void editsAreNotSavedOverNotText()
    {
        QFETCH(QString, choice);
        makeStore();
        addProject();
        ProfileEditor* editor = openEditor(u"staging"_s);
        typeAtEnd(u"C=4"_s);
        QVERIFY(isUnsavedShown());
        QVERIFY(storeBytes(u"staging"_s, latin1Text));

        QCOMPARE(saveResult(*editor), std::optional(false));
        QVERIFY(editor->isChangedElsewhere());
        if (!choice.isEmpty()) {
            child<QAbstractButton>(choice)->click();
            // Keep Mine starts another attempt, so its end is waited for. The mark has to be still
            // there afterwards, as this attempt may not go through either.
            QTRY_VERIFY(!editor->isSaving());
            QVERIFY(editor->isChangedElsewhere());
        }

        QCOMPARE(storedBytes(u"staging"_s), std::optional(latin1Text));
        QCOMPARE(textView()->text(), u"A=2\nB=3\nC=4"_s);
        QVERIFY(editor->hasUnsavedText());
    }

    void deletionCancelled()
    {
        makeStore();
        addProject();
        openEditor(u"staging"_s);
        menuAction(u"moreButton"_s, u"deleteProfileAction"_s)->trigger();
        answerAlert(u"deleteProfileAlert"_s, u"cancelButton"_s);
        // Only once the alert has closed has the answer been handled. Before that the profile
        // would be there in any case, and the check below would prove nothing.
        QTRY_VERIFY(!openWindow<QMessageBox>(u"deleteProfileAlert"_s));
        QVERIFY(project().profiles.contains(u"staging"_s));
    }

    void protectionOffAsksFirst_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("stillProtected");
        QTest::addRow("verified") << rightPassword << false;
        QTest::addRow("refused") << u"wrong"_s << true;
    }

    void protectionOffAsksFirst()
    {
        QFETCH(QString, password);
        QFETCH(bool, stillProtected);
        makeStore();
        addProject();
        openEditor(u"production"_s);
        child<QAbstractButton>(u"unlockProfileButton"_s)->click();
        QTRY_COMPARE(body()->objectName(), u"editingArea"_s);
        // Forgets the prompt of the unlocking, so that the one counted below belongs to the
        // switch.
        m_prompts = {};
        m_password = password;

        QAction* toggle = menuAction(u"moreButton"_s, u"requireProtectionAction"_s);
        QVERIFY(toggle->isChecked());
        // Triggering a checkable action flips its mark at once, before the password is asked for.
        // After a refusal the editor has to set the mark back, which the checks at the end look
        // for.
        toggle->trigger();
        QTRY_COMPARE(m_prompts.reasons.size(), 1);
        QCOMPARE(m_prompts.reasons.first(), u"stop protecting \u201Cproduction\u201D of app"_s);
        QTRY_COMPARE(project().isProtected(u"production"_s), stillProtected);
        // For the refused row the state is right from the beginning, so it is looked at once more
        // after a pause.
        QTest::qWait(100);
        QCOMPARE(project().isProtected(u"production"_s), stillProtected);
        QCOMPARE(toggle->isChecked(), stillProtected);
        QCOMPARE(child(u"protectedTag"_s)->isVisible(), stillProtected);
    }

    // A locked profile's editor names the desktop's services in this platform's words, as a
    // screen reader reads them; no other platform's word is left.
    void lockedEditorSpeaksThisPlatformsWords()
    {
        makeStore();
        addProject();
        openEditor(u"production"_s);
        QCOMPARE(body()->objectName(), u"lockPanel"_s);
        QStringList spoken;
        // Collects only what is shown, so the words found are those of the locked state. The
        // foreign words are searched for in the joined text, which also finds them inside longer
        // sentences.
        collectSpokenTexts(QAccessible::queryAccessibleInterface(m_editor.get()), spoken);
        const QString all = spoken.join(u'\n');
        for (const QString& word :
             {u"Protected"_s, u"Your password is needed to show, switch to or delete it."_s,
              u"Unlock with Password"_s}) {
            QVERIFY2(spoken.contains(word), qPrintable(word + u" not in:\n"_s + all));
        }
        for (const QString& foreign : {u"Touch ID"_s, u"Keychain"_s, u"Finder"_s}) {
            QVERIFY2(!all.contains(foreign), qPrintable(foreign));
        }
        // The toolbar comes back once the profile is unlocked; its words are set already.
        QVERIFY(child(u"moreButton"_s)->toolTip().contains(u"Password, delete"_s));
        QCOMPARE(menuAction(u"moreButton"_s, u"requireProtectionAction"_s)->text(),
                 u"Require Password"_s);
    }

    // Protection turned on over unsaved edits locks the editor at once; unlocking brings the
    // edits back rather than dropping them.
    void protectionOnLocksAndKeepsEdits()
    {
        makeStore();
        addProject();
        openEditor(u"staging"_s);
        typeAtEnd(u"MINE=1"_s);
        QAction* toggle = menuAction(u"moreButton"_s, u"requireProtectionAction"_s);
        QVERIFY(!toggle->isChecked());
        toggle->trigger();
        // Adding protection asks for nothing, while taking it away does. The lock applies at once,
        // also to the person who has just turned it on.
        QVERIFY(m_prompts.reasons.isEmpty());
        QVERIFY(project().isProtected(u"staging"_s));
        QCOMPARE(body()->objectName(), u"lockPanel"_s);

        child<QAbstractButton>(u"unlockProfileButton"_s)->click();
        QTRY_COMPARE(body()->objectName(), u"editingArea"_s);
        QCOMPARE(textView()->text(), u"A=2\nB=3\nMINE=1"_s);
        QVERIFY(isUnsavedShown());
    }

    void draftOfGoneProtectedProfileAsksFirst_data()
    {
        // Both rows expect the prompt itself; only the page shown after it differs.
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("shown");
        QTest::addRow("right password") << rightPassword << true;
        QTest::addRow("wrong password") << u"battery-staple"_s << false;
    }

    // The profile of a kept draft was protected and went meanwhile: its protection went with
    // it, but the draft's text still shows only once the user's presence is confirmed.
    void draftOfGoneProtectedProfileAsksFirst()
    {
        QFETCH(QString, password);
        QFETCH(bool, shown);
        makeStore(password);
        addProject();
        ProfileDrafts drafts(std::make_unique<LibsecretSecretStore>());
        // "secrets" is not among the project's profiles, so the project cannot say that it was
        // protected. The last field of the draft carries that, and the editor has to go by it.
        const ProfileDraft draft{project().id, u"secrets"_s, u"TOKEN=kept\n"_s,
                                 ProfileDrafts::fingerprint(std::nullopt), true};
        // Built by hand and not by openEditor(), because the draft has to be offered before the
        // window is shown: the lock panel must be the first page anyone sees.
        m_editor = std::make_unique<ProfileEditor>(*m_store, project(), u"secrets"_s);
        m_editor->offerDraftOfGoneProfile(drafts, draft, false);
        m_editor->resize(700, 500);
        m_editor->show();
        QCOMPARE(body()->objectName(), u"lockPanel"_s);
        QVERIFY(m_editor->isDeletedElsewhere());

        child<QAbstractButton>(u"unlockProfileButton"_s)->click();
        QTRY_COMPARE(m_prompts.finished, 1);
        QCOMPARE(m_prompts.reasons,
                 QStringList{u"show the kept text of \u201Csecrets\u201D of app"_s});
        QCOMPARE(body()->objectName(), shown ? u"editingArea"_s : u"lockPanel"_s);
        // The same in both rows: the view holds the draft even while locked, and it is the page on
        // top that decides whether it is seen. A stored protected profile differs, as its text is
        // not loaded until the check has passed.
        QCOMPARE(textView()->text(), u"TOKEN=kept\n"_s);
        // The flag stays on the draft after it was unlocked, so that keeping it again does not
        // lose the protection.
        QCOMPARE(m_editor->draft()->isProtected, true);
    }

    // The sheet compares the text in the editor, unsaved edits included, with the other
    // profile's stored text, and shows no value.
    void compareWithAnotherProfile()
    {
        makeStore();
        addProject();
        openEditor(u"default"_s);
        typeAtEnd(u"SECRET=hunter2"_s);
        QMenu* menu = child<QToolButton>(u"compareButton"_s)->menu();
        QStringList items;
        QAction* staging = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            items.append(action->text());
            if (action->text() == DisplayName::oneLine(u"staging"_s)) {
                staging = action;
            }
        }
        QStringList others;
        for (const QString& profile : project().profiles) {
            if (profile != u"default") {
                others.append(DisplayName::oneLine(profile));
            }
        }
        // The menu offers the project's profiles in their own order, without the one being edited.
        QCOMPARE(items, others);
        staging->trigger();
        CompareView* sheet = nullptr;
        QTRY_VERIFY((sheet = openWindow<CompareView>(u"compareView"_s)));
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        // A has another value, B exists only in staging and SECRET only in the unsaved text, which
        // makes three. Without the typed line it would be two.
        QCOMPARE(sheet->findChild<QLabel*>(u"compareSummary"_s)->text(), u"3 different"_s);
        // Looks through every label of the sheet for the typed value and for an equals sign, which
        // would be there if a whole line had been copied in.
        for (const QLabel* label : sheet->findChildren<QLabel*>()) {
            QVERIFY2(!label->text().contains(u"hunter2"_s), qPrintable(label->text()));
            QVERIFY2(!label->text().contains(u'='), qPrintable(label->text()));
        }
        saveScreenshot(sheet, u"compare-from-editor"_s);
        sheet->findChild<QAbstractButton*>(u"doneButton"_s)->click();
        QTRY_VERIFY(!openWindow<CompareView>(u"compareView"_s));
    }

    // Keys of bytes that are not UTF-8 are not known: no sheet says they differ.
    void compareWithNotTextSaysWhatItIs()
    {
        makeStore();
        addProject();
        QVERIFY(storeBytes(u"staging"_s, latin1Text));
        openEditor(u"default"_s);
        QAction* staging = nullptr;
        for (QAction* action : child<QToolButton>(u"compareButton"_s)->menu()->actions()) {
            if (action->text() == DisplayName::oneLine(u"staging"_s)) {
                staging = action;
            }
        }
        QVERIFY(staging);
        staging->trigger();
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = openWindow<QMessageBox>(u"notTextAlert"_s)));
        QCOMPARE(alert->text(), u"\u201Cstaging\u201D is not text Quorvel can show"_s);
        // A sheet beside the alert would claim to know the keys of a text that could not be read.
        QVERIFY(!openWindow<CompareView>(u"compareView"_s));
        alert->findChild<QAbstractButton*>(u"okButton"_s)->click();
        QTRY_VERIFY(!openWindow<QMessageBox>(u"notTextAlert"_s));
        QCOMPARE(storedBytes(u"staging"_s), std::optional(latin1Text));
    }

    void compareAsksForAProtectedProfile_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("cancels");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<bool>("shown");
        // Each row of the protected profile expects this one prompt, whether it is passed, failed
        // or cancelled. The unprotected row expects none, and its wrong password shows that nobody
        // asked for it.
        const QStringList asked{u"compare \u201Cproduction\u201D of app"_s};
        QTest::addRow("protected, right password")
            << u"production"_s << rightPassword << false << asked << true;
        QTest::addRow("protected, wrong password")
            << u"production"_s << u"A=9"_s << false << asked << false;
        QTest::addRow("protected, cancelled")
            << u"production"_s << rightPassword << true << asked << false;
        QTest::addRow("unprotected")
            << u"staging"_s << u"wrong"_s << false << QStringList() << true;
    }

    // A sheet that says "Identical" or names the key that differs tells whether a guessed value
    // is right: for a protected profile it is shown only to someone who passes the check, once
    // per editor.
    void compareAsksForAProtectedProfile()
    {
        QFETCH(QString, other);
        QFETCH(QString, password);
        QFETCH(bool, cancels);
        QFETCH(QStringList, reasons);
        QFETCH(bool, shown);
        makeStore(password);
        m_cancels = cancels;
        addProject();
        openEditor(u"default"_s);
        // Picks the other profile in the menu by its shown name. It is a lambda because the same
        // choice is made again at the end, where no prompt may appear.
        const auto compare = [&] {
            QMenu* menu = child<QToolButton>(u"compareButton"_s)->menu();
            for (QAction* action : menu->actions()) {
                if (action->text() == DisplayName::oneLine(other)) {
                    action->trigger();
                }
            }
        };
        // The guess: the editor's text is the other profile's text, but for one value.
        textView()->setFocus();
        // Typing over the selection replaces the whole text, so "A=9" is all that is compared,
        // with "A=9\n" of production or "A=2\nB=3\n" of staging.
        textView()->selectAll();
        QTest::keyClicks(textView(), u"A=9"_s);
        QCOMPARE(textView()->text(), u"A=9"_s);
        compare();
        // Waits for the check to be over, not just begun. For the unprotected profile zero is
        // expected, and this passes at once.
        QTRY_COMPARE(m_prompts.finished, reasons.size());
        QCOMPARE(m_prompts.reasons, reasons);
        if (!shown) {
            QTest::qWait(200);
            // Searches the editor's children and not the open windows, so a sheet that was made
            // but not yet shown would count too.
            QVERIFY(m_editor->findChildren<CompareView*>().isEmpty());
            return;
        }
        CompareView* sheet = nullptr;
        QTRY_VERIFY((sheet = openWindow<CompareView>(u"compareView"_s)));
        // Production holds the same A=9, and the line break at its end makes no difference.
        // Against staging, A has another value and B is missing from the editor's text, which
        // makes two.
        QCOMPARE(sheet->findChild<QLabel*>(u"compareSummary"_s)->text(),
                 other == u"production" ? u"Identical"_s : u"2 different"_s);
        sheet->findChild<QAbstractButton*>(u"doneButton"_s)->click();
        QTRY_VERIFY(!openWindow<CompareView>(u"compareView"_s));

        // Once passed, the profile may be compared with again in this editor without a prompt.
        compare();
        QTRY_VERIFY((sheet = openWindow<CompareView>(u"compareView"_s)));
        // The list is the same as before, still with one reason at most, so the second comparison
        // came without a prompt.
        QCOMPARE(m_prompts.reasons, reasons);
        sheet->findChild<QAbstractButton*>(u"doneButton"_s)->click();
        QTRY_VERIFY(!openWindow<CompareView>(u"compareView"_s));
    }

    void compareMenuNeedsAnotherProfile()
    {
        makeStore();
        // A folder with nothing but .env gives a project whose one profile is "default", so there
        // is nothing to compare it with. The button beside it is still visible, so it is not the
        // whole toolbar that is hidden.
        const QString folder = dir(u"solo"_s);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        m_store->addProject(folder);
        openEditor(u"default"_s);
        QVERIFY(!child(u"compareButton"_s)->isVisible());
        QVERIFY(child(u"addVariableButton"_s)->isVisible());
    }

    // B exists already, so its line is replaced in place and not added a second time. The spaces
    // around the key are dropped, and the value gets quotes because it has a space inside. Only
    // the editor's text changes; the keyring keeps B=3.
    void addVariableReplacesTheText()
    {
        makeStore();
        addProject();
        openEditor(u"staging"_s);
        child<QAbstractButton>(u"addVariableButton"_s)->click();
        QDialog* sheet = nullptr;
        QTRY_VERIFY((sheet = openWindow<QDialog>(u"addVariableSheet"_s)));
        QTest::keyClicks(sheet->findChild<QWidget*>(u"keyField"_s), u" B "_s);
        QTest::keyClicks(sheet->findChild<QWidget*>(u"valueField"_s), u"two words"_s);
        sheet->findChild<QAbstractButton*>(u"addButton"_s)->click();
        QTRY_VERIFY(!openWindow<QDialog>(u"addVariableSheet"_s));
        QCOMPARE(textView()->text(), u"A=2\nB='two words'\n"_s);
        QVERIFY(isUnsavedShown());
        QCOMPARE(stored(u"staging"_s), u"A=2\nB=3\n"_s);
    }

    // Three lines other programs read otherwise, each for another reason, around one they all
    // read alike: marks beside the three, whose notes name the key, the readers and the reason
    // and never the value, and the count in the status line.
    void linesReadDifferentlyElsewhere()
    {
        makeStore();
        addProject("GREETING=hello # not a comment here\n"
                   "PLAIN=same-everywhere\n"
                   "PATTERN=\"one\\ntwo\"\n"
                   "BIN=$HOME/bin\n");
        openEditor(u"default"_s);
        auto* button = child<QAbstractButton>(u"disagreementButton"_s);
        // The marks and the count may come a moment after the text is loaded, so the button is
        // waited for here and in the cases below.
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->text(), u"3 lines read differently elsewhere"_s);

        // The order of the readers is part of the expected words, both in the notes and in the
        // list.
        const QString everyone = u"python-dotenv, node-dotenv, node --env-file, direnv, sh"_s;
        const QStringList expected{
            u"GREETING is read otherwise by "_s + everyone + u": inline comment"_s,
            QString(),
            u"PATTERN is read otherwise by python-dotenv, node-dotenv, node --env-file, direnv: "
            "escape"_s,
            u"BIN is read otherwise by direnv, sh: expansion"_s,
            QString(), // the empty line after the last break
        };
        QCOMPARE(lineNotes(), expected);
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        saveScreenshot(m_editor.get(), u"profile-read-differently"_s);

        // Listed on a click, one row per line; choosing a row takes the cursor to its line.
        button->click();
        DisagreementsView* popover = nullptr;
        QTRY_VERIFY((popover = openWindow<DisagreementsView>(u"disagreementsView"_s)));
        saveScreenshot(popover, u"profile-read-differently-list"_s);
        auto* list = popover->findChild<QTreeWidget*>(u"disagreementList"_s);
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            QStringList cells;
            for (int column = 0; column < list->columnCount(); ++column) {
                cells.append(item->text(column));
            }
            rows.append(cells.join(u" | "_s));
        }
        QCOMPARE(rows, (QStringList{u"1 | GREETING | "_s + everyone + u" | inline comment"_s,
                                    u"3 | PATTERN | python-dotenv, node-dotenv, node --env-file, "
                                    "direnv | escape"_s,
                                    u"4 | BIN | direnv, sh | expansion"_s}));
        const QRect pattern = list->visualItemRect(list->topLevelItem(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, pattern.center());
        QTRY_VERIFY(!openWindow<DisagreementsView>(u"disagreementsView"_s));
        // Blocks are numbered from 0, so 2 is the third line, PATTERN. Going there is no edit, so
        // nothing may be marked as unsaved.
        QCOMPARE(textView()->textCursor().blockNumber(), 2);
        QVERIFY(!isUnsavedShown());
    }

    // Tokens pasted on lines of their own, which node reads as one key with the assignment after
    // them: the marks and the list say which lines are not an assignment, and nothing of the
    // tokens.
    void pastedTokensNotShownBesideTheirLines()
    {
        // Put together as the test runs, so that nothing that scans sources for leaked tokens
        // takes these for real ones.
        const QByteArray liveKey = QByteArray("sk_") + "live_4eC39HqLyjWDarjtT1zdp7dc";
        const QByteArray accessToken = QByteArray("ghp_") + "16S6g21E760w4469S5867n343529Es690D2r";
        makeStore();
        addProject("A=1\n" + liveKey + "\n" + accessToken + " # comment\nexport B=2\n");
        openEditor(u"default"_s);
        auto* button = child<QAbstractButton>(u"disagreementButton"_s);
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->text(), u"2 lines read differently elsewhere"_s);

        const QString nodeTakesLines = u"node --env-file: multi-line value, key not taken"_s;
        const QStringList notes = lineNotes();
        QCOMPARE(notes, (QStringList{QString(),
                                     u"The whole file is not read by direnv, which stops here: "
                                     "key not taken\n"
                                     "Not an assignment for node --env-file (lines 2\u20134): "
                                     "multi-line value, key not taken"_s,
                                     QString(), u"B is read otherwise by "_s + nodeTakesLines,
                                     QString()}));

        button->click();
        DisagreementsView* popover = nullptr;
        QTRY_VERIFY((popover = openWindow<DisagreementsView>(u"disagreementsView"_s)));
        // Starts with the notes and adds the text and tooltip of each cell, so that one search
        // covers all the places where a piece of a token could turn up.
        QStringList shown = notes;
        const auto* list = popover->findChild<QTreeWidget*>(u"disagreementList"_s);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            for (int column = 0; column < list->columnCount(); ++column) {
                shown << list->topLevelItem(i)->text(column)
                      << list->topLevelItem(i)->toolTip(column);
            }
        }
        // Shows that the list was really filled and read, as the search below would also pass on
        // an empty one.
        QVERIFY(shown.contains(u"not an assignment"_s));
        for (const QByteArray& token : {liveKey, accessToken}) {
            // Slides a window of eight characters over the token, so a shortened or cut-off copy
            // is found as well as a whole one. A token of 32 characters gives 25 such pieces, from
            // = 0 to 24; one shorter than eight would give none.
            for (qsizetype from = 0; from + 8 <= token.size(); ++from) {
                const QString part = QString::fromLatin1(token.mid(from, 8));
                QVERIFY2(std::none_of(shown.cbegin(), shown.cend(),
                                      [&part](const QString& text) { return text.contains(part); }),
                         qPrintable(part));
            }
        }
    }

    // A keyboard user reaches the count and opens the list with Space or Return, and chooses a
    // line with Return.
    void linesReadDifferentlyByKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("Space") << int(Qt::Key_Space);
        QTest::addRow("Return") << int(Qt::Key_Return);
        QTest::addRow("Enter") << int(Qt::Key_Enter);
    }

    void linesReadDifferentlyByKeyboard()
    {
        QFETCH(int, key);
        makeStore();
        addProject("A=1\nGREETING=hello # not a comment here\n");
        openEditor(u"default"_s);
        m_editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
        auto* button = child<QAbstractButton>(u"disagreementButton"_s);
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->text(), u"1 line reads differently elsewhere"_s);
        // The button has to be reachable with Tab, not only by a click; setFocus() below would
        // work without that and prove nothing about it.
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        button->setFocus();
        QTest::keyClick(button, Qt::Key(key));
        DisagreementsView* popover = nullptr;
        QTRY_VERIFY((popover = openWindow<DisagreementsView>(u"disagreementsView"_s)));
        // Return is pressed without moving in the list first, so a row must be current as soon as
        // the popover opens.
        QTest::keyClick(popover->findChild<QTreeWidget*>(u"disagreementList"_s), Qt::Key_Return);
        QTRY_VERIFY(!openWindow<DisagreementsView>(u"disagreementsView"_s));
        QCOMPARE(textView()->textCursor().blockNumber(), 1);
    }

    // The count follows the text as it is typed, and goes when every line reads alike.
    void linesReadDifferentlyFollowTyping()
    {
        makeStore();
        addProject("A=1\n");
        openEditor(u"default"_s);
        auto* button = child<QAbstractButton>(u"disagreementButton"_s);
        QVERIFY(!button->isVisible());
        typeAtEnd(u"B=x # y"_s);
        QTest::keyClick(textView(), Qt::Key_Return);
        QTest::keyClicks(textView(), u"C=$HOME"_s);
        QTRY_VERIFY(button->isVisible());
        // The button may already be showing with the count of the first line, so the words are
        // waited for separately: the inline comment in B and the expansion in C make two.
        QTRY_COMPARE(button->text(), u"2 lines read differently elsewhere"_s);
        // Selects everything, so the next keys replace both lines with one that all readers take
        // alike. With no line break at the end the text is a single block, hence the single empty
        // note below.
        QTest::keyClick(textView(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(textView(), u"A=2"_s);
        QTRY_VERIFY(!button->isVisible());
        QCOMPARE(lineNotes(), QStringList{QString()});
    }

    void screenshotOfAColourfulProfile()
    {
        makeStore();
        addProject("# Local development\nexport DATABASE_URL=postgres://localhost/app\n"
                   "API_KEY=sk-test-123\nGREETING=hello world\nDEBUG=true\n");
        openEditor(u"default"_s);
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        // A shell runs "world" as a command: the picture shows the line's mark too.
        QTRY_VERIFY(child(u"disagreementButton"_s)->isVisible());
        saveScreenshot(m_editor.get(), u"profile-editor"_s);
        // The same line, GREETING, is behind both messages: its value has a space and no quotes,
        // which calls for a fix and is also what a shell reads otherwise.
        QCOMPARE(child<QAbstractButton>(u"quoteButton"_s)->text(), u"1 value needs quotes"_s);
        QCOMPARE(child<QAbstractButton>(u"disagreementButton"_s)->text(),
                 u"1 line reads differently elsewhere"_s);
    }
};

// Makes the QApplication the widgets need and runs the private slots in the order of their
// declaration, with init() and cleanup() around each row.
QTEST_MAIN(ProfileEditorTest)
#include "tst_profileeditor.moc"
