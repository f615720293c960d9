// The tray panel at its real width against a real store: however many projects and profiles,
// however long their names, every row, segment and warning line stays inside the list's
// viewport and clear of its scroll bar, names are shortened with the whole name in the tooltip,
// and a grid keeps its columns. Set QUORVEL_SCREENSHOTS to a folder to keep pictures.
//
// The subject is the layout, so the profile texts are kept in memory (MemorySecretStore), not in
// the keyring: the rows store some 660 of them, and gnome-keyring rewrites its whole file on
// each, which took most of the test's time.
#include "DisplayName.h"
#include "ElidedLabel.h"
#include "MemorySecretStore.h"
#include "MenuView.h"
#include "ProfileSegment.h"
#include "ProjectRow.h"
#include "Screenshot.h"
#include "Store.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int panelWidth = 360;
constexpr int maxListHeight = 460;

// A name of the length asked for; "hostile" makes one that holds a line break and a
// right-to-left override as well.
QString nameOfLength(const QString& stem, int length, bool hostile)
{
    QString name = stem;
    if (hostile) {
        name += u"\u202Eevil\nline"_s;
    }
    while (name.size() < length) {
        name += u"-abcdefghij"_s;
    }
    return name.left(qMax(length, int(stem.size())));
}

// Where the widget lies in the viewport's coordinates.
QRect inViewport(const QWidget* widget, const QWidget* viewport)
{
    return QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
}

} // namespace

class PanelLayoutTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Store> m_store;

    // A folder with `.env` and one file for each further profile; the first profile is
    // "default" when `profiles` holds only it.
    void addProject(const QString& name, const QStringList& profiles, bool withWarning)
    {
        const QString folder = m_root->path() + u'/' + name;
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + u"/.env"_s, "A=1\n");
        for (const QString& profile : profiles.mid(1)) {
            writeFile(folder + u"/.env."_s + profile, "A=2\n");
        }
        if (withWarning) {
            writeFile(folder + u"/.env.example"_s, "A=\nA_VARIABLE_WITH_A_VERY_LONG_NAME_THAT_"
                                                   "DOES_NOT_BREAK_ANYWHERE_AT_ALL=\n");
        }
        m_store->addProject(folder);
    }

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        StoreServices services = testStoreServices(m_root->path() + u"/config"_s);
        services.secrets = std::make_unique<MemorySecretStore>();
        services.keyringWatcher.reset(); // no keyring daemon to follow
        // No git: the folders here lie in no work tree, where git raises no warning either,
        // but each added project has it asked again about every folder, some 1,400 runs in all
        // that took most of what was left of the test's time.
        services.gitProgram = m_root->path() + u"/no-git"_s;
        m_store = std::make_unique<Store>(QList<Project>{}, std::move(services));
    }

    void cleanup()
    {
        m_store.reset();
        m_root.reset();
    }

    void rowsStayInsideTheViewport_data()
    {
        QTest::addColumn<int>("projects");
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<bool>("hostile");
        QTest::addColumn<int>("profiles");
        QTest::addColumn<int>("profileNameLength");
        for (const int projects : {1, 12}) {
            for (const int nameLength : {3, 40, 60}) {
                for (const int profiles : {1, 3, 5}) {
                    for (const int profileNameLength : {7, 40}) {
                        if (profiles == 1 && profileNameLength != 7) {
                            continue; // the one profile is "default"
                        }
                        const bool hostile = nameLength == 60;
                        QTest::addRow("%d projects, %d-character name%s, %d profiles of %d",
                                      projects, nameLength, hostile ? " with controls" : "",
                                      profiles, profileNameLength)
                            << projects << nameLength << hostile << profiles << profileNameLength;
                    }
                }
            }
        }
    }

    void rowsStayInsideTheViewport()
    {
        QFETCH(int, projects);
        QFETCH(int, nameLength);
        QFETCH(bool, hostile);
        QFETCH(int, profiles);
        QFETCH(int, profileNameLength);
        QStringList profileNames{u"default"_s};
        for (int i = 1; i < profiles; ++i) {
            profileNames.append(nameOfLength(u"p%1-"_s.arg(i), profileNameLength, false));
        }
        QStringList projectNames;
        for (int i = 0; i < projects; ++i) {
            projectNames.append(nameOfLength(u"%1-project"_s.arg(i, 2, 10, QChar(u'0')), nameLength,
                                             hostile && i == 0));
            addProject(projectNames.last(), profileNames, i % 3 == 0);
        }
        QSignalSpy refreshed(m_store.get(), &Store::warningsChanged);
        m_store->refreshWarnings();
        QVERIFY(refreshed.wait(10000));

        MenuView view(*m_store, panelWidth, maxListHeight);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The rows below the list's visible part are shown just after the first paint.
        QTRY_VERIFY(std::ranges::all_of(view.findChildren<ProjectRow*>(), &QWidget::isVisible));
        auto* list = view.findChild<QScrollArea*>(u"projectList"_s);
        QWidget* viewport = list->viewport();
        const QScrollBar* bar = list->verticalScrollBar();
        QCOMPARE(bar->isVisible(), projects == 12);
        if (bar->isVisible()) {
            const QRect barInList(bar->mapTo(list, QPoint(0, 0)), bar->size());
            QVERIFY(viewport->geometry().right() < barInList.left());
        }
        QVERIFY(view.width() == panelWidth);

        const QRect visible = viewport->rect();
        for (const QString& name : std::as_const(projectNames)) {
            auto* row = view.findChild<ProjectRow*>(u"projectRow:"_s + name);
            QVERIFY2(row, qPrintable(name));
            list->ensureWidgetVisible(row);
            QVERIFY2(inViewport(row, viewport).left() >= 0, qPrintable(name));
            QVERIFY2(inViewport(row, viewport).right() <= visible.right(), qPrintable(name));
            for (const QWidget* child : row->findChildren<QWidget*>()) {
                if (!child->isVisibleTo(row) || child->size().isEmpty()) {
                    continue;
                }
                const QRect place = inViewport(child, viewport);
                QVERIFY2(place.left() >= 0 && place.right() <= visible.right(),
                         qPrintable(u"%1 of %2 at %3..%4, viewport width %5"_s.arg(
                             child->objectName(), name, QString::number(place.left()),
                             QString::number(place.right()), QString::number(visible.width()))));
            }

            // The name, shortened where it must be, whole for a screen reader, its controls
            // spelled out.
            auto* label = row->findChild<ElidedLabel*>(u"projectName"_s);
            QCOMPARE(label->accessibleName(), DisplayName::spoken(name));
            if (label->text() != DisplayName::oneLine(name)) {
                QCOMPARE(label->toolTip(), DisplayName::oneLine(name));
            }
            QVERIFY(!label->text().contains(u'\n'));
            // A short name has the room it needs.
            if (nameLength == 3) {
                QCOMPARE(label->text(), DisplayName::oneLine(name));
            }
        }

        // Columns of equal width side by side, three at most; a single segment spans the grid,
        // so its centred content is centred in the row.
        auto* row = view.findChild<ProjectRow*>(u"projectRow:"_s + projectNames.first());
        QList<ProfileSegment*> segments;
        for (const QString& profile : std::as_const(profileNames)) {
            segments.append(row->findChild<ProfileSegment*>(u"segment:"_s + profile));
        }
        QVERIFY(!segments.contains(nullptr));
        const QWidget* grid = segments.first()->parentWidget();
        const int columns = qMin(3, profiles);
        for (int i = 1; i < columns; ++i) {
            QCOMPARE(segments[i]->y(), segments[0]->y());
            QVERIFY(segments[i]->x() > segments[i - 1]->geometry().right());
            QVERIFY(qAbs(segments[i]->width() - segments[0]->width()) <= 1);
        }
        for (int i = 3; i < profiles; ++i) {
            QVERIFY(segments[i]->y() > segments[0]->y());
            QCOMPARE(segments[i]->x(), segments[i - 3]->x());
        }
        const int leftGap = segments.first()->x();
        const int rightGap = grid->width() - segments[columns - 1]->geometry().right() - 1;
        QCOMPARE(leftGap, rightGap);

        if (projects == 12 && nameLength == 60 && profiles == 3 && profileNameLength == 40) {
            saveScreenshot(&view, u"panel-layout-many-long"_s);
        }
        if (projects == 1 && nameLength == 40 && profiles == 1) {
            saveScreenshot(&view, u"panel-layout-one-profile"_s);
        }
    }

    // Names are file names: a line break, a right-to-left override or an "&" is shown on one
    // line as a visible mark, never reorders or splits the row, never becomes a shortcut, and
    // reaches a screen reader as typed.
    // What a screen reader hears of a row is plain text: no tooltip markup, and direction
    // controls, invisible characters and line breaks spelled out as the command line prints them.
    void accessibleTextsArePlain_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("spokenProject");
        QTest::addColumn<QString>("spokenProfile");
        QTest::addRow("direction override") << u"safe\u202Egnp.exe"_s << u"dev\u202E"_s
                                            << u"safe\\u202egnp.exe"_s << u"dev\\u202e"_s;
        QTest::addRow("zero-width space")
            << u"sh\u200Bop"_s << u"de\u200Bv"_s << u"sh\\u200bop"_s << u"de\\u200bv"_s;
        QTest::addRow("line break")
            << u"two\nlines"_s << u"d\nev"_s << u"two\\x0alines"_s << u"d\\x0aev"_s;
        QTest::addRow("markup") << u"<p>shop&nbsp;"_s << u"<b>dev&amp;"_s << u"<p>shop&nbsp;"_s
                                << u"<b>dev&amp;"_s;
    }

    void accessibleTextsArePlain()
    {
        QFETCH(QString, project);
        QFETCH(QString, profile);
        QFETCH(QString, spokenProject);
        QFETCH(QString, spokenProfile);
        addProject(project, {u"default"_s, profile}, false);
        MenuView view(*m_store, panelWidth, maxListHeight);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* row = view.findChild<ProjectRow*>(u"projectRow:"_s + project);
        QVERIFY(row);

        QCOMPARE(QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name),
                 spokenProject);
        auto* segment = row->findChild<ProfileSegment*>(u"segment:"_s + profile);
        QVERIFY(segment);
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(segment);
        QCOMPARE(heard->text(QAccessible::Name), spokenProfile);
        QCOMPARE(heard->text(QAccessible::Description), u"Switch .env to "_s + spokenProfile);
        QWidgetList widgets = row->findChildren<QWidget*>();
        widgets.append(row);
        for (QWidget* widget : std::as_const(widgets)) {
            QAccessibleInterface* each = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(each);
            for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description}) {
                const QString text = each->text(kind);
                const QString where = widget->objectName() + u": "_s + text;
                QVERIFY2(!text.contains(u"white-space"_s) && !text.contains(u"&lt;"_s),
                         qPrintable(where));
                for (const char16_t raw : {u'\n', u'\u202E', u'\u200B', u'\u2068', u'\ufffd'}) {
                    QVERIFY2(!text.contains(QChar(raw)), qPrintable(where));
                }
            }
        }
    }

    void hostileNamesShowOnOneLine()
    {
        const QString project = u"safe\u202Egnp.exe\nsecond line"_s;
        const QStringList profiles{u"default"_s, u"a&b"_s, u"line\nbreak"_s,
                                   u"\u05E9\u05DC\u05D5\u05DD-\u202Dreversed"_s};
        addProject(project, profiles, false);
        MenuView view(*m_store, panelWidth, maxListHeight);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* row = view.findChild<ProjectRow*>(u"projectRow:"_s + project);
        QVERIFY(row);
        const QList<QWidget*> shown{row->findChild<ElidedLabel*>(u"projectName"_s),
                                    row->findChild<QWidget*>(u"projectPath"_s)};
        for (const QWidget* widget : shown) {
            const auto* label = qobject_cast<const QLabel*>(widget);
            QVERIFY(label);
            // Shortened to the label, not cut off by it.
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <=
                    label->contentsRect().width());
            for (const QChar forbidden : {QChar(u'\n'), QChar(0x202E), QChar(0x202D)}) {
                QVERIFY(!label->text().contains(forbidden));
                QVERIFY(!label->toolTip().contains(forbidden));
            }
        }
        QCOMPARE(shown.first()->accessibleName(), DisplayName::spoken(project));
        for (const QString& profile : profiles.mid(1)) {
            auto* segment = row->findChild<ProfileSegment*>(u"segment:"_s + profile);
            QVERIFY2(segment, qPrintable(profile));
            QCOMPARE(segment->accessibleName(), DisplayName::spoken(profile));
            QVERIFY(segment->shortcut().isEmpty());
            QVERIFY(!segment->toolTip().contains(u'\n'));
            QVERIFY(!segment->toolTip().contains(QChar(0x202D)));
        }
        saveScreenshot(&view, u"panel-hostile-names"_s);
    }
};

QTEST_MAIN(PanelLayoutTest)
#include "tst_panellayout.moc"
