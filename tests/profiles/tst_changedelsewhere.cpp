// The profiles window while a terminal changes the profile it shows: the real quorvel binary in
// another process on the same private keyring and project list, the window taking the change in
// through its list watcher. Nothing typed or stored may be lost, nothing written under the
// wrong name, and no keyring item left that no project lists.
#include "EnvTextView.h"
#include "LibsecretSecretStore.h"
#include "OpenWindow.h"
#include "PamPasswordCheck.h"
#include "PamWrapperEnvironment.h"
#include "PasswordCheckRunner.h"
#include "PasswordConversation.h"
#include "ProfileEditor.h"
#include "ProfileStorage.h"
#include "ProfilesView.h"
#include "ProjectList.h"
#include "QuorvelProcess.h"
#include "SectionHeader.h"
#include "SidebarRow.h"
#include "StatusLabel.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TestStoreServices.h"
#include "UuidText.h"
#include "XdgPreferenceStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Used both as the content of .env and as the text of the default profile. checkStoredWorld()
// compares .env with it at the end, so a test that calls it must leave that file alone.
const QString defaultText = u"A=1\n"_s;
// The text of staging before anyone touches it. The line break at its end is what lets typed text
// begin on a line of its own.
const QString stagingText = u"S=1\n"_s;
// stagingText with "MINE=1" typed at its very end, hence no line break after it.
const QString typedText = u"S=1\nMINE=1"_s;
// What the terminal's editor leaves in staging.
const QString theirText = u"S=1\nTHEIRS=1\n"_s;
// Stands in for a name or a text when no editor is visible, so that one comparison covers that
// case too. The angle brackets keep it apart from the names used here.
const QString noEditor = u"<no editor>"_s;
// Returned by editorText() when an editor is visible but its text is not.
const QString lockedEditor = u"<locked>"_s;

// "name=text" for every listed profile, in list order: what the keyring holds for the list.
using StoredTexts = QStringList;

// Typed at the terminal's prompt as well as given to the window's own prompt.
const QString rightPassword = u"correct-horse"_s;

// A person at the presence prompt who takes their time: the question stays open until the test
// gives the answer.
class HeldConversation : public PasswordConversation
{
public:
    bool start(const QString&) override { return true; }
    // The form that must answer at once has nobody to answer it. The test works through
    // askLater(), which leaves the event loop free.
    std::optional<QString> ask(const QString&, bool) override { return std::nullopt; }
    // Keeps the callback instead of calling it, so the test can change things elsewhere while the
    // question is open.
    void askLater(const QString&, bool, Answer answer) override { m_pending = std::move(answer); }
    void tell(const QString&, bool) override {}

    bool isAsking() const { return bool(m_pending); }
    // The callback is taken out before it is called. If it asks the next question at once, that
    // new callback is kept and not wiped out afterwards. Wait for isAsking() first, since there
    // has to be a callback to call.
    void answer(const std::optional<QString>& typed) { std::exchange(m_pending, {})(typed); }

private:
    // Empty while no question is open; isAsking() relies on that.
    Answer m_pending;
};

} // namespace

// The slots share one pattern. init() prepares a project with two profiles and shows staging, the
// test acts in the window, a quorvel process changes the same data, and the test then compares the
// window with what is stored. Helpers that use QVERIFY return only from themselves, so tests check
// QTest::currentTestFailed() where going on would mislead.
class ChangedElsewhereTest : public QObject
{
    Q_OBJECT

private:
    // Holds the config folder, the project folder and the editor script of one test. It is removed
    // last, after the window that works in it.
    std::unique_ptr<QTemporaryDir> m_root;
    // Declared before the view, which is built on a reference to it, so that the view is destroyed
    // first.
    std::unique_ptr<Store> m_store;
    std::unique_ptr<ProfilesView> m_view;
    // The test's own way to the keyring, used for checking and tidying up without going through
    // the window's store.
    LibsecretSecretStore m_secrets;
    // Identifies the project by something that renaming a profile does not change. The keyring
    // items are found by it too.
    QUuid m_app;
    // The store's, while the window has a presence prompt.
    HeldConversation* m_person = nullptr;

    QString dir(const QString& relative) const { return m_root->path() + u'/' + relative; }
    QString config() const { return dir(u"config"_s); }
    QString folder() const { return dir(u"app"_s); }

    // Builds the services, then the store, then the view on top of it. With a password check the
    // prompts go to a HeldConversation; without one the test services stay as they come.
    void makeWindow(bool withPasswordCheck)
    {
        XdgPreferenceStore preferences(config());
        StoreServices services = testStoreServices(config());
        if (withPasswordCheck) {
            auto person = std::make_unique<HeldConversation>();
            // The plain pointer is taken before ownership moves into the check. It is valid as
            // long as the store lives, which is why cleanup() clears it after resetting the store.
            m_person = person.get();
            services.passwordCheck = std::make_unique<PasswordCheckRunner>(
                std::make_unique<PamPasswordCheck>(), std::move(person));
        }
        // Watches the stored value that holds the project list. This is how the window learns of a
        // change made by another process.
        services.listWatcher =
            preferences.valueWatcher(QString::fromUtf16(ProjectList::applicationId),
                                     QString::fromUtf16(ProjectList::preferenceKey));
        m_store = std::make_unique<Store>(std::move(services), loadPersistedProjects(preferences));
        m_view = std::make_unique<ProfilesView>(*m_store);
        m_view->resize(980, 560);
        m_view->show();
    }

    // The terminal: quorvel run as a user runs it in the project's folder, without a terminal
    // of its own; EDITOR is a script that writes their text.
    void terminal(const QStringList& arguments)
    {
        // The child gets an environment of its own, so the settings below do not leak into the
        // test process.
        QProcessEnvironment environment =
            withoutPamWrapper(QProcessEnvironment::systemEnvironment());
        environment.insert(u"XDG_CONFIG_HOME"_s, config());
        // By convention VISUAL is looked at before EDITOR; one set on the developer's machine
        // could start a real editor here.
        environment.remove(u"VISUAL"_s);
        environment.insert(u"EDITOR"_s, dir(u"editor.sh"_s));
        QProcess command;
        // Runs in the child before the program starts. A new session has no controlling terminal,
        // so the command cannot reach the one the tests were started from.
        command.setChildProcessModifier([] { ::setsid(); });
        command.setProcessEnvironment(environment);
        command.setWorkingDirectory(folder());
        command.start(TestPaths::quorvelBinary(), arguments);
        // Blocks without running the window's event loop, so the window has not yet reacted when
        // this returns. renameOvertakenByTerminal() depends on that.
        QVERIFY2(command.waitForFinished(20000), qPrintable(arguments.join(u' ')));
        QCOMPARE(command.exitStatus(), QProcess::NormalExit);
        QVERIFY2(command.exitCode() == 0, command.readAllStandardError().constData());
    }

    // The same on a terminal of its own, where the user types the password it asks for.
    void terminalWithPassword(const QStringList& arguments)
    {
        // The variable is changed in the test process itself, for the child to inherit, since
        // start() is given no environment.
        const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
        TerminalRun run;
        const bool started = run.start(arguments, folder());
        // Put back before the first QVERIFY, which could leave the function with the changed value
        // still in place.
        qputenv("XDG_CONFIG_HOME", configBefore);
        QVERIFY(started);
        // Waits for the prompt to appear, so the password is not typed before the program is ready
        // to read it.
        QVERIFY2(run.waitFor("Password:"), run.shown.constData());
        QVERIFY(run.type(rightPassword.toUtf8() + '\n'));
        const std::optional<int> status = run.finish();
        // Three conditions: a status was obtained, the process ended by itself and not by a
        // signal, and its exit code is 0.
        QVERIFY2(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0, run.err.constData());
    }

    // The terminal's change, and the window's store having taken it in.
    void changeElsewhere(const QString& change)
    {
        // Set up before the command runs, so that a signal sent early is counted as well.
        QSignalSpy listChanges(m_store.get(), &Store::projectsChanged);
        if (change == u"rename") {
            terminal({u"rename"_s, u"staging"_s, u"stg2"_s});
        } else if (change == u"delete" && storedProject()->isProtected(u"staging"_s)) {
            // Deleting a protected profile asks for a password, which needs a terminal of its own.
            // The stored list decides, as it does for the command. The project must still be
            // listed when this is called with "delete".
            terminalWithPassword({u"delete"_s, u"staging"_s, u"--yes"_s});
        } else if (change == u"delete") {
            terminal({u"delete"_s, u"staging"_s, u"--yes"_s});
        } else if (change == u"rename, then reuse the name") {
            terminal({u"rename"_s, u"staging"_s, u"stg2"_s});
            // After both renames "staging" names the former default, and the profile once called
            // staging is "stg2". Code that remembers a profile by its name alone would now act on
            // the wrong one.
            terminal({u"rename"_s, u"default"_s, u"staging"_s});
        } else if (change == u"protect") {
            terminal({u"protect"_s, u"staging"_s});
        } else if (change == u"remove project") {
            terminal({u"remove"_s, u"--yes"_s});
        } else if (change == u"edit") {
            // Stored without a change of the list: nothing tells the window.
            terminal({u"edit"_s, u"staging"_s});
            // Waiting for projectsChanged below would time out, as the list stays the same.
            return;
        } else {
            QFAIL(qPrintable(u"unknown change "_s + change));
        }
        // The wait runs the event loop, which is what lets the watcher's news reach the store.
        QTRY_VERIFY(!listChanges.isEmpty());
        if (change == u"rename, then reuse the name") {
            // The first signal may come after just one of the two renames, with default and stg2
            // listed. The test goes on once the final pair is there.
            QTRY_VERIFY(m_store->project(m_app) && m_store->project(m_app)->profiles ==
                                                       (QStringList{u"staging"_s, u"stg2"_s}));
        }
    }

    // The sidebar's widgets in the order of its layout. Entries without a widget, such as spacers,
    // are skipped.
    QList<QWidget*> lines() const
    {
        QList<QWidget*> found;
        QLayout* layout = m_view->findChild<QScrollArea*>(u"sidebar"_s)->widget()->layout();
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* line = layout->itemAt(i)->widget()) {
                found.append(line);
            }
        }
        return found;
    }

    // Finds a row by its accessible name with the state taken off: "default, active" matches
    // "default". The order of the suffixes matters: a name ending in ", active, protected" loses
    // both, while one ending in ", protected, active" would lose just the last.
    SidebarRow* row(const QString& profile) const
    {
        for (QWidget* line : lines()) {
            auto* each = qobject_cast<SidebarRow*>(line);
            if (!each) {
                continue;
            }
            QString name = each->accessibleName();
            for (const QString& suffix : {u", protected"_s, u", active"_s}) {
                if (name.endsWith(suffix)) {
                    name.chop(suffix.size());
                }
            }
            if (name == profile) {
                return each;
            }
        }
        return nullptr;
    }

    // The row shown as chosen, if any.
    QString highlightedRow() const
    {
        // Walks the store's profile names in list order and gives the first one whose row is
        // highlighted. The result is empty when there is none or when the project is gone.
        const std::optional<Project> project = m_store->project(m_app);
        for (const QString& name : project ? project->profiles : QStringList()) {
            if (const SidebarRow* each = row(name); each && each->isHighlighted()) {
                return name;
            }
        }
        return QString();
    }

    // Presses the row near its left end at half its height, as a real mouse event rather than a
    // direct call, so the view's own handling of a click runs.
    void click(const QString& profile)
    {
        SidebarRow* chosen = row(profile);
        QVERIFY(chosen);
        // A person clicks a row they can see.
        QTRY_VERIFY(chosen->isVisible());
        QTest::mouseClick(chosen, Qt::LeftButton, {}, QPoint(40, chosen->height() / 2));
    }

    // Looked up afresh on each call and null while the editor is hidden, so a test does not go on
    // reading an editor the person can no longer see.
    ProfileEditor* editor() const
    {
        ProfileEditor* found = m_view->findChild<ProfileEditor*>(u"profileEditor"_s);
        return found && found->isVisible() ? found : nullptr;
    }

    // Null when no editor is visible or when it has no such child, so callers have to check. The
    // type defaults to QWidget for those who just ask whether something is visible.
    template <typename T = QWidget> T* inEditor(const QString& objectName) const
    {
        return editor() ? editor()->findChild<T*>(objectName) : nullptr;
    }

    // False for a widget that is missing as well as for one that is hidden, or whose parent is.
    bool isShown(const QString& objectName) const
    {
        const QWidget* widget = inEditor(objectName);
        return widget && widget->isVisible();
    }

    // The text the user sees, or why there is none.
    QString editorText() const
    {
        // Three outcomes in one string: no editor, an editor whose text is hidden, or the text
        // itself. This lets a data row state any of them in a single column.
        if (!editor()) {
            return noEditor;
        }
        auto* view = inEditor<EnvTextView>(u"envTextView"_s);
        return view && view->isVisible() ? view->text() : lockedEditor;
    }

    QString editorProfile() const { return editor() ? editor()->profile() : noEditor; }

    // Empty while the banner is hidden, so comparing with an empty string also checks that no
    // banner is up.
    QString bannerTitle() const
    {
        if (!isShown(u"elsewhereBanner"_s)) {
            return QString();
        }
        return inEditor<QLabel>(u"elsewhereTitle"_s)->text();
    }

    // The cursor goes to the end first, so typing "MINE=1" after "S=1" and its line break gives
    // typedText. The unsaved label must appear, otherwise the test would go on without an edit to
    // lose.
    void typeInEditor(const QString& text)
    {
        auto* view = inEditor<EnvTextView>(u"envTextView"_s);
        QVERIFY(view && view->isVisible());
        view->setFocus();
        view->moveCursor(QTextCursor::End);
        QTest::keyClicks(view, text);
        QVERIFY(isShown(u"unsavedLabel"_s));
    }

    // Sends a mouse click to a button of the visible editor; a button that is not found fails with
    // its name.
    void clickInEditor(const QString& button)
    {
        auto* found = inEditor<QAbstractButton>(button);
        QVERIFY2(found, qPrintable(button));
        QTest::mouseClick(found, Qt::LeftButton);
    }

    QMessageBox* openAlert(const QString& objectName) const
    {
        return openWindow<QMessageBox>(objectName);
    }

    // The guarded pointer becomes null when the message box is deleted, which is how the end of
    // the question is noticed.
    void answer(const QString& alertName, const QString& button)
    {
        QPointer<QMessageBox> alert;
        // The assignment sits inside the condition so that it is repeated until the alert is
        // there.
        QTRY_VERIFY((alert = openAlert(alertName)));
        alert->findChild<QAbstractButton*>(button)->click();
        // Gone once its answer has been taken: whatever the answer does has begun by then.
        QTRY_VERIFY(!alert);
    }

    // Triggers the menu's action directly, without popping the menu up, and returns with the
    // question still open so that a test can change things before answering.
    void openDeleteQuestion()
    {
        auto* more = inEditor<QToolButton>(u"moreButton"_s);
        QVERIFY(more);
        more->menu()->findChild<QAction*>(u"deleteProfileAction"_s)->trigger();
        QTRY_VERIFY(openAlert(u"deleteProfileAlert"_s));
        // The question names the profile, so it is certain that it was asked about staging before
        // anything changes.
        QCOMPARE(openAlert(u"deleteProfileAlert"_s)->text(), u"Delete \u201Cstaging\u201D?"_s);
    }

    // The list as stored on disk, which every process reads.
    std::optional<Project> storedProject() const
    {
        // Reads the file anew on each call rather than asking the window's store, which may not
        // have heard of a change yet. Nothing is returned when there is no list or when the
        // project is not in it.
        const XdgPreferenceStore preferences(config());
        const std::optional<PersistedProjects> stored = loadOwnProjects(preferences);
        if (!stored) {
            return std::nullopt;
        }
        for (const Project& project : stored->projects) {
            if (project.id == m_app) {
                return project;
            }
        }
        return std::nullopt;
    }

    // The stored list's protected profiles, in list order.
    QStringList protectedNames() const
    {
        // The order of the list is kept, so expected values can be written as plain lists, such as
        // staging before stg2.
        const std::optional<Project> stored = storedProject();
        QStringList names;
        for (const QString& name : stored ? stored->profiles : QStringList()) {
            if (stored->isProtected(name)) {
                names.append(name);
            }
        }
        return names;
    }

    StoredTexts storedTexts(const std::optional<Project>& project)
    {
        StoredTexts texts;
        if (!project) {
            return texts;
        }
        for (const QString& name : project->profiles) {
            texts.append(
                name + u'=' +
                ProfileStorage::readProfile(m_secrets, *project, name).text.value_or(u"<none>"_s));
        }
        return texts;
    }

    // The names of the keyring items of this project, whatever lists them.
    QStringList keyringNames() const
    {
        // Asks a separate tool instead of going through the project list, because an item that no
        // list names is exactly what has to be found.
        QProcess search;
        search.setProcessEnvironment(withoutPamWrapper(QProcessEnvironment::systemEnvironment()));
        search.start(u"secret-tool"_s, {u"search"_s, u"--all"_s, u"service"_s,
                                        QString::fromUtf16(ProfileStorage::profileService)});
        if (!search.waitForFinished(20000)) {
            // An empty list would look like a keyring without leftovers, so a search that did not
            // finish gives a name that no expectation matches.
            return {u"<secret-tool did not answer>"_s};
        }
        // An item's account is the project's id, a slash and the profile's name. What follows the
        // slash is the name to collect.
        const QString prefix = u"attribute.account = "_s + uuidText(m_app) + u'/';
        QStringList names;
        // Both output streams are joined, so the attribute lines are found whichever one they are
        // printed to.
        const QString out =
            QString::fromUtf8(search.readAllStandardOutput() + search.readAllStandardError());
        for (const QString& line : out.split(u'\n')) {
            if (line.startsWith(prefix)) {
                names.append(line.mid(prefix.size()));
            }
        }
        // The search promises no order, so the names are sorted here and the list's names are
        // sorted before comparing.
        names.sort();
        return names;
    }

    // What every row must hold in the end: the stored list and texts as expected, .env as it
    // was, and no keyring item of this project that the list does not name.
    void checkStoredWorld(const StoredTexts& expected)
    {
        // Compares at once, without waiting, so a test has to let the window settle first. It
        // checks the list and texts on disk, then that the window's store agrees, then the
        // keyring, and .env last.
        const std::optional<Project> stored = storedProject();
        QCOMPARE(storedTexts(stored), expected);
        QCOMPARE(m_store->project(m_app).has_value(), stored.has_value());
        if (stored) {
            QCOMPARE(m_store->project(m_app)->profiles, stored->profiles);
        }
        // With the project gone the list is empty, and then no keyring item of it may be left
        // either.
        QStringList listed = stored ? stored->profiles : QStringList();
        listed.sort();
        QCOMPARE(keyringNames(), listed);
        QCOMPARE(readFile(folder() + u"/.env"_s), defaultText.toUtf8());
    }

    // Saves the view's picture in the build folder, and a second copy where QUORVEL_SCREENSHOTS
    // points if that is set.
    void saveScreenshot(const QString& name)
    {
        const QString path = TestPaths::inBuild("") + name + u".png"_s;
        QVERIFY(m_view->grab().save(path));
        const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QVERIFY(m_view->grab().save(folder + u'/' + name + u".png"_s));
        }
    }

private Q_SLOTS:
    // Runs once before the first test. The tests store and delete keyring items, so this has to
    // come before anything touches a keyring.
    void initTestCase() { QUORVEL_REQUIRE_PRIVATE_KEYRING(); }

    // "app" holds default (active, also in .env) and staging; the window shows staging.
    void init()
    {
        // Everything lives below a new temporary folder, so one test cannot see the files of
        // another.
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        QDir().mkpath(folder());
        QDir().mkpath(config());
        writeFile(folder() + u"/.env"_s, defaultText.toUtf8());
        writeFile(folder() + u"/.env.staging"_s, stagingText.toUtf8());
        const QString script = dir(u"editor.sh"_s);
        // The script receives the file to edit as its first argument and overwrites it. What
        // printf writes must stay equal to theirText, which the expectations use.
        writeFile(script, "#!/bin/sh\nprintf 'S=1\\nTHEIRS=1\\n' > \"$1\"\n");
        QVERIFY(
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // One test needs prompts that wait for an answer; the rest run with the test services' own
        // password check. The function's name is wrapped so that characters are compared and not
        // pointers.
        makeWindow(QByteArrayView(QTest::currentTestFunction()) == "answerAfterAChange");
        m_store->addProject(folder());
        QCOMPARE(m_store->projects().size(), 1);
        // Taken once and kept, because the tests rename, delete and re-create profiles but go on
        // asking about this same project.
        m_app = m_store->projects().first().id;
        // The files were imported: the keyring is what the terminal works on from now.
        QVERIFY(QFile::remove(folder() + u"/.env.staging"_s));
        click(u"staging"_s);
        // Shows that the import worked and the editor is ready; the tests start from this state.
        QTRY_COMPARE(editorText(), stagingText);
    }

    void cleanup()
    {
        // The view goes first because it refers to the store. Then the store goes, and with it the
        // conversation that m_person points to.
        m_view.reset();
        m_store.reset();
        m_person = nullptr;
        // Keyring items are not in the temporary folder and would outlast it, so they are deleted
        // by hand. The search finds those too that the list no longer names, for instance after a
        // failed test.
        for (const QString& name : keyringNames()) {
            ProfileStorage::deleteProfileText(m_secrets, m_app, name);
        }
        m_root.reset();
    }

    // Three situations in the window, each met by the same six changes from the terminal, make 18
    // rows. The expected columns cover the stored texts first and then what the person sees.
    void races_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("change");
        QTest::addColumn<StoredTexts>("storedAfter");
        QTest::addColumn<QString>("profileShown"); // the editor's profile
        QTest::addColumn<QString>("textShown");
        QTest::addColumn<bool>("unsavedShown");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("alert"); // said once the delete question was answered

        const QString deleted = u"\u201Cstaging\u201D was deleted elsewhere"_s;
        const QString changed = u"\u201Cstaging\u201D was changed elsewhere"_s;
        const QString d = u"default="_s + defaultText;
        const QString s = u"staging="_s + stagingText;

        // Typed text, then Save once the window has taken the change in.
        QTest::addRow("unsaved text, rename")
            << u"unsaved"_s << u"rename"_s << StoredTexts{d, u"stg2="_s + typedText} << u"stg2"_s
            << typedText << false << QString() << QString();
        // Save has no profile to write to and must not bring the deleted one back, so the text
        // stays in the editor as unsaved under the banner.
        QTest::addRow("unsaved text, delete")
            << u"unsaved"_s << u"delete"_s << StoredTexts{d} << u"staging"_s << typedText << true
            << deleted << QString();
        // Save has to follow the profile and not the name: typedText lands in stg2, while
        // "staging", now the former default, keeps A=1.
        QTest::addRow("unsaved text, rename then reuse")
            << u"unsaved"_s << u"rename, then reuse the name"_s
            << StoredTexts{u"staging="_s + defaultText, u"stg2="_s + typedText} << u"stg2"_s
            << typedText << false << QString() << QString();
        // Protecting the profile from outside neither hides the text being typed nor keeps Save
        // from storing it.
        QTest::addRow("unsaved text, protect")
            << u"unsaved"_s << u"protect"_s << StoredTexts{d, u"staging="_s + typedText}
            << u"staging"_s << typedText << false << QString() << QString();
        // The terminal stored a text the window had not seen, so Save must not overwrite it. Their
        // text stays stored and mine stays in the editor.
        QTest::addRow("unsaved text, terminal edit")
            << u"unsaved"_s << u"edit"_s << StoredTexts{d, u"staging="_s + theirText}
            << u"staging"_s << typedText << true << changed << QString();
        // Removing the whole project reads like a deleted profile to someone with unsaved text:
        // the same banner, and the text is kept.
        QTest::addRow("unsaved text, project removed")
            << u"unsaved"_s << u"remove project"_s << StoredTexts{} << u"staging"_s << typedText
            << true << deleted << QString();

        // Typed text, another row clicked, and Save answered once the change is in.
        QTest::addRow("save question, rename")
            << u"save question"_s << u"rename"_s << StoredTexts{d, u"stg2="_s + typedText}
            << u"default"_s << defaultText << false << QString() << QString();
        // The click on default is given up here. Leaving would lose text that has nowhere to be
        // stored, so the editor stays on staging.
        QTest::addRow("save question, delete")
            << u"save question"_s << u"delete"_s << StoredTexts{d} << u"staging"_s << typedText
            << true << deleted << QString();
        // The row asked for is gone under that name: the editor stays where the text went.
        QTest::addRow("save question, rename then reuse")
            << u"save question"_s << u"rename, then reuse the name"_s
            << StoredTexts{u"staging="_s + defaultText, u"stg2="_s + typedText} << u"stg2"_s
            << typedText << false << QString() << QString();
        QTest::addRow("save question, protect")
            << u"save question"_s << u"protect"_s << StoredTexts{d, u"staging="_s + typedText}
            << u"default"_s << defaultText << false << QString() << QString();
        // Answering "Save" is no permission to overwrite a text nobody was shown, so the move to
        // default does not happen.
        QTest::addRow("save question, terminal edit")
            << u"save question"_s << u"edit"_s << StoredTexts{d, u"staging="_s + theirText}
            << u"staging"_s << typedText << true << changed << QString();
        QTest::addRow("save question, project removed")
            << u"save question"_s << u"remove project"_s << StoredTexts{} << u"staging"_s
            << typedText << true << deleted << QString();

        // No text typed; Delete answered once the change is in.
        // Without edits the editor follows the profile to its new name as well.
        QTest::addRow("delete question, rename")
            << u"delete question"_s << u"rename"_s << StoredTexts{d, u"stg2="_s + stagingText}
            << u"stg2"_s << stagingText << false << QString() << u"nothingDeletedAlert"_s;
        // The profile is already gone, so the editor goes with it, and the alert says that this
        // answer deleted nothing.
        QTest::addRow("delete question, delete")
            << u"delete question"_s << u"delete"_s << StoredTexts{d} << noEditor << noEditor
            << false << QString() << u"nothingDeletedAlert"_s;
        // The name now belongs to the former default, the active profile: it stays, and the
        // editor is with the profile it showed.
        QTest::addRow("delete question, rename then reuse")
            << u"delete question"_s << u"rename, then reuse the name"_s
            << StoredTexts{u"staging="_s + defaultText, u"stg2="_s + stagingText} << u"stg2"_s
            << stagingText << false << QString() << u"nothingDeletedAlert"_s;
        // Protected now: deleting it needs the user's presence, which nobody gives here.
        QTest::addRow("delete question, protect")
            << u"delete question"_s << u"protect"_s << StoredTexts{d, s} << u"staging"_s
            << lockedEditor << false << QString() << QString();
        // The question was asked about the old text. As the text has changed since, the answer
        // does not count, and the editor shows the new text.
        QTest::addRow("delete question, terminal edit")
            << u"delete question"_s << u"edit"_s << StoredTexts{d, u"staging="_s + theirText}
            << u"staging"_s << theirText << false << QString() << u"nothingDeletedAlert"_s;
        QTest::addRow("delete question, project removed")
            << u"delete question"_s << u"remove project"_s << StoredTexts{} << noEditor << noEditor
            << false << QString() << u"nothingDeletedAlert"_s;
    }

    void races()
    {
        QFETCH(QString, window);
        QFETCH(QString, change);
        QFETCH(StoredTexts, storedAfter);
        QFETCH(QString, profileShown);
        QFETCH(QString, textShown);
        QFETCH(bool, unsavedShown);
        QFETCH(QString, banner);
        QFETCH(QString, alert);

        // In all three branches the terminal's change comes after the person has started something
        // and before they finish it. The checks below the branches are shared.
        if (window == u"unsaved") {
            typeInEditor(u"MINE=1"_s);
            changeElsewhere(change);
            if (QTest::currentTestFailed()) {
                return;
            }
            // The text typed is there whatever happened elsewhere, before the user does anything.
            QTRY_COMPARE(editorText(), typedText);
            clickInEditor(u"saveButton"_s);
        } else if (window == u"save question") {
            typeInEditor(u"MINE=1"_s);
            click(u"default"_s);
            // The question is open but unanswered while the terminal runs, so the answer below is
            // given to a question that may be out of date.
            QTRY_VERIFY(openAlert(u"unsavedChangesAlert"_s));
            changeElsewhere(change);
            if (QTest::currentTestFailed()) {
                return;
            }
            QTRY_COMPARE(editorText(), typedText);
            answer(u"unsavedChangesAlert"_s, u"saveButton"_s);
            // Asked about a profile that is now called otherwise: asked again, by its name now.
            if (editorProfile() == u"stg2") {
                // The first answer was given for "staging" and may not be carried over to a
                // profile under another name without asking. The second question has to name stg2.
                QMessageBox* again = nullptr;
                QTRY_VERIFY((again = openAlert(u"unsavedChangesAlert"_s)));
                QCOMPARE(again->text(), u"Save changes to \u201Cstg2\u201D?"_s);
                answer(u"unsavedChangesAlert"_s, u"saveButton"_s);
            }
        } else {
            openDeleteQuestion();
            changeElsewhere(change);
            if (QTest::currentTestFailed()) {
                return;
            }
            answer(u"deleteProfileAlert"_s, u"deleteButton"_s);
            // Rows without an alert skip this. For the protected profile the answer leads to a
            // presence check instead.
            if (!alert.isEmpty()) {
                QTRY_VERIFY(openAlert(alert));
                QCOMPARE(openAlert(alert)->text(), u"Nothing was deleted"_s);
                answer(alert, u"okButton"_s);
            }
        }

        // These waits cover what reaches the editor through events. The comparisons that follow
        // are made once, on the settled state.
        QTRY_COMPARE(editorProfile(), profileShown);
        QTRY_COMPARE(editorText(), textShown);
        QCOMPARE(bannerTitle(), banner);
        // The status line says where the text is kept: nowhere, once its profile went.
        if (editor() && textShown != lockedEditor) {
            // Compares two yes-or-no answers: the title must read so when the banner says the
            // profile was deleted, and must not otherwise.
            QCOMPARE(inEditor<StatusLabel>(u"storageLabel"_s)->title() == u"Not stored anywhere"_s,
                     banner.endsWith(u"deleted elsewhere"));
        }
        if (editor() && textShown != lockedEditor) {
            QCOMPARE(isShown(u"unsavedLabel"_s), unsavedShown);
        }
        // A profile that is active is tagged so, and none that is not.
        if (editor() && m_store->project(m_app) && textShown != lockedEditor) {
            // After "rename, then reuse the name" the active profile is the one now called
            // staging, while the editor shows stg2, so the tag has to be hidden there.
            QCOMPARE(isShown(u"activeTag"_s), m_store->project(m_app)->active == profileShown);
        }
        // Where no alert is expected, a stray one must not be left open.
        if (alert.isEmpty()) {
            QVERIFY(!openAlert(u"nothingDeletedAlert"_s));
        }
        checkStoredWorld(storedAfter);
    }

    void renameDialog_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<StoredTexts>("storedAfter");
        QTest::addColumn<QString>("alertDetail"); // none when the rename went ahead
        const QString d = u"default="_s + defaultText;
        QTest::addRow("nothing changed")
            << QString() << StoredTexts{d, u"stage="_s + stagingText} << QString();
        // The name exists but stands for the former default. Renaming it would hit the wrong
        // profile, so the dialog's answer is refused.
        QTest::addRow("rename, then reuse the name")
            << u"rename, then reuse the name"_s
            << StoredTexts{u"staging="_s + defaultText, u"stg2="_s + stagingText}
            << u"\u201Cstaging\u201D was changed elsewhere while you were asked: it may be "
               u"another profile now."_s;
        // The profile is the same one with another text. The refusal uses the same cautious words
        // as for a reused name.
        QTest::addRow("terminal edit")
            << u"edit"_s << StoredTexts{d, u"staging="_s + theirText}
            << u"\u201Cstaging\u201D was changed elsewhere while you were asked: it may be "
               u"another profile now."_s;
        // With nothing left under the old name, the detail speaks of renaming or deleting instead.
        QTest::addRow("delete")
            << u"delete"_s << StoredTexts{d}
            << u"\u201Cstaging\u201D was renamed or deleted elsewhere while you were asked."_s;
    }

    // The new name typed is for the profile the dialog was opened for, never for another one
    // that took its name meanwhile.
    void renameDialog()
    {
        QFETCH(QString, change);
        QFETCH(StoredTexts, storedAfter);
        QFETCH(QString, alertDetail);
        SidebarRow* staging = row(u"staging"_s);
        QVERIFY(staging);
        // A context-menu event is sent straight to the row, with its global position, to make it
        // build its menu.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                staging->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(staging, &event);
        QMenu* menu = staging->findChild<QMenu*>(u"rowMenu"_s);
        QVERIFY(menu);
        // The first entry is the one that opens the rename dialog. Triggering it from code does
        // not close the menu, so that is done next.
        menu->actions().first()->trigger();
        menu->close();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openWindow<QDialog>(u"renameDialog"_s)));
        if (!change.isEmpty()) {
            changeElsewhere(change);
        }
        if (QTest::currentTestFailed()) {
            return;
        }
        // Typed after the change, as by a person who had the dialog open all along.
        dialog->findChild<QLineEdit*>(u"nameField"_s)->setText(u"stage"_s);
        dialog->findChild<QAbstractButton*>(u"renameButton"_s)->click();
        // The dialog closes whether or not the rename went through; a refusal is told in an alert
        // of its own.
        QTRY_VERIFY(!openWindow<QDialog>(u"renameDialog"_s));
        if (alertDetail.isEmpty()) {
            QTRY_COMPARE(m_store->project(m_app)->profiles,
                         (QStringList{u"default"_s, u"stage"_s}));
            QVERIFY(!openAlert(u"nothingRenamedAlert"_s));
        } else {
            QMessageBox* alert = nullptr;
            QTRY_VERIFY((alert = openAlert(u"nothingRenamedAlert"_s)));
            QCOMPARE(alert->text(), u"Nothing was renamed"_s);
            QCOMPARE(alert->informativeText(), alertDetail);
            // Answered before the stored state is checked, so no message box is left for the next
            // row.
            answer(u"nothingRenamedAlert"_s, u"okButton"_s);
        }
        checkStoredWorld(storedAfter);
    }

    // In both rows the name "stage" is free when it is typed and taken when the button is clicked.
    // A new profile goes to the end of the list, while a renamed one keeps its place.
    void renameOvertakenByTerminal_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("profilesAfter");
        QTest::addRow("a new profile takes the name")
            << QStringList{u"new"_s, u"stage"_s}
            << QStringList{u"default"_s, u"staging"_s, u"stage"_s};
        QTest::addRow("a rename takes the name")
            << QStringList{u"rename"_s, u"default"_s, u"stage"_s}
            << QStringList{u"stage"_s, u"staging"_s};
    }

    // A terminal takes the new name after the dialog last looked and before the window has
    // heard of it: the store refuses under the list's turn, and the window says why.
    void renameOvertakenByTerminal()
    {
        // Differs from renameDialog() in timing: there the window has heard of the change before
        // the click, here it has not.
        QFETCH(QStringList, command);
        QFETCH(QStringList, profilesAfter);
        SidebarRow* staging = row(u"staging"_s);
        QVERIFY(staging);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                staging->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(staging, &event);
        QMenu* menu = staging->findChild<QMenu*>(u"rowMenu"_s);
        QVERIFY(menu);
        menu->actions().first()->trigger();
        menu->close();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openWindow<QDialog>(u"renameDialog"_s)));
        dialog->findChild<QLineEdit*>(u"nameField"_s)->setText(u"stage"_s);
        auto* rename = dialog->findChild<QAbstractButton*>(u"renameButton"_s);
        // Proves that the dialog saw the name as free; the refusal must come from a later check
        // against the stored list.
        QVERIFY(rename->isEnabled());
        // No event is handled between the command and the click: the window has not heard.
        terminal(command);
        if (QTest::currentTestFailed()) {
            return;
        }
        rename->click();
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = openAlert(u"nothingRenamedAlert"_s)));
        QCOMPARE(alert->text(), u"Nothing was renamed"_s);
        // The reason names the wanted name and the project, and says it was taken meanwhile, since
        // the person had been shown it as free.
        QCOMPARE(alert->informativeText(), u"\u201Cstage\u201D already exists in app. It was "
                                           u"taken elsewhere meanwhile."_s);
        answer(u"nothingRenamedAlert"_s, u"okButton"_s);
        // The window's own list catches up with the terminal's afterwards, and the refused rename
        // has left staging with its text.
        QTRY_COMPARE(m_store->project(m_app)->profiles, profilesAfter);
        QCOMPARE(m_store->readProfile(m_app, u"staging"_s).text, std::optional(stagingText));
    }

    // An editor without unsaved text follows what is stored, as an editor follows a file
    // nobody changed in it; the header tells the truth about .env.
    void cleanEditorFollows_data()
    {
        // A command is written as one string and split at blanks when run, so no argument in these
        // rows may contain one.
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("profileShown");
        QTest::addColumn<QString>("textShown");
        QTest::addColumn<bool>("inEnv");
        QTest::addRow("terminal edit")
            << QStringList{u"edit staging"_s} << u"staging"_s << theirText << false;
        // Switching makes staging the active profile, so the tag and the line about .env must both
        // change without the person doing anything.
        QTest::addRow("terminal edit, then switch")
            << QStringList{u"edit staging"_s, u"switch staging"_s} << u"staging"_s << theirText
            << true;
        QTest::addRow("rename") << QStringList{u"rename staging stg2"_s} << u"stg2"_s << stagingText
                                << false;
        QTest::addRow("rename, then switch to it")
            << QStringList{u"rename staging stg2"_s, u"switch stg2"_s} << u"stg2"_s << stagingText
            << true;
        // The name went to the former default: the editor stays with the profile it showed.
        QTest::addRow("rename, then reuse the name")
            << QStringList{u"rename staging stg2"_s, u"rename default staging"_s} << u"stg2"_s
            << stagingText << false;
        // There is no unsaved text to keep, so the editor simply closes instead of showing a
        // banner.
        QTest::addRow("delete") << QStringList{u"delete staging --yes"_s} << noEditor << noEditor
                                << false;
    }

    void cleanEditorFollows()
    {
        QFETCH(QStringList, commands);
        QFETCH(QString, profileShown);
        QFETCH(QString, textShown);
        QFETCH(bool, inEnv);
        // Runs the commands one after another without letting the window catch up between them, so
        // it has to cope with their combined result.
        for (const QString& command : commands) {
            terminal(command.split(u' '));
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        // Texts stored elsewhere are taken in at the second look, a poll apart.
        QTRY_COMPARE_WITH_TIMEOUT(editorProfile(), profileShown, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(editorText(), textShown, 10000);
        // The sidebar has to agree with the editor: the same profile highlighted, or none when the
        // editor is gone.
        QCOMPARE(highlightedRow(), profileShown == noEditor ? QString() : profileShown);
        if (profileShown == noEditor) {
            // In place of the editor the window asks for a profile to be chosen. The checks below
            // need an editor, so the row ends here.
            QVERIFY(m_view->findChild<QWidget*>(u"selectProfilePlaceholder"_s)->isVisible());
            return;
        }
        QTRY_COMPARE(isShown(u"activeTag"_s), inEnv);
        // The status line mentions .env exactly when the profile is the active one.
        QCOMPARE(inEditor<StatusLabel>(u"storageLabel"_s)->title() == u"Saving also updates .env"_s,
                 inEnv);
        // Taking in a text from elsewhere must not count as an edit, nor raise the banner meant
        // for unsaved text.
        QVERIFY(!isShown(u"unsavedLabel"_s));
        QCOMPARE(bannerTitle(), QString());
    }

    void choicesAfterAChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<StoredTexts>("storedAfter");
        QTest::addColumn<QString>("profileShown");
        QTest::addColumn<QString>("textShown");
        QTest::addColumn<bool>("unsavedShown");
        const QString d = u"default="_s + defaultText;
        // The text goes on as a new profile at the end of the list, and the editor moves over to
        // it with nothing unsaved.
        QTest::addRow("deleted, keep as new")
            << u"delete"_s << u"keepAsNewButton"_s << StoredTexts{d, u"kept="_s + typedText}
            << u"kept"_s << typedText << false;
        // Backing out of the dialog must leave the person where they were, with the text still
        // unsaved.
        QTest::addRow("deleted, keep as new, cancelled")
            << u"delete"_s << u"keepAsNewButton"_s << StoredTexts{d} << u"staging"_s << typedText
            << true;
        QTest::addRow("deleted, discard") << u"delete"_s << u"discardTextButton"_s << StoredTexts{d}
                                          << noEditor << noEditor << false;
        QTest::addRow("project removed, discard") << u"remove project"_s << u"discardTextButton"_s
                                                  << StoredTexts{} << noEditor << noEditor << false;
        // The one choice that overwrites the terminal's text, made after the banner said there is
        // one.
        QTest::addRow("changed, keep mine")
            << u"edit"_s << u"keepMineButton"_s << StoredTexts{d, u"staging="_s + typedText}
            << u"staging"_s << typedText << false;
        QTest::addRow("changed, keep theirs")
            << u"edit"_s << u"keepTheirsButton"_s << StoredTexts{d, u"staging="_s + theirText}
            << u"staging"_s << theirText << false;
        // Looking at the difference decides nothing: both texts are where they were, and mine is
        // still unsaved.
        QTest::addRow("changed, compare")
            << u"edit"_s << u"compareElsewhereButton"_s << StoredTexts{d, u"staging="_s + theirText}
            << u"staging"_s << typedText << true;
    }

    // Nothing the user typed goes until they choose it, and each choice does what it says.
    void choicesAfterAChange()
    {
        QFETCH(QString, change);
        QFETCH(QString, choice);
        QFETCH(StoredTexts, storedAfter);
        QFETCH(QString, profileShown);
        QFETCH(QString, textShown);
        QFETCH(bool, unsavedShown);
        typeInEditor(u"MINE=1"_s);
        changeElsewhere(change);
        if (QTest::currentTestFailed()) {
            return;
        }
        // Nothing announces a text edited elsewhere, so it is the attempt to save that brings the
        // banner up. A deleted profile or a removed project raises it without a click.
        if (change == u"edit") {
            clickInEditor(u"saveButton"_s);
        }
        QTRY_VERIFY(!bannerTitle().isEmpty());
        QCOMPARE(editorText(), typedText);
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        if (tag == u"deleted, keep as new") {
            saveScreenshot(u"elsewhere-deleted"_s);
        } else if (tag == u"changed, keep mine") {
            saveScreenshot(u"elsewhere-changed"_s);
        } else if (tag == u"project removed, discard") {
            saveScreenshot(u"elsewhere-project-removed"_s);
        }

        clickInEditor(choice);
        if (choice == u"keepAsNewButton") {
            QDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = openWindow<QDialog>(u"keepAsNewDialog"_s)));
            // Two rows press the same button, so the row's name decides whether the dialog is
            // confirmed or cancelled.
            const bool cancels = tag.endsWith(u"cancelled");
            if (!cancels) {
                // The blanks are typed on purpose: the expected profile is "kept", so the dialog
                // has to trim the name.
                dialog->findChild<QLineEdit*>(u"nameField"_s)->setText(u" kept "_s);
            }
            dialog->findChild<QAbstractButton*>(cancels ? u"cancelButton"_s : u"createButton"_s)
                ->click();
            QTRY_VERIFY(!openWindow<QDialog>(u"keepAsNewDialog"_s));
        } else if (choice == u"compareElsewhereButton") {
            QDialog* sheet = nullptr;
            QTRY_VERIFY((sheet = editor()->findChild<QDialog*>(u"compareElsewhereSheet"_s)));
            QTRY_VERIFY(sheet->isVisible());
            sheet->close();
        }
        QTRY_COMPARE(editorProfile(), profileShown);
        QTRY_COMPARE(editorText(), textShown);
        if (editor()) {
            QCOMPARE(isShown(u"unsavedLabel"_s), unsavedShown);
        }
        if (profileShown == noEditor) {
            // Which placeholder appears depends on what is left: without any project the window
            // says so, otherwise it asks for a profile.
            QVERIFY(m_view
                        ->findChild<QWidget*>(m_store->projects().isEmpty()
                                                  ? u"noProjectsPlaceholder"_s
                                                  : u"selectProfilePlaceholder"_s)
                        ->isVisible());
        }
        checkStoredWorld(storedAfter);
    }

    // Kept as a new profile with the keyboard alone, the text goes on under its new name with the
    // keyboard in it, and F6 leads to the new profile's row and back.
    void keyboardGoesOnInTheKeptText()
    {
        // Begins like the row "deleted, keep as new", but follows the keyboard focus, which the
        // other test does not look at.
        typeInEditor(u"MINE=1"_s);
        changeElsewhere(u"delete"_s);
        if (QTest::currentTestFailed()) {
            return;
        }
        QTRY_VERIFY(!bannerTitle().isEmpty());
        // Focus is reported only for an active window, so it is activated and waited for before a
        // key is sent.
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        auto* keep = editor()->findChild<QAbstractButton*>(u"keepAsNewButton"_s);
        keep->setFocus(Qt::TabFocusReason);
        // Space presses the focused button, so the mouse is not needed for this step.
        QTest::keyClick(keep, Qt::Key_Space);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openWindow<QDialog>(u"keepAsNewDialog"_s)));
        dialog->findChild<QLineEdit*>(u"nameField"_s)->setText(u"kept"_s);
        dialog->findChild<QAbstractButton*>(u"createButton"_s)->click();
        QTRY_COMPARE(editorProfile(), u"kept"_s);
        // As the desktop gives the window back its activation once the dialog has gone.
        QTRY_VERIFY(!openWindow<QDialog>(u"keepAsNewDialog"_s));
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));

        // Gives a name even when nothing has the focus, so a failed comparison says where the
        // keyboard was.
        const auto focusName = [] {
            const QWidget* focus = QApplication::focusWidget();
            return focus ? focus->objectName() : u"nothing"_s;
        };
        QTRY_COMPARE(focusName(), u"envTextView"_s);
        // The name alone could belong to another text view; the focus must lie within the editor
        // now visible.
        QVERIFY(editor()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        const auto* row = qobject_cast<const SidebarRow*>(QApplication::focusWidget());
        QVERIFY2(row, qPrintable(focusName()));
        // F6 has to lead to the row of the new profile, not to the place where staging used to be.
        QCOMPARE(row->name(), u"kept"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(focusName(), u"envTextView"_s);
    }

    // Three actions that ask for the password, each answered after no change, a rename, a deletion
    // and a rename with the name reused. Where something changed, a notice is expected in place of
    // the action.
    void answerAfterAChange_data()
    {
        QTest::addColumn<QString>("waiting"); // what waits for the presence check
        QTest::addColumn<QString>("change");
        QTest::addColumn<StoredTexts>("storedAfter");
        QTest::addColumn<QStringList>("protectedAfter");
        QTest::addColumn<QString>("profileShown");
        QTest::addColumn<QString>("textShown");
        QTest::addColumn<QString>("noticeTitle"); // none when the answer was acted on
        QTest::addColumn<QString>("noticeDetail");

        const QString d = u"default="_s + defaultText;
        const QString s = u"staging="_s + stagingText;
        const QString renamed = u"\u201Cstaging\u201D was renamed elsewhere"_s;
        const QString deleted = u"\u201Cstaging\u201D was deleted elsewhere"_s;
        // Ends in a blank because the sentence about what was not done follows it: the detail
        // reads "It is “stg2” now. Nothing was unlocked."
        const QString nowStg2 = u"It is \u201Cstg2\u201D now. "_s;
        const StoredTexts afterRename{d, u"stg2="_s + stagingText};
        // The former default now holds the name the question was asked about. Its text and
        // protection must come through untouched.
        const StoredTexts afterReuse{u"staging="_s + defaultText, u"stg2="_s + stagingText};
        // In the order of the list after both renames, where "staging" is the former default.
        const QStringList bothProtected{u"staging"_s, u"stg2"_s};

        const QString unlocked = u"Nothing was unlocked."_s;
        QTest::addRow("unlock, nothing changed")
            << u"unlock"_s << QString() << StoredTexts{d, s}
            << QStringList{u"default"_s, u"staging"_s} << u"staging"_s << stagingText << QString()
            << QString();
        // Shown before it was protected, the profile is followed to its new name, locked still.
        QTest::addRow("unlock, rename")
            << u"unlock"_s << u"rename"_s << afterRename << QStringList{u"default"_s, u"stg2"_s}
            << u"stg2"_s << lockedEditor << renamed << nowStg2 + unlocked;
        // Nothing is left to unlock: the editor closes, and the detail has no new name to give.
        QTest::addRow("unlock, delete")
            << u"unlock"_s << u"delete"_s << StoredTexts{d} << QStringList{u"default"_s} << noEditor
            << noEditor << deleted << unlocked;
        // The name is the former default's now, and nothing unlocks it.
        QTest::addRow("unlock, rename then reuse")
            << u"unlock"_s << u"rename, then reuse the name"_s << afterReuse << bothProtected
            << u"stg2"_s << lockedEditor << renamed << nowStg2 + unlocked;

        const QString protection = u"Protection was not turned off."_s;
        QTest::addRow("protection off, nothing changed")
            << u"protection off"_s << QString() << StoredTexts{d, s} << QStringList{u"default"_s}
            << u"staging"_s << stagingText << QString() << QString();
        // Here the text stays visible after the rename, unlike in the unlock rows, because the
        // profile had been unlocked before the second question.
        QTest::addRow("protection off, rename") << u"protection off"_s << u"rename"_s << afterRename
                                                << QStringList{u"default"_s, u"stg2"_s} << u"stg2"_s
                                                << stagingText << renamed << nowStg2 + protection;
        QTest::addRow("protection off, delete")
            << u"protection off"_s << u"delete"_s << StoredTexts{d} << QStringList{u"default"_s}
            << noEditor << noEditor << deleted << protection;
        QTest::addRow("protection off, rename then reuse")
            << u"protection off"_s << u"rename, then reuse the name"_s << afterReuse
            << bothProtected << u"stg2"_s << stagingText << renamed << nowStg2 + protection;

        const QString notDeleted = u"Nothing was deleted."_s;
        // The plain case: with the right password and no change in between, the profile is gone
        // and no notice appears.
        QTest::addRow("delete, nothing changed")
            << u"delete"_s << QString() << StoredTexts{d} << QStringList{u"default"_s} << noEditor
            << noEditor << QString() << QString();
        QTest::addRow("delete, rename")
            << u"delete"_s << u"rename"_s << afterRename << QStringList{u"default"_s, u"stg2"_s}
            << u"stg2"_s << stagingText << renamed << nowStg2 + notDeleted;
        // The profile ends up deleted, yet not by this answer, and the notice says so.
        QTest::addRow("delete, delete")
            << u"delete"_s << u"delete"_s << StoredTexts{d} << QStringList{u"default"_s} << noEditor
            << noEditor << deleted << notDeleted;
        QTest::addRow("delete, rename then reuse")
            << u"delete"_s << u"rename, then reuse the name"_s << afterReuse << bothProtected
            << u"stg2"_s << stagingText << renamed << nowStg2 + notDeleted;
    }

    // The password asked for one profile is answered after a terminal renamed or deleted it:
    // the answer acts on no other profile that took the name, and the window says what
    // happened, without a question of its own.
    void answerAfterAChange()
    {
        QUORVEL_REQUIRE_PAM_WRAPPER();
        QFETCH(QString, waiting);
        QFETCH(QString, change);
        QFETCH(StoredTexts, storedAfter);
        QFETCH(QStringList, protectedAfter);
        QFETCH(QString, profileShown);
        QFETCH(QString, textShown);
        QFETCH(QString, noticeTitle);
        QFETCH(QString, noticeDetail);
        // Both protected: acting on the profile that takes the name would show it, delete it or
        // take its protection away.
        QVERIFY(m_store->setProtected(true, u"default"_s, m_app));
        QVERIFY(m_store->setProtected(true, u"staging"_s, m_app));
        // The text was visible until now; protecting the profile has to hide it before the test
        // goes on.
        QTRY_COMPARE(editorText(), lockedEditor);

        // Unlocking comes first for all rows. For "unlock" this is the question under test; the
        // others answer it and then raise a second one.
        clickInEditor(u"unlockProfileButton"_s);
        if (waiting != u"unlock") {
            QTRY_VERIFY(m_person->isAsking());
            m_person->answer(rightPassword);
            // The callback is used up by the answer, so the wait for isAsking() further down sees
            // the second question and not this one.
            QTRY_COMPARE(editorText(), stagingText);
            if (waiting == u"protection off") {
                auto* more = inEditor<QToolButton>(u"moreButton"_s);
                QAction* protect = more->menu()->findChild<QAction*>(u"requireProtectionAction"_s);
                QVERIFY(protect->isChecked());
                // Unchecking the entry turns protection off, which asks for the password again.
                protect->trigger();
            } else {
                openDeleteQuestion();
                answer(u"deleteProfileAlert"_s, u"deleteButton"_s);
            }
        }
        QTRY_VERIFY(m_person->isAsking());
        if (!change.isEmpty()) {
            // The question stays open meanwhile. As staging is protected, "delete" takes the way
            // through a terminal with a password.
            changeElsewhere(change);
        }
        if (QTest::currentTestFailed()) {
            return;
        }
        // The correct password on purpose: whatever is refused afterwards is refused because the
        // profile changed, not because the check failed.
        m_person->answer(rightPassword);

        // What the answer did, or did not, is in once the store and the editor show it.
        QTRY_COMPARE(protectedNames(), protectedAfter);
        QTRY_COMPARE(storedTexts(storedProject()), storedAfter);
        QTRY_COMPARE(editorProfile(), profileShown);
        QTRY_COMPARE(editorText(), textShown);
        auto* notice = m_view->findChild<QWidget*>(u"elsewhereNotice"_s);
        QVERIFY(notice);
        if (noticeTitle.isEmpty()) {
            QVERIFY(!notice->isVisible());
        } else {
            QTRY_VERIFY(notice->isVisible());
            QCOMPARE(notice->findChild<QLabel*>(u"noticeTitle"_s)->text(), noticeTitle);
            QCOMPARE(notice->findChild<QLabel*>(u"noticeDetail"_s)->text(), noticeDetail);
            const QString tag = QString::fromUtf8(QTest::currentDataTag());
            if (tag == u"delete, rename then reuse") {
                saveScreenshot(u"elsewhere-notice-renamed"_s);
            }
        }
        // The notice replaces the alert used when no password was asked for; showing both would
        // tell the person twice.
        QVERIFY(!openAlert(u"nothingDeletedAlert"_s));
        checkStoredWorld(storedAfter);
        const std::optional<Project> stored = storedProject();
        // None of the changes in this test removes the project, and the list is needed below to
        // pick a row.
        QVERIFY(stored);

        // Read and gone once another row is chosen.
        if (!noticeTitle.isEmpty()) {
            // The first in the list is the former default, under its old name or as "staging". It
            // is not the profile in the editor in the rows that show a notice.
            click(stored->profiles.first());
            QTRY_VERIFY(!notice->isVisible());
        }
    }

    // The values are object names, apart from "sidebarRow", which the test turns into the row of
    // the default profile.
    void saveFromAnywhere_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addRow("in the text") << u"envTextView"_s;
        QTest::addRow("on a sidebar row") << u"sidebarRow"_s;
        QTest::addRow("on Add Project") << u"addProjectButton"_s;
        QTest::addRow("on the Save button") << u"saveButton"_s;
    }

    // Control+S saves the unsaved text wherever the keyboard is in the window.
    void saveFromAnywhere()
    {
        QFETCH(QString, focus);
        typeInEditor(u"MINE=1"_s);
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        // The default profile's row is taken rather than staging's, so a shortcut that acted on
        // the focused row would save or open the wrong one.
        QWidget* target =
            focus == u"sidebarRow" ? row(u"default"_s) : m_view->findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        // Waits until the widget really has the focus, since the key press must start from there.
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!isShown(u"unsavedLabel"_s));
        // Saving must not move the editor to the focused row, nor ask whether to save.
        QCOMPARE(editorProfile(), u"staging"_s);
        QCOMPARE(editorText(), typedText);
        QVERIFY(!openAlert(u"unsavedChangesAlert"_s));
        // The text is stored under staging, while default and .env are as they were.
        checkStoredWorld({u"default="_s + defaultText, u"staging="_s + typedText});
    }
};

// Supplies main() with an application object and runs the slots. The moc output is included after
// it because the class is declared in this .cpp file.
QTEST_MAIN(ChangedElsewhereTest)
#include "tst_changedelsewhere.moc"
