// The profile editor while the keyring is locked or its daemon restarts, against a real keyring
// daemon on a private bus of this test's own: it shows the keyring's state, never an empty text
// that a save could write over the stored one, and loads the text once the keyring is open again;
// typed text whose save the keyring refuses stays in its window.
#include "EnvTextView.h"
#include "KeyringControl.h"
#include "LibsecretSecretStore.h"
#include "ProfileEditor.h"
#include "ProfileStorage.h"
#include "ProfilesView.h"
#include "SidebarRow.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class EditorKeyringTest : public QObject
{
    Q_OBJECT

private:
    KeyringControl m_desk;

    static void choose(ProfilesView& view, const QString& profile)
    {
        for (SidebarRow* row : view.findChildren<SidebarRow*>(u"sidebarRow"_s)) {
            if (row->accessibleName().section(u", "_s, 0, 0) == profile) {
                QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
            }
        }
    }

    // The profile of the row a screen reader hears as selected; empty when none.
    static QString selectedProfile(const ProfilesView& view)
    {
        for (SidebarRow* row : view.findChildren<SidebarRow*>(u"sidebarRow"_s)) {
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(row);
            if (item && item->state().selected) {
                return row->accessibleName().section(u", "_s, 0, 0);
            }
        }
        return {};
    }

    // Leaves the editor as the row says, and answers Save to the question that follows.
    static void leaveAndSave(ProfilesView& view, const QString& how)
    {
        if (how == u"select") {
            choose(view, u"default"_s);
        } else if (how == u"close") {
            QVERIFY(!view.close());
        } else {
            view.requestQuit();
        }
        QPointer<QMessageBox> question;
        QTRY_VERIFY((question = view.findChild<QMessageBox*>(u"unsavedChangesAlert"_s)));
        QTRY_VERIFY(question->isVisible());
        question->findChild<QAbstractButton*>(u"saveButton"_s)->click();
        QTRY_VERIFY(!question);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QVERIFY(m_desk.standInForPrompter());
    }

    void lockedKeyringShowsItsStateAndNoText()
    {
        QTemporaryDir root;
        const QString folder = root.path() + u"/app"_s;
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.staging"_s, "A=2\n");
        Store store({}, testStoreServices(root.path() + u"/config"_s));
        store.addProject(folder);

        QVERIFY(m_desk.lock());
        ProfileEditor editor(store, store.projects().first(), u"staging"_s);
        editor.resize(760, 480);
        editor.show();
        auto* body = editor.findChild<QStackedWidget*>();
        QCOMPARE(body->currentWidget()->objectName(), u"keyringPanel"_s);
        QVERIFY(!editor.findChild<QWidget*>(u"editorToolbar"_s)->isVisible());
        QCOMPARE(editor.findChild<QLabel*>(u"keyringText"_s)->text(),
                 u"The keyring is locked: profiles can't be read or stored."_s);
        auto* unlock = editor.findChild<QAbstractButton*>(u"unlockKeyringButton"_s);
        QVERIFY(unlock->isVisible());

        // The desktop's prompt comes up; the stand-in dismisses it and nothing changes.
        unlock->click();
        QTRY_COMPARE(m_desk.promptsShown(), 1);
        QTest::qWait(300);
        QCOMPARE(body->currentWidget()->objectName(), u"keyringPanel"_s);

        QVERIFY(m_desk.unlock());
        QSignalSpy refreshed(&store, &Store::warningsChanged);
        store.refreshWarnings();
        QVERIFY(refreshed.wait(10000));
        QCOMPARE(body->currentWidget()->objectName(), u"editingArea"_s);
        QCOMPARE(editor.findChild<EnvTextView*>()->text(), u"A=2\n"_s);
    }

    void refusedSaveKeepsTheText_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::addRow("another profile chosen") << u"select"_s;
        QTest::addRow("window closed") << u"close"_s;
        QTest::addRow("application quit") << u"quit"_s;
    }

    // Save answered while the keyring is locked: the keyring refuses, and the selection, the
    // window and the application stay with the text. Unlocked, the same answer saves and goes.
    void refusedSaveKeepsTheText()
    {
        QFETCH(QString, leaving);
        QTemporaryDir root;
        const QString folder = root.path() + u"/app"_s;
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.staging"_s, "A=2\n");
        Store store({}, testStoreServices(root.path() + u"/config"_s));
        store.addProject(folder);
        const Project project = store.projects().first();
        LibsecretSecretStore secrets;
        const auto stored = [&] {
            return ProfileStorage::readProfile(secrets, project, u"staging"_s).text;
        };
        ProfilesView view(store);
        view.resize(760, 480);
        view.show();
        choose(view, u"staging"_s);
        auto* text = view.findChild<EnvTextView*>(u"envTextView"_s);
        QVERIFY(text && text->isVisible());
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, u"MINE=1"_s);
        QSignalSpy quits(&view, &ProfilesView::readyToQuit);

        QVERIFY(m_desk.lock());
        leaveAndSave(view, leaving);
        QCOMPARE(selectedProfile(view), u"staging"_s);
        QVERIFY(view.isVisible());
        QCOMPARE(quits.size(), 0);
        QCOMPARE(text->text(), u"A=2\nMINE=1"_s);
        QVERIFY(view.findChild<QWidget*>(u"unsavedLabel"_s)->isVisible());

        QVERIFY(m_desk.unlock());
        QCOMPARE(stored(), std::optional(u"A=2\n"_s));
        leaveAndSave(view, leaving);
        QCOMPARE(stored(), std::optional(u"A=2\nMINE=1"_s));
        QCOMPARE(selectedProfile(view), leaving == u"select" ? u"default"_s : u"staging"_s);
        QCOMPARE(view.isVisible(), leaving != u"close");
        QCOMPARE(quits.size(), leaving == u"quit" ? 1 : 0);
    }

    // One editor was open before the daemon was killed, one opened while it was gone. Once it
    // is back both show the stored texts without anyone asking, and a save stores what the
    // first one holds, typed edits included.
    void restartedDaemonShowsTheStoredTexts()
    {
        QTemporaryDir root;
        const QString folder = root.path() + u"/app"_s;
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.staging"_s, "A=2\n");
        Store store({}, testStoreServices(root.path() + u"/config"_s));
        store.addProject(folder);
        const Project project = store.projects().first();
        ProfileEditor before(store, project, u"staging"_s);
        before.resize(760, 480);
        before.show();
        auto* beforeText = before.findChild<EnvTextView*>();
        QCOMPARE(beforeText->text(), u"A=2\n"_s);

        QVERIFY(m_desk.killDaemon());
        QTRY_COMPARE(store.keyringState(), KeyringState::unreachable);
        ProfileEditor during(store, project, u"default"_s);
        during.resize(760, 480);
        during.show();
        auto* duringBody = during.findChild<QStackedWidget*>();
        QCOMPARE(duringBody->currentWidget()->objectName(), u"keyringPanel"_s);
        QCOMPARE(during.findChild<QLabel*>(u"keyringText"_s)->text(),
                 u"The keyring can't be reached: profiles can't be read or stored."_s);
        QCOMPARE(beforeText->text(), u"A=2\n"_s);

        QVERIFY(m_desk.startDaemon());
        QTRY_COMPARE(duringBody->currentWidget()->objectName(), u"editingArea"_s);
        QCOMPARE(during.findChild<EnvTextView*>()->text(), u"A=1\n"_s);
        QVERIFY(!during.findChild<QWidget*>(u"unsavedLabel"_s)->isVisible());
        QVERIFY(!store.warnings().value(project.id).edited);

        beforeText->setFocus();
        beforeText->moveCursor(QTextCursor::End);
        QTest::keyClicks(beforeText, u"B=3"_s);
        before.findChild<QAbstractButton*>(u"saveButton"_s)->click();
        LibsecretSecretStore outside;
        QCOMPARE(ProfileStorage::readProfile(outside, project, u"staging"_s).text,
                 std::optional(u"A=2\nB=3"_s));
        QCOMPARE(ProfileStorage::readProfile(outside, project, u"default"_s).text,
                 std::optional(u"A=1\n"_s));
        QCOMPARE(readFile(folder + u"/.env"_s), "A=1\n");
        QVERIFY(!before.findChild<QWidget*>(u"unsavedLabel"_s)->isVisible());
    }
};

QTEST_MAIN(EditorKeyringTest)
#include "tst_editorkeyring.moc"
