// The tray panel against a real store on temporary folders and the private keyring: what it
// shows, and switching from a row with the alerts answered as a person would, by clicking their
// buttons. Set QUORVEL_SCREENSHOTS to a folder to keep pictures of the states checked here.
#include "Contrast.h"
#include "DisplayName.h"
#include "MenuView.h"
#include "OpenWindow.h"
#include "PamPasswordCheck.h"
#include "PasswordDialog.h"
#include "PlatformSettingsItems.h"
#include "ProfileSegment.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "ProjectRow.h"
#include "Screenshot.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"
#include "WarningLine.h"
#include "XdgPreferenceStore.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The dialog is made together with the store's password check, before it is first shown, and is no
// child of the panel. It is therefore looked for among all top-level windows, and only a visible
// one counts. Null means that nobody is being asked for a password.
PasswordDialog* findPasswordDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<PasswordDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Walks the accessibility tree from the node down and files each name under its role. The
// multi-hash keeps names that occur more than once, such as the same button in two rows.
void collectAccessibleNames(QAccessibleInterface* node,
                            QMultiHash<QAccessible::Role, QString>& names)
{
    if (!node) {
        return;
    }
    // A hidden widget is left out together with everything below it. A node without a widget
    // behind it has no visibility to ask for and is kept. The cast is valid because isWidgetType()
    // was asked first.
    if (node->object() && node->object()->isWidgetType() &&
        !static_cast<QWidget*>(node->object())->isVisible()) {
        return;
    }
    names.insert(node->role(), node->text(QAccessible::Name));
    for (int i = 0; i < node->childCount(); ++i) {
        collectAccessibleNames(node->child(i), names);
    }
}

// Settings items as a platform offers them; a test changes the offer between two openings.
class OfferedSettingsItems : public PlatformSettingsItems
{
public:
    // Read at each call of items(), so a test can change it after the panel has taken the object
    // over.
    QList<SettingsMenuItem> offered;

    QList<SettingsMenuItem> items() override { return offered; }
};

// A separator is an action too and would appear here as an empty text, so comparing the whole list
// also shows that no separator stands between the items.
QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        texts.append(action->text());
    }
    return texts;
}

// -C lets git work in the folder without changing this process's own. False covers a git that
// can't be started, takes longer than 20 seconds, crashes or exits with an error.
bool runGit(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.start(u"git"_s, QStringList{u"-C"_s, folder} + arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

// Each test gets its own folder, store and panel from init() and loses them in cleanup(); the
// keyring is shared. Warnings are worked out in the background, so a test that changes a file asks
// for a refresh and waits for warningsChanged before it looks at a row. Alerts and switches also
// come about through the event loop after a click, which is why their results are polled with the
// QTRY macros.
class MenuViewTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<MenuView> m_view;
    // A way into the keyring past the store, so that a check of what was written doesn't rest on
    // anything the store remembers.
    LibsecretSecretStore m_secrets;

    QString dir(const QString& relative) const { return m_root->path() + u'/' + relative; }

    // A project with default (active, "A=1") and staging ("A=2"), and more files if given. The
    // files the profiles came from are gone afterwards, as once the user moved them to the
    // trash: left on disk, they are a warning of their own.
    Project addProject(const QString& name, const QMap<QString, QByteArray>& more = {})
    {
        const Project added = addProjectLeavingFiles(name, more);
        // "default" came from .env itself, the file in use, which has to stay. "staging" came from
        // .env.staging, which goes. A file that became no profile, such as .env.example, stays as
        // well, and tests of missing variables need it.
        for (const QString& profile : added.profiles) {
            if (profile != u"default") {
                QFile::remove(dir(name) + u"/.env."_s + profile);
            }
        }
        // The spy exists before the refresh is asked for, so an announcement made during the call
        // itself is not missed. There is a wait only if none has come by then.
        QSignalSpy refreshed(m_store.get(), &Store::warningsChanged);
        m_store->refreshWarnings();
        if (refreshed.isEmpty()) {
            refreshed.wait(10000);
        }
        // A copy, taken once the refresh is through. It doesn't follow later changes, so tests ask
        // the store again for the active profile and use the copy for its id.
        return m_store->projects().last();
    }

    // The same with the imported files left where they were.
    Project addProjectLeavingFiles(const QString& name, const QMap<QString, QByteArray>& more = {})
    {
        const QString folder = dir(name);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.staging"_s, "A=2\n");
        for (auto it = more.cbegin(); it != more.cend(); ++it) {
            writeFile(folder + u'/' + it.key(), it.value());
        }
        // The files have to be on disk before this call, because the store is given nothing but
        // the folder to find the profiles in. The new project goes to the end of the list, where
        // last() finds it.
        m_store->addProject(folder);
        return m_store->projects().last();
    }

    // Looked up by object name at each call and not kept, since the row of a removed project is
    // deleted. Null is how a test sees that the row is gone.
    ProjectRow* row(const QString& name) const
    {
        return m_view->findChild<ProjectRow*>(u"projectRow:"_s + name);
    }

    // The row must exist, as it is used without a check; null then means that the project shows no
    // such profile.
    ProfileSegment* segment(const QString& project, const QString& profile) const
    {
        return row(project)->findChild<ProfileSegment*>(u"segment:"_s + profile);
    }

    // Clicks the settings row and returns the menu that opened, or null. The menu is still open
    // when this returns, so the caller has to close it. Old and new menus share one object name,
    // and findChild() could return the old one if it were still there.
    QMenu* openSettingsMenu() const
    {
        // A closed menu deletes itself later; let it go before looking for the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(m_view->findChild<QAbstractButton*>(u"settingsRow"_s), Qt::LeftButton);
        return m_view->findChild<QMenu*>(u"settingsMenu"_s);
    }

    QString stored(const Project& project, const QString& profile)
    {
        return ProfileStorage::readProfile(m_secrets, project, profile).text.value_or(u"<none>"_s);
    }

private Q_SLOTS:
    // Asked once, ahead of all tests, because they write profiles to the keyring and delete them
    // from it.
    void initTestCase() { QUORVEL_REQUIRE_PRIVATE_KEYRING(); }

    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        // The store keeps its settings in "config" below the temporary folder, so a test can look
        // at the files it writes there, such as the autostart entry, and nothing carries over to
        // the next test.
        m_store = std::make_unique<Store>(QList<Project>{}, testStoreServices(dir(u"config"_s)));
        m_view = std::make_unique<MenuView>(*m_store, 360, 460);
        m_view->show();
    }

    void cleanup()
    {
        // The order matters: the panel refers to the store and goes first, and the store works
        // with files in the folder, which goes last.
        m_view.reset();
        m_store.reset();
        m_root.reset();
    }

    void attentionText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // Zero gives an empty text, one takes "needs", and larger numbers take "need". The badge
        // is hidden when nothing needs attention, as emptyState() checks.
        QTest::addRow("none") << 0 << QString();
        QTest::addRow("one") << 1 << u"1 needs attention"_s;
        QTest::addRow("two") << 2 << u"2 need attention"_s;
        QTest::addRow("three") << 3 << u"3 need attention"_s;
    }

    void attentionText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(MenuView::attentionText(count), text);
    }

    // A list that is unreadable as a whole is named as such. Otherwise the skipped entries are
    // counted, and a count of 0 means that a part was lost in which no entry could be told apart.
    // The ending depends on the copy: with an empty keptCopy the sentence warns that changes won't
    // be saved.
    void projectListText_data()
    {
        QTest::addColumn<bool>("whollyUnreadable");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("keptCopy");
        QTest::addColumn<QString>("text");
        // Starts with the real home folder, because the text is expected to shorten that part to
        // "~". The row with /srv shows that a path elsewhere is written out in full.
        const QString kept = QDir::homePath() + u"/.config/q/projects.json.unreadable-1"_s;
        QTest::addRow("one entry") << false << 1 << kept
                                   << u"1 project couldn't be read; the original list was kept "
                                      u"in ~/.config/q/projects.json.unreadable-1"_s;
        QTest::addRow("entries") << false << 12 << kept
                                 << u"12 projects couldn't be read; the original list was kept "
                                    u"in ~/.config/q/projects.json.unreadable-1"_s;
        QTest::addRow("not a list at all")
            << true << 0 << kept
            << u"The project list couldn't be read; the original list was kept in "
               u"~/.config/q/projects.json.unreadable-1"_s;
        QTest::addRow("cut between entries")
            << false << 0 << kept
            << u"Part of the project list couldn't be read; the original list was kept in "
               u"~/.config/q/projects.json.unreadable-1"_s;
        // The angle brackets have to come through as they are. The function escapes nothing, which
        // fits a label set to plain text, as projectListLine() checks.
        QTest::addRow("outside the home folder, with markup")
            << false << 2 << u"/srv/<b>cfg</b>/projects.json.unreadable-1"_s
            << u"2 projects couldn't be read; the original list was kept in "
               u"/srv/<b>cfg</b>/projects.json.unreadable-1"_s;
        QTest::addRow("no copy could be kept")
            << false << 3 << QString()
            << u"3 projects couldn't be read, and no copy of the list could be kept: changes to "
               u"the project list won't be saved."_s;
    }

    void projectListText()
    {
        QFETCH(bool, whollyUnreadable);
        QFETCH(int, skipped);
        QFETCH(QString, keptCopy);
        QFETCH(QString, text);
        QCOMPARE(MenuView::projectListText({whollyUnreadable, skipped, keptCopy}), text);
    }

    // The panel of a store started on a damaged list says so under its header, in plain text.
    void projectListLine_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("textBeforePath");
        // An entry the loader accepts. Of the two joined to it below, {"name":"lost"} has no id
        // and {"id":"gone"} has an id that is no UUID, so one of three is read and 2 are reported.
        const QByteArray good =
            R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"<b>api</b>","path":"/x/api","profiles":[]})";
        QTest::addRow("one bad entry of three")
            << '[' + good + R"(,{"name":"lost"},{"id":"gone"}])"
            << u"2 projects couldn't be read; the original list was kept in "_s;
        // The bytes 0xFF and 0xFE can't occur in UTF-8, and what follows is no JSON, so there are
        // no entries to count and the whole list is reported.
        QTest::addRow("garbage") << QByteArray("\xff\xfe not a list")
                                 << u"The project list couldn't be read; the original list was "
                                    u"kept in "_s;
    }

    void projectListLine()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, textBeforePath);
        // The home folder's own .config is used here instead of the temporary folder, because the
        // line shortens only a path below the home folder to "~".
        const QString config = QDir::homePath() + u"/.config"_s;
        const QString folder = config + u"/com.quorvel.app"_s;
        // The row before has left its copy of the damaged list here. Without a fresh folder the
        // count of copies below would be 2.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + u"/projects.json"_s, stored);
        const XdgPreferenceStore preferences(config);
        // Starting on the damaged list is what leaves the copy behind, so the folder is listed
        // only after this. The store and panel of init() take no part in this test.
        Store store(testStoreServices(config), loadPersistedProjects(preferences));
        MenuView view(store, 360, 460);
        view.show();

        const QStringList kept = QDir(folder).entryList({u"projects.json.unreadable-*"_s});
        QCOMPARE(kept.size(), 1);
        auto* line = view.findChild<QLabel*>(u"projectListLine"_s);
        QVERIFY(line->isVisible());
        QCOMPARE(line->textFormat(), Qt::PlainText);
        // The end of the copy's name is not fixed by the test, so the expected text takes the name
        // from the folder.
        QCOMPARE(line->text(), textBeforePath + u"~/.config/com.quorvel.app/"_s + kept.first());
        QVERIFY(line->geometry().right() <= view.width());
        // Row names contain spaces, which become hyphens in the picture's file name: "one bad
        // entry of three" gives panel-project-list-one-bad-entry-of-three.
        saveScreenshot(&view, u"panel-project-list-"_s +
                                  QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // findChild() finds hidden widgets too. All these parts exist from the start, and their
    // visibility alone tells which state the panel is in.
    void emptyState()
    {
        QVERIFY(m_view->findChild<QWidget*>(u"emptyState"_s)->isVisible());
        QVERIFY(!m_view->findChild<QWidget*>(u"projectList"_s)->isVisible());
        QVERIFY(!m_view->findChild<QLabel*>(u"attentionBadge"_s)->isVisible());
        QVERIFY(!m_view->findChild<QWidget*>(u"keyringLine"_s)->isVisible());
        QVERIFY(!m_view->findChild<QWidget*>(u"projectListLine"_s)->isVisible());
        QCOMPARE(m_view->width(), 360);
        saveScreenshot(m_view.get(), u"panel-empty"_s);
    }

    // Each project counts once, however many of its warnings are up.
    void badgeCountsProjects()
    {
        // "clean" has no warning. "everything" has two, an edited .env and a missing B, but counts
        // once. "missing" lacks C. That makes 2 out of three projects.
        addProject(u"clean"_s);
        addProject(u"everything"_s, {{u".env.example"_s, "A=\nB=\n"}});
        writeFile(dir(u"everything/.env"_s), "A=1\nEDITED=1\n");
        addProject(u"missing"_s, {{u".env.example"_s, "A=\nC=\n"}});
        QSignalSpy refreshed(m_store.get(), &Store::warningsChanged);
        m_store->refreshWarnings();
        QVERIFY(refreshed.wait(10000));
        auto* badge = m_view->findChild<QLabel*>(u"attentionBadge"_s);
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->text(), u"2 need attention"_s);
        QVERIFY(row(u"everything"_s)->findChild<QWidget*>(u"saveToActiveButton"_s));
        saveScreenshot(m_view.get(), u"panel-projects"_s);
    }

    // The lines under a row for the states of .env that the panel names.
    void warningLines_data()
    {
        QTest::addColumn<QByteArray>("env"); // "<none>": something that is not text
        QTest::addColumn<QString>("git");    // "", "not ignored" or "tracked"
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("tooltips");
        QTest::addColumn<bool>("saveOffered");
        QTest::addRow("edited") << QByteArray("A=1\nEDIT=1\n") << QString()
                                << QStringList{u"Edited outside Quorvel"_s}
                                << QStringList{QString()} << true;
        // The file differs from the stored profile here as well, but bytes that are not UTF-8
        // can't be kept as a profile's text, so no save is offered.
        QTest::addRow("not UTF-8")
            << QByteArray("A=\xff\n") << QString() << QStringList{u"Can't read .env"_s}
            << QStringList{u"It isn't UTF-8 text, can't be opened, or is larger than 16 MiB"_s}
            << false;
        QTest::addRow("not ignored")
            << QByteArray("A=1\n") << u"not ignored"_s << QStringList{u".env isn't in .gitignore"_s}
            << QStringList{u"Secrets in .env could be committed"_s} << false;
        QTest::addRow("tracked, listed in .gitignore")
            << QByteArray("A=1\n") << u"tracked"_s << QStringList{u".env is tracked by git"_s}
            << QStringList{u"Secrets in .env go into the repository's history"_s} << false;
        QTest::addRow("not UTF-8 and tracked")
            << QByteArray("A=\xff\n") << u"tracked"_s
            << QStringList{u"Can't read .env"_s, u".env is tracked by git"_s}
            << QStringList{u"It isn't UTF-8 text, can't be opened, or is larger than 16 MiB"_s,
                           u"Secrets in .env go into the repository's history"_s}
            << false;
    }

    void warningLines()
    {
        QFETCH(QByteArray, env);
        QFETCH(QString, git);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, tooltips);
        QFETCH(bool, saveOffered);
        const QString folder = dir(u"app"_s);
        QDir().mkpath(folder);
        if (!git.isEmpty()) {
            QVERIFY(runGit(folder, {u"init"_s, u"-q"_s}));
            // .env goes into git's index before .gitignore names it, since git add refuses a file
            // that is already ignored. Listing it afterwards doesn't take it out of the index, and
            // that is the state this row is about.
            if (git == u"tracked") {
                writeFile(folder + u"/.env"_s, "A=1\n");
                QVERIFY(runGit(folder, {u"add"_s, u".env"_s}));
                writeFile(folder + u"/.gitignore"_s, ".env\n");
            }
        }
        // The project is added while .env holds A=1, and only then does .env get the row's bytes.
        // Written earlier, they would be overwritten by this call, and nothing would count as an
        // edit.
        addProject(u"app"_s);
        writeFile(folder + u"/.env"_s, env);
        QSignalSpy refreshed(m_store.get(), &Store::warningsChanged);
        m_store->refreshWarnings();
        QVERIFY(refreshed.wait(10000));

        const QList<WarningLine*> shown = row(u"app"_s)->findChildren<WarningLine*>();
        QStringList texts;
        QStringList tips;
        for (const WarningLine* line : shown) {
            // Asked relative to the row: whether the line would show if the row did. A row that is
            // itself out of sight therefore doesn't make its lines look hidden.
            if (!line->isVisibleTo(row(u"app"_s))) {
                continue; // the line of a state that does not hold
            }
            texts.append(line->text());
            tips.append(line->toolTip());
        }
        QCOMPARE(texts, lines);
        QCOMPARE(tips, tooltips);
        const auto* save = row(u"app"_s)->findChild<QWidget*>(u"saveToActiveButton"_s);
        // A button that doesn't exist and one that is hidden count the same: nothing is offered.
        QCOMPARE(save && save->isVisibleTo(row(u"app"_s)), saveOffered);
        saveScreenshot(row(u"app"_s),
                       u"row-warnings-"_s +
                           QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    void envTextNoProfileHas_data()
    {
        QTest::addColumn<QByteArray>("env"); // .env once the active profile is deleted
        QTest::addColumn<bool>("warned");
        // "default" held A=1 and staging holds A=2. Once "default" is deleted, neither A=1 nor an
        // edit of it is in any profile, so both are warned about. A=2 is still in staging, and an
        // empty .env has nothing to lose.
        QTest::addRow("its own text") << QByteArray("A=1\n") << true;
        QTest::addRow("edits of it") << QByteArray("A=1\nEDIT=1\n") << true;
        QTest::addRow("another profile's text") << QByteArray("A=2\n") << false;
        QTest::addRow("empty") << QByteArray("") << false;
    }

    // Once the active profile is deleted, a .env whose text no profile has is a warning of its
    // own, and "Keep as Profile…" makes it a profile under a name asked for, made active.
    void envTextNoProfileHas()
    {
        QFETCH(QByteArray, env);
        QFETCH(bool, warned);
        const Project project = addProject(u"app"_s);
        writeFile(dir(u"app/.env"_s), env);
        QSignalSpy refreshed(m_store.get(), &Store::warningsChanged);
        QVERIFY(m_store->deleteProfile(u"default"_s, project.id));
        // The deletion may already have announced its change by the time it returns; only
        // otherwise is there something to wait for.
        QVERIFY(!refreshed.isEmpty() || refreshed.wait(10000));
        auto* line = row(u"app"_s)->findChild<WarningLine*>(u"envNotKeptLine"_s);
        QVERIFY(line);
        // The announcement waited for above may belong to an earlier refresh, so the line is
        // looked at again until it fits or the time is up.
        QTRY_COMPARE(line->isVisibleTo(row(u"app"_s)), warned);
        // Saving edits needs an active profile to save them to, and there is none now, whatever
        // .env holds.
        QVERIFY(!row(u"app"_s)
                     ->findChild<QWidget*>(u"saveToActiveButton"_s)
                     ->isVisibleTo(row(u"app"_s)));
        if (!warned) {
            return;
        }
        QCOMPARE(line->text(), u".env holds text no profile has"_s);
        QCOMPARE(line->toolTip(), u"No profile is active; switching to one would replace it"_s);
        saveScreenshot(row(u"app"_s), u"row-warnings-env-text-no-profile-has"_s);

        auto* keep = row(u"app"_s)->findChild<QAbstractButton*>(u"keepEnvButton"_s);
        // The button comes and goes with its warning. While it shows it has to be among the row's
        // tab stops, or the keyboard couldn't reach it.
        QVERIFY(row(u"app"_s)->tabStops().contains(keep));
        keep->click();
        // The pointer turns null when the dialog is deleted, which is how the test sees below that
        // the dialog went away after the button was clicked.
        QPointer<QDialog> dialog;
        QTRY_VERIFY((dialog = openWindow<QDialog>(u"keepEnvDialog"_s)));
        dialog->findChild<QLineEdit*>(u"nameField"_s)->setText(u"mine"_s);
        dialog->findChild<QAbstractButton*>(u"keepButton"_s)->click();
        QTRY_VERIFY(dialog.isNull());
        QTRY_COMPARE(m_store->project(project.id)->active, std::optional(u"mine"_s));
        QCOMPARE(m_store->readProfile(project.id, u"mine"_s).text,
                 std::optional(QString::fromUtf8(env)));
        // "mine" now holds the text of .env and is active, so the condition for the warning no
        // longer holds and the line goes away by itself.
        QTRY_VERIFY(!line->isVisibleTo(row(u"app"_s)));
    }

    void dividerAboveEveryRowButTheFirst()
    {
        const Project first = addProject(u"one"_s);
        addProject(u"two"_s);
        addProject(u"three"_s);
        QWidget* list = m_view->findChild<QWidget*>(u"projectList"_s);
        // Three rows have 2 dividers between them. Removing the first row is the telling case: the
        // second moves up and has to lose the divider above it, which leaves 1.
        QCOMPARE(list->findChildren<QWidget*>(u"divider"_s).size(), 2);
        // The removal is a coroutine. waitFor() runs an event loop until it has finished, so the
        // list can be checked right after it.
        QVERIFY(QCoro::waitFor(m_store->removeProject(first.id)));
        QCOMPARE(list->findChildren<QWidget*>(u"divider"_s).size(), 1);
        QVERIFY(!row(u"one"_s));
    }

    void gridHasAtMostThreeColumns()
    {
        addProject(u"five"_s,
                   {{u".env.b"_s, "B=1\n"}, {u".env.c"_s, "C=1\n"}, {u".env.d"_s, "D=1\n"}});
        QList<ProfileSegment*> segments;
        // In the order the row shows them: b, c and d stand between "default" and staging. Index
        // 3, d, has to start a second line under index 0, with index 4 beside it. With four
        // columns d would still be on the first line.
        for (const QString& profile : {u"default"_s, u"b"_s, u"c"_s, u"d"_s, u"staging"_s}) {
            segments.append(segment(u"five"_s, profile));
        }
        QVERIFY(!segments.contains(nullptr));
        QCOMPARE(segments[3]->y(), segments[4]->y());
        QVERIFY(segments[3]->y() > segments[0]->y());
        QCOMPARE(segments[3]->x(), segments[0]->x());
    }

    // The key and the click are both expected to emit quitRequested and no more. Ending the
    // program is left to whoever listens, so the test can go on and count 2.
    void quitRowShowsTheShortcut()
    {
        auto* quit = m_view->findChild<QAbstractButton*>(u"quitRow"_s);
        QVERIFY(quit);
        QSignalSpy quitRequested(m_view.get(), &MenuView::quitRequested);
        // A window's shortcut answers only while that window is active, so the key has to wait for
        // that.
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        QTest::keyClick(m_view.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quitRequested.size(), 1);
        QTest::mouseClick(quit, Qt::LeftButton);
        QCOMPARE(quitRequested.size(), 2);
    }

    // The package manager installs and updates the program: the menu holds the panel's own
    // settings and nothing else.
    void settingsMenuOfAPanelWithoutPlatformItems()
    {
        QMenu* menu = openSettingsMenu();
        QVERIFY(menu);
        QCOMPARE(actionTexts(*menu), QStringList{u"Launch at Login"_s});
        saveScreenshot(menu, u"panel-settings-menu"_s);
        menu->close();
    }

    void platformSettingsItems_data()
    {
        QTest::addColumn<QStringList>("offered");
        QTest::addRow("none offered") << QStringList();
        QTest::addRow("one") << QStringList{u"Check for Updates\u2026"_s};
        QTest::addRow("two, in the order offered")
            << QStringList{u"Copy Install Command"_s, u"Check for Updates\u2026"_s};
    }

    // What a platform offers comes below the panel's own settings, each item doing its own work.
    void platformSettingsItems()
    {
        QFETCH(QStringList, offered);
        auto items = std::make_unique<OfferedSettingsItems>();
        QStringList triggered;
        for (qsizetype i = 0; i < offered.size(); ++i) {
            const QString text = offered[i];
            // The text is captured by value, as the loop's variable is gone when the action runs.
            // The list is captured by reference, so the items may be triggered only while this
            // test runs.
            items->offered.append({u"platformItem%1"_s.arg(i), u"terminal"_s, text,
                                   [&triggered, text] { triggered.append(text); }});
        }
        // The platform's items are handed over when a panel is made, so the panel of init() is
        // replaced. For a moment both exist on the same store, until the assignment deletes the
        // old one.
        m_view = std::make_unique<MenuView>(*m_store, 360, 460, std::move(items));
        m_view->show();

        QMenu* menu = openSettingsMenu();
        QVERIFY(menu);
        QCOMPARE(actionTexts(*menu), QStringList{u"Launch at Login"_s} + offered);
        for (qsizetype i = 0; i < offered.size(); ++i) {
            QAction* action = menu->findChild<QAction*>(u"platformItem%1"_s.arg(i));
            QVERIFY(action);
            QVERIFY(!action->icon().isNull());
            action->trigger();
        }
        menu->close();
        QCOMPARE(triggered, offered);
        // The panel's own setting stands in the same menu and must be left alone by the platform's
        // items.
        QVERIFY(!m_store->launchAtLogin());
    }

    // The platform is asked again at each opening: an item it no longer offers is gone.
    void platformSettingsItemsFollowThePlatform()
    {
        auto items = std::make_unique<OfferedSettingsItems>();
        // The panel takes over the object below. This pointer lets the test change the offer
        // afterwards and is good for as long as that panel lives, here until cleanup().
        OfferedSettingsItems* platform = items.get();
        platform->offered.append({u"checkForUpdatesAction"_s, u"arrow.triangle.2.circlepath"_s,
                                  u"Check for Updates\u2026"_s, [] {}});
        m_view = std::make_unique<MenuView>(*m_store, 360, 460, std::move(items));
        m_view->show();

        QMenu* menu = openSettingsMenu();
        QVERIFY(menu);
        QCOMPARE(actionTexts(*menu),
                 (QStringList{u"Launch at Login"_s, u"Check for Updates\u2026"_s}));
        saveScreenshot(menu, u"panel-settings-menu-platform-item"_s);
        menu->close();

        platform->offered.clear();
        menu = openSettingsMenu();
        QVERIFY(menu);
        QCOMPARE(actionTexts(*menu), QStringList{u"Launch at Login"_s});
        QVERIFY(!menu->findChild<QAction*>(u"checkForUpdatesAction"_s));
        menu->close();
    }

    // The settings menu is rebuilt each time it opens, so its check mark follows the store.
    void launchAtLoginToggles()
    {
        const QString entry = dir(u"config/autostart/com.quorvel.app.desktop"_s);
        // The first round finds the mark off and turns it on; the second finds it on and turns it
        // off. Before each trigger the mark is therefore the opposite of what is expected after
        // it. The store's answer and the autostart entry on disk have to change together.
        for (const bool expected : {true, false}) {
            QMenu* menu = openSettingsMenu();
            QVERIFY(menu);
            QAction* launch = menu->findChild<QAction*>(u"launchAtLoginAction"_s);
            QVERIFY(launch);
            QCOMPARE(launch->isChecked(), !expected);
            launch->trigger();
            menu->close();
            QCOMPARE(m_store->launchAtLogin(), expected);
            QCOMPARE(QFileInfo::exists(entry), expected);
        }
        QMenu* menu = openSettingsMenu();
        QVERIFY(!menu->findChild<QAction*>(u"launchAtLoginAction"_s)->isChecked());
        menu->close();
    }

    // What a screen reader is given: the accessibility tree Qt hands to AT-SPI. Every control
    // has a name, and the names say what the eye sees.
    void accessibleNames()
    {
        addProject(u"api"_s, {{u".env.production"_s, "P=1\n"}, {u".env.example"_s, "A=\nB=\n"}});
        QMultiHash<QAccessible::Role, QString> names;
        collectAccessibleNames(QAccessible::queryAccessibleInterface(m_view.get()), names);
        const QStringList buttons = names.values(QAccessible::Button);
        for (const QString& name : buttons) {
            QVERIFY2(!name.isEmpty(), "a button without a name");
        }
        // The active segment says so in its name, since its highlight is only there for the eye.
        // The row's own buttons are included although they are transparent at rest.
        for (const QString& expected :
             {u"default, active"_s, u"staging"_s, u"production"_s, u"Show in File Manager"_s,
              u"Remove Project\u2026"_s, u"Add Project\u2026"_s, u"Edit Profiles"_s, u"Settings"_s,
              u"Quit Quorvel"_s}) {
            QVERIFY2(buttons.contains(expected), qPrintable(buttons.join(u" | "_s)));
        }
        // .env.example names A and B, and .env has A alone, so B is missing. A line of text is no
        // button, so the names of all roles are searched.
        QVERIFY2(names.values().contains(u"Missing B"_s),
                 qPrintable(names.values().join(u" | "_s)));
    }

    void switchFromRow()
    {
        const Project project = addProject(u"app"_s);
        QCOMPARE(segment(u"app"_s, u"staging"_s)->toolTip(),
                 u"Switch .env to "_s + DisplayName::oneLine(u"staging"_s));
        QTest::mouseClick(segment(u"app"_s, u"staging"_s), Qt::LeftButton);
        // The switch finishes after the click has returned, so the store is polled. Once it names
        // staging as active, .env must already hold staging's text, which is why the file is then
        // read without a further wait.
        QTRY_COMPARE(m_store->projects().first().active, std::optional(u"staging"_s));
        QCOMPARE(readFile(dir(u"app/.env"_s)), QByteArray("A=2\n"));
        QVERIFY(segment(u"app"_s, u"staging"_s)->isActive());
        QCOMPARE(segment(u"app"_s, u"staging"_s)->toolTip(),
                 DisplayName::oneLine(u"staging"_s) + u" is in .env"_s);
        // The highlight is a widget apart from the segments. Its place is polled, as it may still
        // be on its way when the switch is done.
        const QWidget* lit = row(u"app"_s)->findChild<QWidget*>(u"litSegment"_s);
        QTRY_COMPARE(lit->geometry(), segment(u"app"_s, u"staging"_s)->geometry());
    }

    // With nobody to confirm, a protected profile is not switched to.
    void protectedProfileRefused()
    {
        addProject(u"api"_s, {{u".env.production"_s, "P=1\n"}});
        QCOMPARE(segment(u"api"_s, u"production"_s)->toolTip(),
                 u"Switch .env to "_s + DisplayName::oneLine(u"production"_s) + u" (password)"_s);
        QTest::mouseClick(segment(u"api"_s, u"production"_s), Qt::LeftButton);
        // Nothing announces that a switch was refused. The pause gives one made by mistake the
        // time to show itself.
        QTest::qWait(100);
        QCOMPARE(m_store->projects().first().active, std::optional(u"default"_s));
        QCOMPARE(readFile(dir(u"api/.env"_s)), QByteArray("A=1\n"));
    }

    void protectedProfileAsksForPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("switched");
        QTest::addRow("right password") << u"correct-horse"_s << true;
        QTest::addRow("wrong password") << u"battery-staple"_s << false;
    }

    // The real password dialog and PAM (pam_wrapper): the reason names the switch.
    void protectedProfileAsksForPassword()
    {
        QUORVEL_REQUIRE_PAM_WRAPPER();
        QFETCH(QString, password);
        QFETCH(bool, switched);
        // The panel refers to the store, so it has to go before the store is replaced. The new
        // store differs from that of init() in its password check, which can only be given when
        // the store is made.
        m_view.reset();
        StoreServices services = testStoreServices(dir(u"config"_s));
        services.passwordCheck = std::make_unique<PasswordCheckRunner>(
            std::make_unique<PamPasswordCheck>(), std::make_unique<PasswordDialog>());
        m_store = std::make_unique<Store>(QList<Project>{}, std::move(services));
        m_view = std::make_unique<MenuView>(*m_store, 360, 460);
        m_view->show();
        addProject(u"api"_s, {{u".env.production"_s, "P=1\n"}});

        QTest::mouseClick(segment(u"api"_s, u"production"_s), Qt::LeftButton);
        PasswordDialog* dialog = nullptr;
        // A visible dialog is not enough: its password field has to show as well before the test
        // may type into it. Both are looked for again at each try.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = findPasswordDialog()) &&
                                     dialog->findChild<QLineEdit*>(u"passwordField"_s)->isVisible(),
                                 10000);
        QCOMPARE(dialog->findChild<QLabel*>(u"reasonLabel"_s)->text(),
                 u"switch api/.env to \u201Cproduction\u201D of api"_s);
        saveScreenshot(dialog, u"presence-dialog"_s);
        dialog->findChild<QLineEdit*>(u"passwordField"_s)->setText(password);
        dialog->findChild<QAbstractButton*>(u"okButton"_s)->click();

        const std::optional<QString> expected = switched ? u"production"_s : u"default"_s;
        QTRY_COMPARE_WITH_TIMEOUT(m_store->projects().first().active, expected, 10000);
        // After a wrong password the expected profile is the one already active, so the wait above
        // ends at once. The pause and the second look would notice a switch that came late.
        QTest::qWait(100);
        QCOMPARE(m_store->projects().first().active, expected);
        QCOMPARE(readFile(dir(u"api/.env"_s)),
                 switched ? QByteArray("P=1\n") : QByteArray("A=1\n"));
    }

    void unsavedEditsAlert_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("envAfter");
        QTest::addColumn<QString>("defaultAfter");
        QTest::addColumn<QString>("activeAfter");
        // Cancel leaves the edits where they are, in .env alone. Discard Edits drops them:
        // "default" keeps A=1 and .env becomes A=2. Save Edits puts A=1 and EDIT=1 into "default"
        // first, so the switch that follows overwrites nothing that isn't stored.
        QTest::addRow("Cancel") << u"cancelButton"_s << QByteArray("A=1\nEDIT=1\n") << u"A=1\n"_s
                                << u"default"_s;
        QTest::addRow("Discard Edits")
            << u"discardEditsButton"_s << QByteArray("A=2\n") << u"A=1\n"_s << u"staging"_s;
        QTest::addRow("Save Edits, Then Switch")
            << u"saveEditsButton"_s << QByteArray("A=2\n") << u"A=1\nEDIT=1\n"_s << u"staging"_s;
    }

    void unsavedEditsAlert()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, envAfter);
        QFETCH(QString, defaultAfter);
        QFETCH(QString, activeAfter);
        const Project project = addProject(u"app"_s);
        // The test asks for no refresh after this edit, so the click has to lead to the alert
        // without a warning having been waited for.
        writeFile(dir(u"app/.env"_s), "A=1\nEDIT=1\n");

        QTest::mouseClick(segment(u"app"_s, u"staging"_s), Qt::LeftButton);
        QTRY_VERIFY(openWindow<QMessageBox>(u"unsavedEditsAlert"_s));
        QMessageBox* alert = openWindow<QMessageBox>(u"unsavedEditsAlert"_s);
        QCOMPARE(alert->text(), u"app/.env has unsaved edits"_s);
        QCOMPARE(alert->informativeText(),
                 u"They aren't in \u201Cdefault\u201D. Switching to \u201Cstaging\u201D replaces "
                 u"them."_s);
        QStringList buttons;
        for (const QAbstractButton* each : alert->buttons()) {
            buttons.append(each->text());
        }
        QCOMPARE(buttons.size(), 3);
        // Return presses the default button, so that button has to be the one that keeps the
        // edits.
        QCOMPARE(alert->defaultButton()->objectName(), u"saveEditsButton"_s);
        // The alert looks the same in every row of the data, so one picture is enough.
        if (button == u"cancelButton") {
            saveScreenshot(alert, u"alert-unsaved-edits"_s);
        }
        alert->findChild<QAbstractButton*>(button)->click();

        QTRY_VERIFY(!openWindow<QMessageBox>(u"unsavedEditsAlert"_s));
        QTRY_COMPARE(m_store->projects().first().active, std::optional(activeAfter));
        QCOMPARE(readFile(dir(u"app/.env"_s)), envAfter);
        QCOMPARE(stored(project, u"default"_s), defaultAfter);
        // Staging is the source of the switch and must not change whichever button is pressed.
        // Edits saved to the wrong profile would show here.
        QCOMPARE(stored(project, u"staging"_s), u"A=2\n"_s);
    }

    void writeFailureAlert()
    {
        addProject(u"gone"_s);
        // Without the folder the write fails for any user, even for root, whom missing permissions
        // wouldn't stop.
        QVERIFY(QDir(dir(u"gone"_s)).removeRecursively());
        QTest::mouseClick(segment(u"gone"_s, u"staging"_s), Qt::LeftButton);
        QTRY_VERIFY(openWindow<QMessageBox>(u"writeFailureAlert"_s));
        QMessageBox* alert = openWindow<QMessageBox>(u"writeFailureAlert"_s);
        QCOMPARE(alert->text(), u"Couldn't write gone/.env"_s);
        QCOMPARE(alert->informativeText(), u"Check the folder still exists and is writable."_s);
        alert->findChild<QAbstractButton*>(u"okButton"_s)->click();
        QTRY_VERIFY(!openWindow<QMessageBox>(u"writeFailureAlert"_s));
        // The active profile changes only with a write that worked. Otherwise the panel would
        // light staging although no .env holds its text.
        QCOMPARE(m_store->projects().first().active, std::optional(u"default"_s));
    }

    void removeFromRow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("removed");
        QTest::addRow("Remove Project and Its Profiles") << u"removeButton"_s << true;
        QTest::addRow("Cancel") << u"cancelButton"_s << false;
    }

    void removeFromRow()
    {
        QFETCH(QString, button);
        QFETCH(bool, removed);
        // This copy still has what is needed to look the profiles up in the keyring once the store
        // has forgotten the project.
        const Project project = addProject(u"app"_s);
        row(u"app"_s)->findChild<QAbstractButton*>(u"removeButton"_s)->click();
        QTRY_VERIFY(openWindow<QMessageBox>(u"removeProjectAlert"_s));
        QMessageBox* alert = openWindow<QMessageBox>(u"removeProjectAlert"_s);
        QCOMPARE(alert->text(), u"Remove app?"_s);
        QCOMPARE(alert->informativeText(),
                 u"Its profiles are deleted from the keyring. The project's .env file stays as "
                 u"it is."_s);
        alert->findChild<QAbstractButton*>(button)->click();
        QTRY_COMPARE(m_store->projects().isEmpty(), removed);
        // After Cancel the list is right from the first look, so a removal made by mistake is
        // given a moment to show before the list is compared again.
        QTest::qWait(50);
        QCOMPARE(m_store->projects().isEmpty(), removed);
        QCOMPARE(stored(project, u"staging"_s), removed ? u"<none>"_s : u"A=2\n"_s);
        // The alert promises that .env stays, so it is compared after a removal as well as after
        // Cancel.
        QCOMPARE(readFile(dir(u"app/.env"_s)), QByteArray("A=1\n"));
    }

    void profileFilesOnDisk_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("moved");
        QTest::addRow("Move to Trash") << u"trashButton"_s << true;
        QTest::addRow("Cancel") << u"cancelButton"_s << false;
    }

    // The files the profiles came from are named under the row, and go to the trash only
    // once the user said so; .env stays, and the protected profile's file asks no password.
    void profileFilesOnDisk()
    {
        QFETCH(QString, button);
        QFETCH(bool, moved);
        // The desktop's trash lies in this folder, with the files themselves under "files". It is
        // emptied first because the row that moves the files runs before the one that cancels,
        // which would otherwise find the .env.staging of the earlier row.
        const QString trash = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + u"/Trash"_s;
        QDir(trash).removeRecursively();
        addProjectLeavingFiles(u"app"_s, {{u".env.production"_s, "A=prod\n"}});
        // Changed after the import: the keyring has A=2, while the file has a further line. The
        // tooltip and the alert have to name this file as different, and not .env.production,
        // which is still as imported.
        writeFile(dir(u"app/.env.staging"_s), "A=2\nLOCAL=1\n");
        QSignalSpy refreshed(m_store.get(), &Store::warningsChanged);
        m_store->refreshWarnings();
        QVERIFY(refreshed.wait(10000));

        auto* line = row(u"app"_s)->findChild<WarningLine*>(u"filesOnDiskLine"_s);
        QVERIFY(line && line->isVisibleTo(row(u"app"_s)));
        QCOMPARE(line->text(), u"2 profile files still on disk"_s);
        QCOMPARE(line->toolTip(),
                 u"Their texts are in the keyring, but anyone who can read the folder can read "
                 u"these files: .env.production and .env.staging. .env.staging is not the same as "
                 u"the stored text."_s);
        saveScreenshot(row(u"app"_s), u"row-profile-files-on-disk"_s);
        auto* action = row(u"app"_s)->findChild<QAbstractButton*>(u"trashFilesButton"_s);
        QVERIFY(action && action->isVisibleTo(row(u"app"_s)));
        QCOMPARE(action->text(), u"Move to Trash\u2026"_s);
        action->click();
        QTRY_VERIFY(openWindow<QMessageBox>(u"trashFilesAlert"_s));
        QMessageBox* alert = openWindow<QMessageBox>(u"trashFilesAlert"_s);
        QCOMPARE(alert->text(), u"Move 2 profile files of app to the Trash?"_s);
        QCOMPARE(alert->informativeText(),
                 u"The keyring holds the profiles\u2019 texts. .env.production and .env.staging "
                 u"go to the Trash, from where a file manager can put them back; .env stays."
                 u"\n\n.env.staging is not the same as the stored text."_s);
        saveScreenshot(alert, u"alert-trash-profile-files"_s);
        alert->findChild<QAbstractButton*>(button)->click();
        QTRY_VERIFY(!openWindow<QMessageBox>(u"trashFilesAlert"_s));
        QTRY_COMPARE(QFileInfo::exists(dir(u"app/.env.production"_s)), !moved);
        QCOMPARE(QFileInfo::exists(dir(u"app/.env.staging"_s)), !moved);
        // The file in the trash has the LOCAL=1 line, which the keyring never had, so putting the
        // file back returns that line too.
        QCOMPARE(readFile(trash + u"/files/.env.staging"_s),
                 moved ? QByteArray("A=2\nLOCAL=1\n") : QByteArray());
        QCOMPARE(readFile(dir(u"app/.env"_s)), QByteArray("A=1\n"));
        QVERIFY(!findPasswordDialog());
        QCOMPARE(line->isVisibleTo(row(u"app"_s)), !moved);
        QVERIFY(!openWindow<QMessageBox>(u"trashFailureAlert"_s));
    }

    // The row's buttons show under the pointer and while either has the keyboard focus; at rest
    // they are transparent but there, so Tab and a screen reader still reach them.
    void rowButtonsShowOnHoverAndFocus()
    {
        addProject(u"app"_s);
        ProjectRow* projectRow = row(u"app"_s);
        auto* reveal = projectRow->findChild<QWidget*>(u"revealButton"_s);
        auto* remove = projectRow->findChild<QWidget*>(u"removeButton"_s);
        auto* name = projectRow->findChild<QWidget*>(u"projectName"_s);
        // The buttons fade through a graphics effect and are not hidden. The result of the cast is
        // used unchecked, so each button needs its opacity effect from the start.
        const auto opacity = [](const QWidget* button) {
            return qobject_cast<QGraphicsOpacityEffect*>(button->graphicsEffect())->opacity();
        };
        QVERIFY(reveal->isVisible());
        QCOMPARE(reveal->focusPolicy(), Qt::TabFocus);
        QCOMPARE(opacity(reveal), 0.0);
        QCOMPARE(opacity(remove), 0.0);
        // Kept to show that the buttons take up their room at rest too. If they were hidden, the
        // name would shift or shrink as they appear.
        const QRect nameBefore = name->geometry();
        // The events are made by hand and sent straight to the row, so the result doesn't hang on
        // where the real pointer is. Entering goes from (-1, -1), outside the row, to (5, 5)
        // inside it; leaving goes the other way.
        QHoverEvent hoverEnter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
        QApplication::sendEvent(projectRow, &hoverEnter);
        QCOMPARE(opacity(reveal), 1.0);
        QCOMPARE(opacity(remove), 1.0);
        QCOMPARE(reveal->toolTip(), u"Show in File Manager"_s);
        QCOMPARE(name->geometry(), nameBefore);
        QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(5, 5));
        QApplication::sendEvent(projectRow, &hoverLeave);
        QCOMPARE(opacity(reveal), 0.0);

        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        // The focus is on one of the buttons, yet both have to show. Focus on a segment of the
        // same row, further down, must not be enough.
        remove->setFocus(Qt::TabFocusReason);
        QCOMPARE(opacity(reveal), 1.0);
        QCOMPARE(opacity(remove), 1.0);
        segment(u"app"_s, u"staging"_s)->setFocus(Qt::TabFocusReason);
        QCOMPARE(opacity(remove), 0.0);
        saveScreenshot(projectRow, u"row-at-rest"_s);
    }

    // Tab visits every segment and both actions of every row, then the footer, and comes back
    // round; every stop has a name a screen reader can say.
    void tabReachesEveryControl()
    {
        addProject(u"api"_s, {{u".env.production"_s, "P=1\n"}});
        addProject(u"web"_s);
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        // The walk starts on the last stop, so the first Tab has to wrap round to the first
        // segment. Coming back to this row ends the loop, which shows that the chain is closed.
        m_view->findChild<QWidget*>(u"quitRow"_s)->setFocus(Qt::TabFocusReason);
        QStringList visited;
        // A bound for a chain that never comes back to the quit row; 12 stops are expected before
        // it.
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            // Either name will do: one set on the widget, or one its accessible interface works
            // out, as Qt does from a button's text.
            QVERIFY2(!focused->accessibleName().isEmpty() ||
                         !QAccessible::queryAccessibleInterface(focused)
                              ->text(QAccessible::Name)
                              .isEmpty(),
                     qPrintable(focused->objectName()));
            QString stop = focused->objectName();
            // Object names repeat from row to row, so the project is put in front: "removeButton"
            // becomes "api/removeButton". The stops of the footer belong to no row and keep their
            // plain names.
            for (const QString& project : {u"api"_s, u"web"_s}) {
                if (row(project)->isAncestorOf(focused)) {
                    stop.prepend(project + u'/');
                }
            }
            if (stop == u"quitRow") {
                break;
            }
            visited.append(stop);
        }
        QStringList expected;
        for (const Project& project : m_store->projects()) {
            for (const QString& profile : project.profiles) {
                expected << project.name + u"/segment:"_s + profile;
            }
            expected << project.name + u"/revealButton"_s << project.name + u"/removeButton"_s;
        }
        expected << u"addProjectRow"_s << u"editProfilesRow"_s << u"settingsRow"_s;
        // "api" has 3 segments and 2 buttons, "web" has 2 and 2, and the footer adds 3: 5 + 4 + 3
        // = 12. The quit row ends the walk and isn't in the list. The fixed number keeps a store
        // with too few profiles from shortening both lists alike.
        QCOMPARE(expected.size(), 12);
        QCOMPARE(visited, expected);
    }

    // A panel too tall for its list, opened for the first time: Tab from the first project
    // reaches the last one and Backtab from the footer comes to it too, whether pressed at once
    // or once the panel has settled, and the list then scrolls over every row.
    void keyboardReachesEveryRowOfALongList_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<bool>("reopened");
        QTest::addRow("tab from the first project, at once") << true << false << false;
        QTest::addRow("tab from the first project, settled") << true << true << false;
        QTest::addRow("backtab from the footer, at once") << false << false << false;
        QTest::addRow("backtab from the footer, settled") << false << true << false;
        QTest::addRow("tab, opened a second time, at once") << true << false << true;
        QTest::addRow("backtab, opened a second time, at once") << false << false << true;
    }

    void keyboardReachesEveryRowOfALongList()
    {
        QFETCH(bool, forward);
        QFETCH(bool, settled);
        QFETCH(bool, reopened);
        QStringList names;
        for (int i = 0; i < 30; ++i) {
            // Gives p00 to p29. The leading zero keeps the order by name the same as the order of
            // adding.
            names.append(u"p%1"_s.arg(i, 2, 10, QChar(u'0')));
            // One refresh for all thirty follows the loop, while addProject() would wait for one
            // with each project.
            addProjectLeavingFiles(names.last());
        }
        QSignalSpy refreshed(m_store.get(), &Store::warningsChanged);
        m_store->refreshWarnings();
        QVERIFY(refreshed.wait(10000));

        // A new panel on the filled store: the one of init() was already open while the projects
        // were added, and this test is about a panel opened with a long list.
        MenuView view(*m_store, 360, 460);
        const auto rowOf = [&view](const QString& name) {
            return view.findChild<ProjectRow*>(u"projectRow:"_s + name);
        };
        view.show();
        // The first showing has to come to its end, with the last row visible, before the panel is
        // closed. After the second showing the rows out of sight have to wait again, as the check
        // below expects.
        if (reopened) {
            QTRY_VERIFY(rowOf(names.last())->isVisible());
            view.hide();
            view.show();
        }
        if (settled) {
            view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&view));
            QTRY_VERIFY(rowOf(names.last())->isVisible());
        } else {
            // Nothing has been painted yet: the rows out of sight wait for that.
            QVERIFY(!rowOf(names.last())->isVisible());
        }

        QWidget* start =
            forward ? static_cast<QWidget*>(
                          rowOf(names.first())->findChild<ProfileSegment*>(u"segment:default"_s))
                    : view.findChild<QWidget*>(u"addProjectRow"_s);
        start->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // The window's own focus widget is asked for and not the application's. The application
        // has none while no window is active, which can be so when the keys are pressed at once.
        QCOMPARE(view.focusWidget(), start);
        ProjectRow* last = rowOf(names.last());
        const Qt::Key key = forward ? Qt::Key_Tab : Qt::Key_Backtab;
        // With two segments and two buttons to a row, the 29 rows before the last take 29 x 4 =
        // 116 presses. 200 leaves room for more stops and still ends a walk that gets nowhere.
        for (int i = 0; i < 200 && !last->isAncestorOf(view.focusWidget()); ++i) {
            QTest::keyClick(view.focusWidget(), key);
        }
        QVERIFY2(last->isAncestorOf(view.focusWidget()),
                 qPrintable(view.focusWidget()->objectName()));

        // Every row in its own place, one under the other, and the list's range reaches the
        // last of them, which is in view with the focus on it.
        QTRY_VERIFY(std::ranges::all_of(view.findChildren<ProjectRow*>(), &QWidget::isVisible));
        auto* list = view.findChild<QScrollArea*>(u"projectList"_s);
        const QWidget* content = list->widget();
        // bottom() is the last pixel line inside a rectangle. Starting at -1 lets the first row
        // begin at 0, and a row from 0 to 99 may be followed by one from 100, while an overlap or
        // two rows in one place fail.
        int previousBottom = -1;
        for (const QString& name : std::as_const(names)) {
            const QRect place = rowOf(name)->geometry();
            QVERIFY2(place.height() > 0 && place.top() > previousBottom, qPrintable(name));
            previousBottom = place.bottom();
        }
        // The range follows the layout a little later, so it is polled. It has to be the part of
        // the content that doesn't fit: 3000 pixels of rows in a viewport of 300 would make 2700.
        // Less would leave the last rows out of reach.
        QTRY_COMPARE(list->verticalScrollBar()->maximum(),
                     content->height() - list->viewport()->height());
        QVERIFY(previousBottom < content->height());
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        // The widget's rectangle is brought into the viewport's coordinates, which takes the
        // scrolling into account. The whole widget has to be in view, not just an edge of it.
        const QRect focusedInViewport(view.focusWidget()->mapTo(list->viewport(), QPoint(0, 0)),
                                      view.focusWidget()->size());
        QVERIFY(list->viewport()->rect().contains(focusedInViewport));
    }

    // A switch and a removal done with the keyboard alone.
    void keyboardSwitchAndRemoval()
    {
        addProject(u"app"_s);
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        // Presses Tab until the target has the focus, 30 times at most. The keys go to the widget
        // with the focus, as those of a real keyboard do, or to the window while nothing has it. A
        // target that has the focus already takes no key.
        const auto tabTo = [](QWidget* window, const QWidget* target) {
            for (int i = 0; i < 30 && QApplication::focusWidget() != target; ++i) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                                Qt::Key_Tab);
            }
            return QApplication::focusWidget() == target;
        };
        QVERIFY(tabTo(m_view.get(), segment(u"app"_s, u"staging"_s)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(m_store->projects().first().active, std::optional(u"staging"_s));
        QCOMPARE(readFile(dir(u"app/.env"_s)), QByteArray("A=2\n"));
        // The switch updated the row in place: the focus stayed on the segment.
        QCOMPARE(QApplication::focusWidget(), segment(u"app"_s, u"staging"_s));

        QVERIFY(tabTo(m_view.get(), row(u"app"_s)->findChild<QWidget*>(u"removeButton"_s)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(openWindow<QMessageBox>(u"removeProjectAlert"_s));
        QMessageBox* alert = openWindow<QMessageBox>(u"removeProjectAlert"_s);
        // The alert is a window of its own. Until it is active the focus may still be in the
        // panel, and the Tab keys would go there.
        alert->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(alert));
        QVERIFY(tabTo(alert, alert->findChild<QWidget*>(u"removeButton"_s)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(m_store->projects().isEmpty());
        // The row goes after the project has left the store, so its absence is polled as well.
        QTRY_VERIFY(!row(u"app"_s));
    }

    // The panel is a window to a screen reader, and nothing it lets the keyboard reach is
    // without a name, whatever the rows hold.
    void accessibleTreeNamesEveryFocusableElement()
    {
        addProject(u"api"_s, {{u".env.production"_s, "P=1\n"}, {u".env.example"_s, "A=\nB=\n"}});
        // Together with the variable missing from .env, this edit brings up the parts of a row
        // that show only with a warning, so that they are walked too.
        writeFile(dir(u"api/.env"_s), "A=1\nEDITED=1\n");
        QSignalSpy refreshed(m_store.get(), &Store::warningsChanged);
        m_store->refreshWarnings();
        QVERIFY(refreshed.wait(10000));
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(m_view.get());
        QVERIFY(panel);
        QCOMPARE(panel->role(), QAccessible::Window);
        QCOMPARE(panel->text(QAccessible::Name), u"Quorvel"_s);
        QStringList unnamed;
        int focusable = 0;
        // A std::function, because the lambda has to call itself by name. It stops at an invisible
        // node, leaving out what is below, and collects the nodes without a name so that a failure
        // lists them all.
        std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* node) {
            if (!node || node->state().invisible) {
                return;
            }
            if (node->state().focusable) {
                ++focusable;
                if (node->text(QAccessible::Name).trimmed().isEmpty()) {
                    unnamed.append(node->object() ? node->object()->objectName() : u"?"_s);
                }
            }
            for (int i = 0; i < node->childCount(); ++i) {
                visit(node->child(i));
            }
        };
        visit(panel);
        // Three segments, the row's two buttons and the four footer rows make 9 without counting
        // the warnings. The bound shows that the walk did reach the controls, since an empty tree
        // would have no unnamed node either.
        QVERIFY(focusable >= 8);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
    }

    // A store signal updates rows in place: the focused control, the row objects and the
    // scroll position are the same afterwards, and a signal about nothing the rows show
    // touches none of them.
    void refreshKeepsFocusAndScroll()
    {
        for (int i = 0; i < 12; ++i) {
            addProject(u"p%1"_s.arg(i, 2, 10, QChar(u'0')));
        }
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        auto* list = m_view->findChild<QScrollArea*>(u"projectList"_s);
        QVERIFY(list->verticalScrollBar()->isVisible());
        // A row near the end, so that giving it the focus scrolls the list. At position 0 a list
        // that had been thrown back to its top would look the same as one left alone.
        ProfileSegment* deep = segment(u"p10"_s, u"staging"_s);
        deep->setFocus(Qt::TabFocusReason);
        const int scrolled = list->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        // Each pointer turns null when its row is deleted. A row built anew under the same name is
        // thus told from one updated in place, even if it came to lie at the old address.
        QList<QPointer<ProjectRow>> rows;
        for (int i = 0; i < 12; ++i) {
            rows.append(row(u"p%1"_s.arg(i, 2, 10, QChar(u'0'))));
        }

        writeFile(dir(u"p03/.env"_s), "A=1\nEDITED=1\n");
        m_store->refreshWarnings();
        // A refresh under way when the file was written announces first what it found before;
        // the one after it finds the edit.
        QTRY_VERIFY_WITH_TIMEOUT(
            row(u"p03"_s)->findChild<QWidget*>(u"saveToActiveButton"_s)->isVisible(), 10000);
        // Launch at login shows only in the settings menu, so this is the change that concerns
        // nothing in the rows.
        m_store->setLaunchAtLogin(true);
        // A row given up with deleteLater() would still be alive here. Carrying out the pending
        // deletions now makes the pointers below tell the truth.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(QApplication::focusWidget(), deep);
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(rows[i].data(), row(u"p%1"_s.arg(i, 2, 10, QChar(u'0'))));
        }
    }

    // The symbols, texts and capsules follow a switch between light and dark while the panel is
    // open: each stands out from the panel's background by at least 3:1.
    void followsPaletteSwitch_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        QTest::addRow("dark") << QColor(0x2b, 0x2b, 0x2b) << QColor(0xee, 0xee, 0xee);
        QTest::addRow("light") << QColor(0xf4, 0xf4, 0xf4) << QColor(0x20, 0x20, 0x20);
    }

    void followsPaletteSwitch()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        addProject(u"app"_s);
        const QPalette before = QApplication::palette();
        QPalette palette = before;
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::Base, QPalette::Button}) {
            palette.setColor(role, window);
        }
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(role, text);
        }
        QApplication::setPalette(palette);
        // The palette belongs to the whole application. A failed check returns from the function
        // at once, and the guard puts the old palette back even then, so later tests aren't run in
        // these colours.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        QCoreApplication::processEvents();

        // The strongest contrast any pixel of the area has with the background.
        const auto strongest = [&](QWidget* widget, const QRect& area) {
            // The picture is in device pixels while the area is in the widget's own units, hence
            // the factor. At a ratio of 2 the columns 8 to 29 become 16 to 58.
            const QImage image = widget->grab().toImage();
            const qreal ratio = image.devicePixelRatio();
            // The lowest ratio there is, that of two equal colours, so an area with nothing drawn
            // in it gives 1 and fails the check for 3.
            qreal best = 1;
            for (int y = int(area.top() * ratio); y <= int(area.bottom() * ratio); ++y) {
                for (int x = int(area.left() * ratio); x <= int(area.right() * ratio); ++x) {
                    best = qMax(best, contrastRatio(image.pixelColor(x, y), window));
                }
            }
            return best;
        };
        for (const QString& footerRow :
             {u"addProjectRow"_s, u"editProfilesRow"_s, u"settingsRow"_s, u"quitRow"_s}) {
            auto* widget = m_view->findChild<QWidget*>(footerRow);
            // The square at the row's left end, apart from the rest of the row, so that the
            // contrast of its label can't make up for a symbol that stayed in the old colour.
            QVERIFY2(strongest(widget, QRect(8, 4, 22, 22)) >= 3.0, qPrintable(footerRow));
        }
        auto* path = row(u"app"_s)->findChild<QLabel*>(u"projectPath"_s);
        const QColor pathColour = path->palette().color(QPalette::WindowText);
        // rgb() leaves the alpha out, so this compares the colour alone: the path uses the new
        // text colour. That it is fainter than the name comes from its alpha, which is checked
        // next.
        QCOMPARE(pathColour.rgb(), text.rgb());
        QVERIFY(pathColour.alphaF() < 1.0);
        saveScreenshot(m_view.get(),
                       u"panel-palette-"_s + QString::fromLatin1(QTest::currentDataTag()));
    }

    void clickingTheLitSegmentDoesNothing()
    {
        addProject(u"app"_s);
        // With this edit a click taken as a switch would bring up the alert about unsaved edits or
        // replace .env. With neither, the click on the active segment was dropped before either
        // could happen.
        writeFile(dir(u"app/.env"_s), "A=1\nEDIT=1\n");
        QTest::mouseClick(segment(u"app"_s, u"default"_s), Qt::LeftButton);
        QTest::qWait(100);
        QVERIFY(!openWindow<QMessageBox>(u"unsavedEditsAlert"_s));
        QCOMPARE(readFile(dir(u"app/.env"_s)), QByteArray("A=1\nEDIT=1\n"));
    }
};

// Widgets need a QApplication, which this macro sets up before it runs the tests.
QTEST_MAIN(MenuViewTest)
#include "tst_menuview.moc"
