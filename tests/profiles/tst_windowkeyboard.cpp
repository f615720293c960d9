// The profiles window at the size of a real desk, a hundred projects, met with the keyboard
// alone: how many presses of Tab and F6 lead from the sidebar to the editor and back, the arrows
// and typed letters in the sidebar, and Control+F to filter the projects. Wherever a key leads,
// the keyboard stays in the window. Set QUORVEL_SCREENSHOTS to a folder to keep pictures.
#include "EnvTextView.h"
#include "MemorySecretStore.h"
#include "ProfileEditor.h"
#include "ProfilesView.h"
#include "Screenshot.h"
#include "SectionHeader.h"
#include "SidebarRow.h"
#include "Store.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int projectCount = 100;

// A hundred projects, most of them numbered; a few have names of their own for the letters to
// find, and one of them a production profile.
QStringList projectNames()
{
    QStringList names;
    for (int i = 0; i < projectCount - 4; ++i) {
        names.append(u"service-%1"_s.arg(i, 2, 10, QChar(u'0')));
    }
    names.insert(10, u"billing"_s);
    names.insert(40, u"web"_s);
    names.insert(41, u"worker"_s);
    names.append(u"zeta"_s);
    return names;
}

} // namespace

class WindowKeyboardTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<ProfilesView> m_view;

    QString dir(const QString& relative) const { return m_root->path() + u'/' + relative; }

    void addProject(const QString& name)
    {
        const QString folder = dir(name);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.staging"_s, "A=2\n");
        if (name == u"worker") {
            writeFile(folder + u"/.env.production"_s, "A=3\n");
        }
        m_store->addProject(folder);
    }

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

    SectionHeader* header(const QString& project) const
    {
        for (QWidget* line : lines()) {
            if (auto* each = qobject_cast<SectionHeader*>(line);
                each && each->projectName() == project) {
                return each;
            }
        }
        return nullptr;
    }

    SidebarRow* row(const QString& project, const QString& profile) const
    {
        bool inSection = false;
        for (QWidget* line : lines()) {
            if (auto* each = qobject_cast<SectionHeader*>(line)) {
                inSection = each->projectName() == project;
            } else if (auto* each = qobject_cast<SidebarRow*>(line);
                       inSection && each && each->name() == profile) {
                return each;
            }
        }
        return nullptr;
    }

    // "project/profile" for a row, "# project" for a header, what else has the keyboard by its
    // object name, and "nothing" when the keyboard has gone from the window.
    QString focusName() const
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != m_view.get()) {
            return u"nothing"_s;
        }
        if (auto* each = qobject_cast<SectionHeader*>(focus)) {
            return u"# "_s + each->projectName();
        }
        if (auto* each = qobject_cast<SidebarRow*>(focus)) {
            QString project;
            for (QWidget* line : lines()) {
                if (auto* head = qobject_cast<SectionHeader*>(line)) {
                    project = head->projectName();
                }
                if (line == each) {
                    return project + u'/' + each->name();
                }
            }
        }
        return focus->objectName();
    }

    // The project of every header in sight, top to bottom.
    QStringList shownProjects() const
    {
        QStringList shown;
        for (QWidget* line : lines()) {
            if (auto* each = qobject_cast<SectionHeader*>(line); each && !each->isHidden()) {
                shown.append(each->projectName());
            }
        }
        return shown;
    }

    int shownRows() const
    {
        int shown = 0;
        for (QWidget* line : lines()) {
            shown += qobject_cast<SidebarRow*>(line) && !line->isHidden() ? 1 : 0;
        }
        return shown;
    }

    // Presses the key in whatever has the keyboard until it reaches the widget named; the number
    // of presses, or -1 when the keyboard left the window or 300 presses did not reach it.
    int pressesUntil(const QString& target, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        for (int presses = 0; presses <= 300; ++presses) {
            const QString now = focusName();
            if (now == target) {
                return presses;
            }
            if (now == u"nothing") {
                return -1;
            }
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        }
        return -1;
    }

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, key, modifiers);
    }

    static void type(const QString& text)
    {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClicks(focus, text);
    }

    bool isInSight(const QWidget* line) const
    {
        const QWidget* viewport = m_view->findChild<QScrollArea*>(u"sidebar"_s)->viewport();
        return line &&
               viewport->rect().contains(QRect(line->mapTo(viewport, QPoint(0, 0)), line->size()));
    }

    // The editor in sight; one that was left lives on unnamed until the event loop deletes it.
    ProfileEditor* editor() const { return m_view->findChild<ProfileEditor*>(u"profileEditor"_s); }

    // Gives the keyboard to the line as a click does, without choosing a row.
    void focusLine(QWidget* line)
    {
        QVERIFY(line);
        line->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), line);
    }

    void chooseRow(const QString& project, const QString& profile)
    {
        SidebarRow* chosen = row(project, profile);
        QVERIFY(chosen);
        QTest::mouseClick(chosen, Qt::LeftButton, {}, QPoint(40, chosen->height() / 2));
        QVERIFY(editor());
        QCOMPARE(QApplication::focusWidget(), chosen);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        // The subject is the keyboard: the texts are kept in memory, and git is left out, which
        // would be asked about every folder again each time a project is added.
        StoreServices services = testStoreServices(dir(u"config"_s));
        services.secrets = std::make_unique<MemorySecretStore>();
        services.keyringWatcher.reset();
        services.gitProgram = dir(u"no-git"_s);
        m_store = std::make_unique<Store>(QList<Project>{}, std::move(services));
        for (const QString& name : projectNames()) {
            addProject(name);
        }
        QCOMPARE(m_store->projects().size(), projectCount);
    }

    void init()
    {
        m_view = std::make_unique<ProfilesView>(*m_store);
        m_view->resize(900, 560);
        m_view->show();
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }

    void cleanup() { m_view.reset(); }

    void cleanupTestCase()
    {
        m_store.reset();
        m_root.reset();
    }

    // The sidebar is one stop of Tab however many projects it lists: from the chosen row the
    // editor's first button is one press away, and back again; from a project's header, Tab
    // first visits that header's own two buttons.
    void tabFromTheSidebar_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("fromHeader");
        QTest::addColumn<int>("tabs");
        QTest::addRow("first row") << u"service-00"_s << u"default"_s << false << 1;
        QTest::addRow("row halfway") << u"web"_s << u"staging"_s << false << 1;
        QTest::addRow("last row") << u"zeta"_s << u"staging"_s << false << 1;
        QTest::addRow("header halfway") << u"web"_s << u"staging"_s << true << 3;
        QTest::addRow("first header") << u"service-00"_s << u"default"_s << true << 3;
    }

    void tabFromTheSidebar()
    {
        QFETCH(QString, project);
        QFETCH(QString, profile);
        QFETCH(bool, fromHeader);
        QFETCH(int, tabs);
        chooseRow(project, profile);
        if (fromHeader) {
            press(Qt::Key_Left);
            QCOMPARE(focusName(), u"# "_s + project);
        }
        const QString start = focusName();
        QCOMPARE(pressesUntil(u"addVariableButton"_s, Qt::Key_Tab), tabs);
        QCOMPARE(pressesUntil(start, Qt::Key_Backtab, Qt::ShiftModifier), tabs);
        if (fromHeader) {
            press(Qt::Key_Tab);
            QCOMPARE(focusName(), u"newProfileButton"_s);
            QCOMPARE(QApplication::focusWidget()->parentWidget(), header(project));
            press(Qt::Key_Tab);
            QCOMPARE(focusName(), u"projectMenuButton"_s);
        }
        // From the button before the sidebar, Tab comes to the line it left, not to the top.
        m_view->findChild<QWidget*>(u"addProjectButton"_s)->setFocus(Qt::TabFocusReason);
        QCOMPARE(pressesUntil(start, Qt::Key_Tab), 1);
    }

    // F6 and Shift+F6 go between the two panes in one press, each time back to where the
    // keyboard was in the pane.
    void panesByF6_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addRow("F6") << int(Qt::NoModifier);
        QTest::addRow("Shift+F6") << int(Qt::ShiftModifier);
    }

    void panesByF6()
    {
        QFETCH(int, modifiers);
        const auto with = Qt::KeyboardModifiers(modifiers);
        chooseRow(u"web"_s, u"staging"_s);
        QCOMPARE(pressesUntil(u"envTextView"_s, Qt::Key_F6, with), 1);
        QCOMPARE(pressesUntil(u"web/staging"_s, Qt::Key_F6, with), 1);

        // From the toolbar to the sidebar and back to the same button.
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), u"compareButton"_s);
        QCOMPARE(pressesUntil(u"web/staging"_s, Qt::Key_F6, with), 1);
        QCOMPARE(pressesUntil(u"compareButton"_s, Qt::Key_F6, with), 1);

        // A header the keyboard was on is where F6 comes back to.
        QCOMPARE(pressesUntil(u"web/staging"_s, Qt::Key_F6, with), 1);
        press(Qt::Key_Left);
        QCOMPARE(focusName(), u"# web"_s);
        press(Qt::Key_F6, with);
        QCOMPARE(focusName(), u"compareButton"_s);
        press(Qt::Key_F6, with);
        QCOMPARE(focusName(), u"# web"_s);
        saveScreenshot(m_view.get(), u"keyboard-header"_s);
    }

    // With no editor, the detail pane has nothing to take the keyboard: F6 leaves it where it is.
    void f6WithoutAnEditor()
    {
        focusLine(header(u"web"_s));
        press(Qt::Key_F6);
        QCOMPARE(focusName(), u"# web"_s);
        QVERIFY(!editor());
    }

    // Control+S saves from the sidebar as from the text.
    void savingFromTheSidebar()
    {
        chooseRow(u"billing"_s, u"staging"_s);
        press(Qt::Key_F6);
        QCOMPARE(focusName(), u"envTextView"_s);
        press(Qt::Key_End, Qt::ControlModifier);
        type(u"B=1"_s);
        press(Qt::Key_F6);
        QCOMPARE(focusName(), u"billing/staging"_s);
        press(Qt::Key_S, Qt::ControlModifier);
        const std::optional<Project> billing = [this]() -> std::optional<Project> {
            for (const Project& project : m_store->projects()) {
                if (project.name == u"billing") {
                    return project;
                }
            }
            return std::nullopt;
        }();
        QVERIFY(billing);
        QTRY_COMPARE(m_store->readProfile(billing->id, u"staging"_s).text.value_or(u"<none>"_s),
                     u"A=2\nB=1"_s);
        QVERIFY(m_store->saveProfile(u"A=2\n"_s, u"staging"_s, billing->id));
    }

    // Where each key leads from a line, and what it chooses: Up and Down walk the rows across
    // the projects, passing over the headers; Left steps out to the project's header, where Up
    // and Down walk the headers; Right steps back in.
    void arrows_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("chosen");
        QTest::addRow("Down in a project")
            << u"web/default"_s << int(Qt::Key_Down) << u"web/staging"_s << u"web/staging"_s;
        QTest::addRow("Down past a header")
            << u"web/staging"_s << int(Qt::Key_Down) << u"worker/default"_s << u"worker/default"_s;
        QTest::addRow("Up past a header")
            << u"worker/default"_s << int(Qt::Key_Up) << u"web/staging"_s << u"web/staging"_s;
        QTest::addRow("Up at the top") << u"service-00/default"_s << int(Qt::Key_Up)
                                       << u"service-00/default"_s << u"service-00/default"_s;
        QTest::addRow("Down at the bottom")
            << u"zeta/staging"_s << int(Qt::Key_Down) << u"zeta/staging"_s << u"zeta/staging"_s;
        QTest::addRow("Home") << u"web/staging"_s << int(Qt::Key_Home) << u"service-00/default"_s
                              << u"service-00/default"_s;
        QTest::addRow("End") << u"web/staging"_s << int(Qt::Key_End) << u"zeta/staging"_s
                             << u"zeta/staging"_s;
        QTest::addRow("Left to the header")
            << u"web/staging"_s << int(Qt::Key_Left) << u"# web"_s << u"web/staging"_s;
        QTest::addRow("Left on a header")
            << u"# web"_s << int(Qt::Key_Left) << u"# web"_s << u"web/staging"_s;
        QTest::addRow("Down among headers")
            << u"# web"_s << int(Qt::Key_Down) << u"# worker"_s << u"web/staging"_s;
        QTest::addRow("Up among headers")
            << u"# web"_s << int(Qt::Key_Up) << u"# service-38"_s << u"web/staging"_s;
        QTest::addRow("End among headers")
            << u"# web"_s << int(Qt::Key_End) << u"# zeta"_s << u"web/staging"_s;
        QTest::addRow("Right into the project")
            << u"# worker"_s << int(Qt::Key_Right) << u"worker/default"_s << u"worker/default"_s;
        QTest::addRow("Right on a row")
            << u"web/staging"_s << int(Qt::Key_Right) << u"web/staging"_s << u"web/staging"_s;
    }

    void arrows()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        QFETCH(QString, chosen);
        // Chosen first: web/staging, or the row itself when the walk starts from a row.
        const QString first = from.startsWith(u"# "_s) ? u"web/staging"_s : from;
        chooseRow(first.section(u'/', 0, 0), first.section(u'/', 1));
        if (from.startsWith(u"# "_s)) {
            focusLine(header(from.mid(2)));
        }
        QCOMPARE(focusName(), from);
        press(Qt::Key(key));
        QCOMPARE(focusName(), to);
        const ProfileEditor* shown = editor();
        QVERIFY(shown);
        QCOMPARE(shown->project().name + u'/' + shown->profile(), chosen);
        QVERIFY(isInSight(QApplication::focusWidget()));
    }

    // The page keys go as far as the sidebar shows at once, and back.
    void pageKeys()
    {
        chooseRow(u"service-00"_s, u"default"_s);
        const QWidget* viewport = m_view->findChild<QScrollArea*>(u"sidebar"_s)->viewport();
        press(Qt::Key_PageDown);
        QWidget* reached = QApplication::focusWidget();
        const auto* reachedRow = qobject_cast<SidebarRow*>(reached);
        QVERIFY(reachedRow);
        QWidget* first = row(u"service-00"_s, u"default"_s);
        const int distance = reached->y() - first->y();
        // Further than the next few rows, and not beyond a sidebar's height.
        QVERIFY2(distance > 4 * first->height(), qPrintable(QString::number(distance)));
        QVERIFY2(distance <= viewport->height(), qPrintable(QString::number(distance)));
        press(Qt::Key_PageUp);
        QCOMPARE(focusName(), u"service-00/default"_s);
    }

    // Letters typed in the sidebar find the next line whose name starts with them: a profile's
    // row, or a project's header.
    void typeToFind_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("to");
        QTest::addRow("a profile's name")
            << u"web/default"_s << QStringList{u"st"_s} << u"web/staging"_s;
        QTest::addRow("a project's name")
            << u"service-00/default"_s << QStringList{u"web"_s} << u"# web"_s;
        QTest::addRow("a longer name than a line before")
            << u"service-00/default"_s << QStringList{u"wo"_s} << u"# worker"_s;
        QTest::addRow("upper case")
            << u"service-00/default"_s << QStringList{u"BIL"_s} << u"# billing"_s;
        QTest::addRow("a letter again goes on")
            << u"web/default"_s << QStringList{u"ww"_s} << u"# worker"_s;
        QTest::addRow("round from the bottom")
            << u"zeta/default"_s << QStringList{u"s"_s} << u"zeta/staging"_s;
        QTest::addRow("round past the bottom")
            << u"zeta/staging"_s << QStringList{u"b"_s} << u"# billing"_s;
        QTest::addRow("a name nowhere")
            << u"web/default"_s << QStringList{u"xyz"_s} << u"web/default"_s;
        QTest::addRow("a pause starts anew")
            << u"web/default"_s << QStringList{u"s"_s, u"p"_s} << u"worker/production"_s;
        QTest::addRow("no pause goes on")
            << u"web/default"_s << QStringList{u"sp"_s} << u"web/staging"_s;
    }

    void typeToFind()
    {
        QFETCH(QString, from);
        QFETCH(QStringList, typed);
        QFETCH(QString, to);
        chooseRow(from.section(u'/', 0, 0), from.section(u'/', 1));
        auto* pause = m_view->findChild<QTimer*>(u"typeAheadReset"_s);
        QVERIFY(pause);
        for (qsizetype i = 0; i < typed.size(); ++i) {
            if (i > 0) {
                QSignalSpy paused(pause, &QTimer::timeout);
                QVERIFY(paused.wait());
            }
            type(typed.at(i));
        }
        QCOMPARE(focusName(), to);
        // A profile's row found is chosen, as the arrows choose it.
        const ProfileEditor* shown = editor();
        QVERIFY(shown);
        const QString chosen = to.startsWith(u"# "_s) ? from : to;
        QCOMPARE(shown->project().name + u'/' + shown->profile(), chosen);
    }

    // Control+F filters the projects by name, from anywhere in the window; Escape clears the
    // filter and brings the keyboard back to the sidebar line it left.
    void filter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addRow("one project") << u"bill"_s << QStringList{u"billing"_s};
        QTest::addRow("two projects") << u"W"_s << QStringList{u"web"_s, u"worker"_s};
        QTest::addRow("numbered") << u"service-9"_s
                                  << QStringList{u"service-90"_s, u"service-91"_s, u"service-92"_s,
                                                 u"service-93"_s, u"service-94"_s, u"service-95"_s};
        QTest::addRow("blanks around") << u"  zeta "_s << QStringList{u"zeta"_s};
    }

    void filter()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        chooseRow(u"service-00"_s, u"staging"_s);
        QCOMPARE(m_view->findChild<QLineEdit*>(u"projectFilter"_s)->isVisible(), false);
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focusName(), u"projectFilter"_s);
        type(typed);
        QCOMPARE(shownProjects(), shown);
        QCOMPARE(shownRows(), shown.size() * 2 + (shown.contains(u"worker"_s) ? 1 : 0));
        // What is left is in sight, from the top, once the sidebar is laid out again.
        QTRY_VERIFY(isInSight(header(shown.first())));
        saveScreenshot(m_view.get(),
                       u"keyboard-filter-"_s + QString::fromUtf8(QTest::currentDataTag()));

        // Down into what is left of the sidebar: its first row, not yet chosen.
        press(Qt::Key_Down);
        QCOMPARE(focusName(), shown.first() + u"/default"_s);
        QCOMPARE(editor()->project().name, u"service-00"_s);
        press(Qt::Key_Down);
        QCOMPARE(focusName(), shown.first() + u"/staging"_s);
        QCOMPARE(editor()->project().name, shown.first());
        // Letters and arrows pass over the projects out of sight.
        press(Qt::Key_End);
        QCOMPARE(focusName(), shown.last() + u"/staging"_s);
        press(Qt::Key_Home);
        QCOMPARE(focusName(), shown.first() + u"/default"_s);

        // Escape from a row clears the filter as well.
        press(Qt::Key_Escape);
        QCOMPARE(shownProjects().size(), projectCount);
        QCOMPARE(focusName(), shown.first() + u"/default"_s);
        QVERIFY(!m_view->findChild<QLineEdit*>(u"projectFilter"_s)->isVisible());
    }

    void filterClosedFromItsField()
    {
        chooseRow(u"web"_s, u"staging"_s);
        press(Qt::Key_F, Qt::ControlModifier);
        type(u"zz"_s);
        QCOMPARE(shownProjects(), QStringList{});
        auto* noMatch = m_view->findChild<QLabel*>(u"noMatchingProject"_s);
        QVERIFY(noMatch->isVisible());
        QApplication::processEvents();
        QCOMPARE(noMatch->text(), u"No project\u2019s name contains \u201Czz\u201D."_s);
        saveScreenshot(m_view.get(), u"keyboard-filter-none"_s);
        // Tab from the field passes over the hidden lines, to the editor.
        QCOMPARE(pressesUntil(u"addVariableButton"_s, Qt::Key_Tab), 1);
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focusName(), u"projectFilter"_s);
        QCOMPARE(m_view->findChild<QLineEdit*>(u"projectFilter"_s)->selectedText(), u"zz"_s);
        press(Qt::Key_Escape);
        QCOMPARE(shownProjects().size(), projectCount);
        QVERIFY(!noMatch->isVisible());
        QCOMPARE(focusName(), u"web/staging"_s);
        QCOMPARE(m_view->findChild<QLineEdit*>(u"projectFilter"_s)->text(), QString());
    }

    // Control+F is the window's, not only the sidebar's: from the text it opens the filter too,
    // and Tab goes on from the field to the first row left in sight.
    void filterFromTheText()
    {
        chooseRow(u"billing"_s, u"default"_s);
        press(Qt::Key_F6);
        QCOMPARE(focusName(), u"envTextView"_s);
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focusName(), u"projectFilter"_s);
        type(u"work"_s);
        QCOMPARE(shownProjects(), QStringList{u"worker"_s});
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), u"worker/default"_s);
        press(Qt::Key_Escape);
        QCOMPARE(shownProjects().size(), projectCount);
        QCOMPARE(focusName(), u"worker/default"_s);
    }

    // Shift+F10, the desktop's other key for a context menu, opens a header's menu and a row's.
    // (The menu key itself comes to the window as a context menu event from the platform.)
    void contextMenuByKeyboard_data()
    {
        QTest::addColumn<bool>("onHeader");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("menu");
        QTest::addRow("Shift+F10 on a header")
            << true << int(Qt::Key_F10) << int(Qt::ShiftModifier) << u"sectionMenu"_s;
        QTest::addRow("Shift+F10 on a row")
            << false << int(Qt::Key_F10) << int(Qt::ShiftModifier) << u"rowMenu"_s;
    }

    void contextMenuByKeyboard()
    {
        QFETCH(bool, onHeader);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, menu);
        focusLine(onHeader ? static_cast<QWidget*>(header(u"worker"_s))
                           : row(u"worker"_s, u"staging"_s));
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu* opened = nullptr;
        QTRY_VERIFY((opened = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QCOMPARE(opened->objectName(), menu);
        opened->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // A project added while an editor is open takes its place in the sidebar, and still no stop
    // of Tab. Last: the project stays.
    void tabAfterAProjectIsAdded()
    {
        chooseRow(u"web"_s, u"default"_s);
        addProject(u"late"_s);
        QVERIFY(row(u"late"_s, u"staging"_s));
        QCOMPARE(QApplication::focusWidget(), row(u"web"_s, u"default"_s));
        QCOMPARE(pressesUntil(u"addVariableButton"_s, Qt::Key_Tab), 1);
    }
};

QTEST_MAIN(WindowKeyboardTest)
#include "tst_windowkeyboard.moc"
