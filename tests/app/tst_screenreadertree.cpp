// What a screen reader finds in the application: the menus and the popover list while they are
// open, a named element for each mark beside a line, and plain text in every name and
// description. First walked in this process through Qt's accessible interfaces, as the desktop's
// bridge walks them; then read from outside over AT-SPI, in a real X desktop with its own
// accessibility bus, as a screen reader does.
#include "DisagreementsView.h"
#include "DisplayName.h"
#include "EnvTextView.h"
#include "MemorySecretStore.h"
#include "MenuView.h"
#include "OpenWindow.h"
#include "ProfileEditor.h"
#include "ProfilesView.h"
#include "ProjectRow.h"
#include "SidebarRow.h"
#include "Store.h"
#include "TestDesktop.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <csignal>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Three lines that other programs read otherwise, each for another reason, around one that all
// read alike; the value of the first must never be heard.
const QByteArray disagreeingText("GREETING=hello # not a comment here\n"
                                 "PLAIN=same-everywhere\n"
                                 "PATTERN=\"one\\ntwo\"\n"
                                 "BIN=$HOME/bin\n");
const QString everyone = u"python-dotenv, node-dotenv, node --env-file, direnv, sh"_s;
const QStringList disagreeingMarks{
    u"Line 1: GREETING is read otherwise by "_s + everyone + u": inline comment"_s,
    u"Line 3: PATTERN is read otherwise by python-dotenv, node-dotenv, node --env-file, direnv: "
    "escape"_s,
    u"Line 4: BIN is read otherwise by direnv, sh: expansion"_s,
};

QAccessibleInterface* application()
{
    return QAccessible::queryAccessibleInterface(qApp);
}

// The first shown element under `node`, depth first, that `wanted` accepts.
QAccessibleInterface* find(QAccessibleInterface* node,
                           const std::function<bool(QAccessibleInterface*)>& wanted)
{
    if (!node || !node->isValid() || node->state().invisible) {
        return nullptr;
    }
    if (wanted(node)) {
        return node;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* found = find(node->child(i), wanted)) {
            return found;
        }
    }
    return nullptr;
}

QAccessibleInterface* findNamed(QAccessibleInterface* node, QAccessible::Role role,
                                const QString& name)
{
    return find(node, [&](QAccessibleInterface* each) {
        return each->role() == role && each->text(QAccessible::Name) == name;
    });
}

// The application's element for that window; null when the application does not list it.
QAccessibleInterface* listedWindow(const QWidget* window)
{
    QAccessibleInterface* app = application();
    for (int i = 0; i < app->childCount(); ++i) {
        QAccessibleInterface* child = app->child(i);
        if (child && child->object() == window) {
            return child;
        }
    }
    return nullptr;
}

QStringList childNames(QAccessibleInterface* node)
{
    QStringList names;
    for (int i = 0; i < node->childCount(); ++i) {
        names.append(node->child(i)->text(QAccessible::Name));
    }
    return names;
}

// Every name and description under `node` that a screen reader can reach.
void collectTexts(QAccessibleInterface* node, QStringList& texts)
{
    if (!node || !node->isValid() || node->state().invisible) {
        return;
    }
    for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description}) {
        const QString text = node->text(kind);
        if (!text.isEmpty()) {
            texts.append(text);
        }
    }
    for (int i = 0; i < node->childCount(); ++i) {
        collectTexts(node->child(i), texts);
    }
}

// What Qt's rich-text tooltips are made of; no name of the fixtures holds any of it.
bool looksLikeMarkup(const QString& text)
{
    for (const QString& piece : {u"<p"_s, u"</p>"_s, u"<br"_s, u"<html"_s, u"&nbsp;"_s, u"&lt;"_s,
                                 u"&gt;"_s, u"&amp;"_s, u"&quot;"_s, u"white-space:"_s}) {
        if (text.contains(piece)) {
            return true;
        }
    }
    return false;
}

QStringList markupTexts(QWidget* window)
{
    QStringList texts;
    collectTexts(QAccessible::queryAccessibleInterface(window), texts);
    QStringList markup;
    for (const QString& text : std::as_const(texts)) {
        if (looksLikeMarkup(text)) {
            markup.append(text);
        }
    }
    return markup;
}

// at-spi-bus-launcher and the bus it starts. Ended with the test: the launcher, when
// terminated, leaves its bus running.
class AccessibilityBus
{
public:
    explicit AccessibilityBus(const QProcessEnvironment& environment)
    {
        m_launcher.setProcessEnvironment(environment);
    }

    ~AccessibilityBus()
    {
        if (m_launcher.state() == QProcess::NotRunning) {
            return;
        }
        const QList<pid_t> children = childrenOf(pid_t(m_launcher.processId()));
        m_launcher.terminate();
        m_launcher.waitForFinished(10000);
        for (const pid_t child : children) {
            ::kill(child, SIGTERM);
        }
    }

    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    bool start()
    {
        m_launcher.start(u"/usr/libexec/at-spi-bus-launcher"_s, {u"--launch-immediately"_s});
        return m_launcher.waitForStarted();
    }

private:
    static QList<pid_t> childrenOf(pid_t parent)
    {
        QList<pid_t> children;
        const QString tasks = u"/proc/%1/task"_s.arg(parent);
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile file(tasks + u'/' + task + u"/children"_s);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            for (const QByteArray& id : file.readAll().split(' ')) {
                if (const int pid = id.trimmed().toInt(); pid > 0) {
                    children.append(pid);
                }
            }
        }
        return children;
    }

    QProcess m_launcher;
};

} // namespace

class ScreenReaderTreeTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<ProfileEditor> m_editor;

    QString dir(const QString& relative) const { return m_root->path() + u'/' + relative; }

    Project addProject(const QString& name, const QByteArray& defaultText = "A=1\n")
    {
        const QString folder = dir(name);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, defaultText);
        writeFile(folder + u"/.env.staging"_s, "A=2\nB=3\n");
        m_store->addProject(folder);
        return m_store->projects().last();
    }

    ProfileEditor* openEditor(const QString& profile)
    {
        m_editor = std::make_unique<ProfileEditor>(*m_store, m_store->projects().first(), profile);
        m_editor->resize(760, 480);
        m_editor->show();
        return m_editor.get();
    }

    template <typename T = QWidget> T* child(const QString& objectName) const
    {
        return m_editor->findChild<T*>(objectName);
    }

    QWidget* markStrip() const
    {
        return child<EnvTextView>(u"envTextView"_s)->findChild<QWidget*>(u"lineMarkArea"_s);
    }

    QStringList markNames() const
    {
        return childNames(QAccessible::queryAccessibleInterface(markStrip()));
    }

    static QString helperPath() { return QStringLiteral(SCREEN_READER_HELPER); }

private Q_SLOTS:
    void initTestCase() { QUORVEL_REQUIRE_PRIVATE_KEYRING(); }

    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_store = std::make_unique<Store>(QList<Project>{}, testStoreServices(dir(u"config"_s)));
    }

    void cleanup()
    {
        m_editor.reset();
        m_store.reset();
        m_root.reset();
        // A closed menu deletes itself later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The editor's menus, found under the application while open, by the name of their button,
    // with their items; gone from it once closed.
    void openEditorMenuIsInTheTree_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        QTest::addRow("more") << u"moreButton"_s << u"More"_s
                              << QStringList{u"Require Password"_s, u"Delete Profile\u2026"_s};
        QTest::addRow("compare") << u"compareButton"_s << u"Compare"_s
                                 << QStringList{u"Compare with"_s, u"staging"_s};
    }

    void openEditorMenuIsInTheTree()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        addProject(u"app"_s);
        openEditor(u"default"_s);
        QMenu* menu = child<QToolButton>(button)->menu();
        QVERIFY(!listedWindow(menu));

        // What the button does when clicked, without the wait for the menu's end.
        Q_EMIT menu->aboutToShow();
        menu->popup(child<QToolButton>(button)->mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(menu->isVisible());
        QAccessibleInterface* listed = listedWindow(menu);
        QVERIFY(listed);
        QCOMPARE(listed->role(), QAccessible::PopupMenu);
        QCOMPARE(listed->text(QAccessible::Name), name);
        QCOMPARE(listed->parent(), application());
        QCOMPARE(application()->indexOfChild(listed),
                 application()->childCount() - 1); // the one opened last
        const QStringList shown = childNames(listed);
        for (const QString& item : std::as_const(items)) {
            QVERIFY2(shown.contains(item), qPrintable(shown.join(u" | "_s)));
        }

        menu->hide();
        QTRY_VERIFY(!listedWindow(menu));
    }

    // The menu of a project's row in the panel, named after the project.
    void rowMenuIsInTheTree()
    {
        addProject(u"api <i>one & two"_s);
        MenuView panel(*m_store, 360, 460);
        panel.show();
        ProjectRow* row = nullptr;
        QTRY_VERIFY((row = panel.findChild<ProjectRow*>(u"projectRow:api <i>one & two"_s)));
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10),
                                row->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(row, &event);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = openWindow<QMenu>(u"projectRowMenu"_s)));
        QAccessibleInterface* listed = listedWindow(menu);
        QVERIFY(listed);
        QCOMPARE(listed->role(), QAccessible::PopupMenu);
        QCOMPARE(listed->text(QAccessible::Name), u"api <i>one & two"_s);
        QVERIFY(childNames(listed).contains(u"Remove Project\u2026"_s));
        menu->close();
        QTRY_VERIFY(!openWindow<QMenu>(u"projectRowMenu"_s));
        QVERIFY(!listedWindow(menu));
    }

    // The popover list of the lines read otherwise: a named window while open, with a named list
    // whose cells are the rows' words.
    void disagreementListIsInTheTree()
    {
        addProject(u"app"_s, disagreeingText);
        openEditor(u"default"_s);
        auto* button = child<QAbstractButton>(u"disagreementButton"_s);
        QTRY_VERIFY(button->isVisible());
        button->click();
        DisagreementsView* popover = nullptr;
        QTRY_VERIFY((popover = openWindow<DisagreementsView>(u"disagreementsView"_s)));
        QAccessibleInterface* listed = listedWindow(popover);
        QVERIFY(listed);
        QCOMPARE(listed->role(), QAccessible::Window);
        QCOMPARE(listed->text(QAccessible::Name), u"Read differently elsewhere"_s);
        QCOMPARE(listed->text(QAccessible::Description),
                 u"Other programs that load .env files read these lines otherwise than quorvel "
                 "run does."_s);
        QAccessibleInterface* list =
            findNamed(listed, QAccessible::Tree, u"Lines read differently elsewhere"_s);
        QVERIFY(list);
        QAccessibleTableInterface* table = list->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 3);
        QStringList keys;
        for (int row = 0; row < table->rowCount(); ++row) {
            keys.append(table->cellAt(row, 1)->text(QAccessible::Name));
        }
        QCOMPARE(keys, (QStringList{u"GREETING"_s, u"PATTERN"_s, u"BIN"_s}));

        popover->close();
        QTRY_VERIFY(!openWindow<DisagreementsView>(u"disagreementsView"_s));
        QVERIFY(!listedWindow(popover));
    }

    // Each mark is an element of its own under the text, reached from the window down, with its
    // line and the tooltip's words and never the value; each sits where its mark is drawn.
    void eachLineMarkIsNamed()
    {
        addProject(u"app"_s, disagreeingText);
        openEditor(u"default"_s);
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        QTRY_COMPARE(markNames(), disagreeingMarks);

        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(markStrip());
        QCOMPARE(strip->text(QAccessible::Name), u"Lines read differently elsewhere"_s);
        for (const QString& name : disagreeingMarks) {
            QAccessibleInterface* mark =
                findNamed(QAccessible::queryAccessibleInterface(m_editor.get()),
                          QAccessible::StaticText, name);
            QVERIFY2(mark, qPrintable(name));
            QVERIFY(!name.contains(u"hello"_s));
            QCOMPARE(mark->parent(), strip);
            QCOMPARE(strip->child(strip->indexOfChild(mark)), mark);
            QVERIFY(strip->rect().contains(mark->rect()));
            QVERIFY(!mark->state().offscreen);
            QCOMPARE(strip->childAt(mark->rect().center().x(), mark->rect().center().y()), mark);
        }
        // And from the application's top, as a screen reader starts.
        QVERIFY(findNamed(application(), QAccessible::StaticText, disagreeingMarks.first()));
    }

    // An edit that settles a line takes its mark away; the others keep theirs.
    void lineMarksFollowTheText()
    {
        addProject(u"app"_s, disagreeingText);
        openEditor(u"default"_s);
        QTRY_COMPARE(markNames(), disagreeingMarks);
        auto* text = child<EnvTextView>(u"envTextView"_s);
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        // "BIN=$HOME/bin\n" away, from its end.
        for (int i = 0; i < 14; ++i) {
            QTest::keyClick(text, Qt::Key_Backspace);
        }
        QCOMPARE(text->text(), u"GREETING=hello # not a comment here\nPLAIN=same-everywhere\n"
                               "PATTERN=\"one\\ntwo\"\n"_s);
        QTRY_COMPARE(markNames(), disagreeingMarks.mid(0, 2));
    }

    // No name or description anywhere in the window or the panel is markup, even where a name
    // looks like it; and the walk reached the names that do.
    void namesAndDescriptionsArePlainText()
    {
        const QString name = u"api <i>one & two"_s;
        // A profile, too, whose name looks like markup: the segment's tooltip is markup then.
        QDir().mkpath(dir(name));
        writeFile(dir(name) + u"/.env.<i>b&c"_s, "A=3\n");
        addProject(name, disagreeingText);
        QVERIFY(m_store->projects().last().profiles.contains(u"<i>b&c"_s));
        ProfilesView window(*m_store);
        window.resize(900, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<SidebarRow*> rows = window.findChildren<SidebarRow*>();
        QVERIFY(!rows.isEmpty());
        QTest::mouseClick(rows.first(), Qt::LeftButton, {}, QPoint(40, rows.first()->height() / 2));
        QTRY_VERIFY(window.findChild<ProfileEditor*>(u"profileEditor"_s));
        QWidget* strip = nullptr;
        QTRY_VERIFY((strip = window.findChild<QWidget*>(u"lineMarkArea"_s)));
        QTRY_COMPARE(childNames(QAccessible::queryAccessibleInterface(strip)), disagreeingMarks);

        MenuView panel(*m_store, 360, 460);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        for (QWidget* shown : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&panel)}) {
            QStringList texts;
            collectTexts(QAccessible::queryAccessibleInterface(shown), texts);
            QVERIFY2(texts.join(u'\n').contains(name), qPrintable(texts.join(u'\n')));
            QCOMPARE(markupTexts(shown), QStringList());
        }
    }

    // The same tree from outside: a screen reader's client library (pyatspi) on the
    // accessibility bus of a real X desktop finds the open menu and each mark by name.
    void treeReadOverAtSpi()
    {
        const QString python = u"/usr/bin/python3"_s;
        const QString launcher = u"/usr/libexec/at-spi-bus-launcher"_s;
        const QStringList absent = TestDesktop::missing({u"Xvfb"_s, u"dbus-daemon"_s});
        if (!absent.isEmpty() || !QFile::exists(launcher)) {
            QSKIP("Xvfb, dbus-daemon or at-spi2-core is missing (run scripts/install-deps.sh)");
        }
        QProcess probe;
        probe.start(python, {u"-c"_s, u"import pyatspi"_s});
        if (!probe.waitForFinished(20000) || probe.exitCode() != 0) {
            QSKIP("pyatspi is missing: python3-pyatspi (run scripts/install-deps.sh)");
        }

        TestDesktop desktop(dir(u"desktop"_s));
        QVERIFY(QDir().mkpath(dir(u"desktop/run"_s)));
        QFile::setPermissions(dir(u"desktop/run"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(desktop.start());
        QProcessEnvironment environment = desktop.environment();
        environment.insert(u"HOME"_s, dir(u"desktop"_s));

        // The accessibility bus, as a desktop session starts it before its applications.
        AccessibilityBus bus(environment);
        QVERIFY(bus.start());
        QVERIFY(desktop.run(
            u"gdbus"_s, {u"wait"_s, u"--session"_s, u"--timeout"_s, u"20"_s, u"org.a11y.Bus"_s}));

        QProcess helper;
        environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        environment.insert(u"QT_ACCESSIBILITY"_s, u"1"_s);
        environment.insert(u"QUORVEL_HELPER_FOLDER"_s, dir(u"helper"_s));
        helper.setProcessEnvironment(environment);
        helper.start(helperPath(), {});
        QVERIFY(helper.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(helper.canReadLine() || helper.state() == QProcess::NotRunning,
                                 60000);
        QCOMPARE(helper.readLine().trimmed(), QByteArray("ready"));

        // Every shown element of the helper's application as "role<TAB>name", one a line.
        const QString script = uR"(
import pyatspi, sys
def walk(node, out):
    out.append(node.getRoleName() + "\t" + (node.name or ""))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, out)
desktop = pyatspi.Registry.getDesktop(0)
for i in range(desktop.childCount):
    app = desktop.getChildAtIndex(i)
    if app is not None and app.name == "screen_reader_helper":
        out = []
        walk(app, out)
        print("\n".join(out))
        sys.exit(0)
sys.exit(3)
)"_s;
        QProcess reader;
        reader.setProcessEnvironment(environment);
        reader.start(python, {u"-c"_s, script});
        QVERIFY(reader.waitForFinished(60000));
        const QString tree = QString::fromUtf8(reader.readAllStandardOutput());
        QVERIFY2(reader.exitCode() == 0,
                 qPrintable(QString::fromUtf8(reader.readAllStandardError()) + tree));
        const QStringList lines = tree.split(u'\n');
        QVERIFY2(lines.contains(u"popup menu\tMore"_s), qPrintable(tree));
        QVERIFY2(lines.contains(u"menu item\tDelete Profile\u2026"_s), qPrintable(tree));
        for (const QString& mark : disagreeingMarks) {
            QVERIFY2(lines.contains(u"label\t"_s + mark), qPrintable(tree));
        }

        helper.closeWriteChannel();
        QVERIFY(helper.waitForFinished(20000));
    }
};

QTEST_MAIN(ScreenReaderTreeTest)
#include "tst_screenreadertree.moc"
