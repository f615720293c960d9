// The sidebar column on its own, fed projects as the window feeds it from the store: the lines
// it keeps across a change of the projects, the filter, the row it highlights and what its lines
// ask for. Set QUORVEL_SCREENSHOTS to a folder to keep pictures.
#include "Screenshot.h"
#include "SectionHeader.h"
#include "SidebarColumn.h"
#include "SidebarRow.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Projects as "name:profile,profile"; a project's id follows from its name, so that the same
// name in two lists is the same project.
QList<Project> projectsFrom(const QStringList& described)
{
    QList<Project> projects;
    for (const QString& line : described) {
        const QStringList parts = line.split(u':');
        Project project;
        project.name = parts.first();
        project.id = QUuid::createUuidV5(QUuid(), project.name);
        project.path = u"/nonexistent/"_s + project.name;
        if (parts.size() > 1 && !parts[1].isEmpty()) {
            project.profiles = parts[1].split(u',');
        }
        projects.append(project);
    }
    return projects;
}

QUuid idOf(const QString& projectName)
{
    return QUuid::createUuidV5(QUuid(), projectName);
}

// The lines in sight, top to bottom: "[project]" for a header, the name for a row.
QStringList linesInSight(const SidebarColumn& column)
{
    QStringList lines;
    const QLayout* layout = column.findChild<QWidget*>(u"sidebarLines"_s)->layout();
    for (int i = 0; i < layout->count(); ++i) {
        const QWidget* line = layout->itemAt(i)->widget();
        if (!line || line->isHidden()) {
            continue;
        }
        if (const auto* row = qobject_cast<const SidebarRow*>(line)) {
            lines.append(row->name());
        } else if (qobject_cast<const SectionHeader*>(line)) {
            lines.append(u'[' + line->accessibleName() + u']');
        }
    }
    return lines;
}

SidebarRow* rowNamed(const SidebarColumn& column, const QString& name)
{
    const QList<SidebarRow*> rows = column.findChildren<SidebarRow*>(u"sidebarRow"_s);
    for (SidebarRow* row : rows) {
        if (row->name() == name) {
            return row;
        }
    }
    return nullptr;
}

QStringList highlightedRows(const SidebarColumn& column)
{
    QStringList names;
    const QList<SidebarRow*> rows = column.findChildren<SidebarRow*>(u"sidebarRow"_s);
    for (const SidebarRow* row : rows) {
        if (row->isHighlighted()) {
            names.append(row->name());
        }
    }
    return names;
}

} // namespace

class SidebarColumnTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changeOfProjects_data();
    void changeOfProjects();
    void filter_data();
    void filter();
    void chosenRow_data();
    void chosenRow();
    void requests_data();
    void requests();
};

void SidebarColumnTest::changeOfProjects_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("lines");
    // A row of this name is in both lists and must be the same widget after the change.
    QTest::addColumn<QString>("kept");

    QTest::addRow("profile added") << QStringList{u"web:dev"_s} << QStringList{u"web:dev,prod"_s}
                                   << QStringList{u"[web]"_s, u"dev"_s, u"prod"_s} << u"dev"_s;
    QTest::addRow("profile removed before the kept one")
        << QStringList{u"web:a,dev"_s} << QStringList{u"web:dev"_s}
        << QStringList{u"[web]"_s, u"dev"_s} << u"dev"_s;
    QTest::addRow("profiles reordered")
        << QStringList{u"web:dev,stage"_s} << QStringList{u"web:stage,dev"_s}
        << QStringList{u"[web]"_s, u"stage"_s, u"dev"_s} << u"dev"_s;
    QTest::addRow("project removed above")
        << QStringList{u"api:one"_s, u"web:dev"_s} << QStringList{u"web:dev"_s}
        << QStringList{u"[web]"_s, u"dev"_s} << u"dev"_s;
    QTest::addRow("project added above")
        << QStringList{u"web:dev"_s} << QStringList{u"api:"_s, u"web:dev"_s}
        << QStringList{u"[api]"_s, u"[web]"_s, u"dev"_s} << u"dev"_s;
}

void SidebarColumnTest::changeOfProjects()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, lines);
    QFETCH(QString, kept);

    SidebarColumn column;
    column.resize(240, 400);
    column.show();
    column.showProjects(projectsFrom(before), std::nullopt);
    const QPointer<SidebarRow> keptRow = rowNamed(column, kept);
    QVERIFY(keptRow);

    column.showProjects(projectsFrom(after), std::nullopt);

    QCOMPARE(linesInSight(column), lines);
    // Updated in place: the row is the one it was, so that focus and hover stay with it.
    QVERIFY(keptRow);
    QCOMPARE(rowNamed(column, kept), keptRow.data());
    saveScreenshot(&column, u"sidebarColumn-"_s + QString::fromUtf8(QTest::currentDataTag()));
}

void SidebarColumnTest::filter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("noMatch");

    const QStringList all{u"[web]"_s, u"dev"_s, u"[api]"_s, u"[webhooks]"_s, u"dev"_s, u"prod"_s};
    QTest::addRow("nothing typed") << QString() << all << QString();
    QTest::addRow("part of two names")
        << u"web"_s << QStringList{u"[web]"_s, u"dev"_s, u"[webhooks]"_s, u"dev"_s, u"prod"_s}
        << QString();
    QTest::addRow("other case") << u"API"_s << QStringList{u"[api]"_s} << QString();
    QTest::addRow("blanks around")
        << u"  hooks "_s << QStringList{u"[webhooks]"_s, u"dev"_s, u"prod"_s} << QString();
    // A profile's name is no project's name.
    QTest::addRow("a profile's name")
        << u"prod"_s << QStringList{} << u"No project\u2019s name contains \u201Cprod\u201D."_s;
    QTest::addRow("no name") << u"zzz"_s << QStringList{}
                             << u"No project\u2019s name contains \u201Czzz\u201D."_s;
}

void SidebarColumnTest::filter()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, lines);
    QFETCH(QString, noMatch);

    SidebarColumn column;
    column.resize(240, 400);
    column.show();
    column.showProjects(projectsFrom({u"web:dev"_s, u"api:"_s, u"webhooks:dev,prod"_s}),
                        std::nullopt);
    column.openFilter();
    auto* field = column.findChild<QLineEdit*>(u"projectFilter"_s);
    QVERIFY(field);
    QVERIFY(!field->isHidden());
    QTest::keyClicks(field, typed);

    QCOMPARE(linesInSight(column), lines);
    const auto* label = column.findChild<QLabel*>(u"noMatchingProject"_s);
    QCOMPARE(label->text(), noMatch);
    QCOMPARE(label->isHidden(), noMatch.isEmpty());
    saveScreenshot(&column, u"sidebarFilter-"_s + QString::fromUtf8(QTest::currentDataTag()));

    // A change of the projects is filtered as it comes: a project of a matching name appears.
    column.showProjects(projectsFrom({u"web:dev"_s, u"api:"_s, u"webhooks:dev,prod"_s,
                                      typed.trimmed() + u"-new:x"_s}),
                        std::nullopt);
    QVERIFY(linesInSight(column).contains(u'[' + typed.trimmed() + u"-new]"_s));
    QVERIFY(label->isHidden());

    // Escape closes the filter, and every project is in sight again.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(field->isHidden());
    QVERIFY(field->text().isEmpty());
    QVERIFY(label->isHidden());
    QVERIFY(linesInSight(column).contains(u"[api]"_s));
    QVERIFY(linesInSight(column).contains(u"[webhooks]"_s));
}

void SidebarColumnTest::chosenRow_data()
{
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<QString>("chosenProject");
    QTest::addColumn<QString>("chosenProfile");
    QTest::addColumn<QStringList>("highlighted");
    // The projects after a later change, and the rows highlighted then.
    QTest::addColumn<QStringList>("later");
    QTest::addColumn<QStringList>("laterHighlighted");

    QTest::addRow("a row in sight")
        << QStringList{u"web:dev,prod"_s} << u"web"_s << u"prod"_s << QStringList{u"prod"_s}
        << QStringList{u"web:prod"_s} << QStringList{u"prod"_s};
    // The same name in another project is another row.
    QTest::addRow("same name, other project")
        << QStringList{u"api:dev"_s, u"web:dev"_s} << u"web"_s << u"dev"_s << QStringList{u"dev"_s}
        << QStringList{u"api:dev"_s} << QStringList{};
    // The choice outlives its row: a profile of that name back in the project is chosen again.
    QTest::addRow("a profile that went and came back")
        << QStringList{u"web:dev"_s} << u"web"_s << u"prod"_s << QStringList{}
        << QStringList{u"web:dev,prod"_s} << QStringList{u"prod"_s};
    QTest::addRow("a project that went")
        << QStringList{u"web:dev"_s} << u"gone"_s << u"dev"_s << QStringList{}
        << QStringList{u"web:dev"_s} << QStringList{};
}

void SidebarColumnTest::chosenRow()
{
    QFETCH(QStringList, projects);
    QFETCH(QString, chosenProject);
    QFETCH(QString, chosenProfile);
    QFETCH(QStringList, highlighted);
    QFETCH(QStringList, later);
    QFETCH(QStringList, laterHighlighted);

    SidebarColumn column;
    column.resize(240, 400);
    column.show();
    const Selection chosen{idOf(chosenProject), chosenProfile};
    column.showProjects(projectsFrom(projects), chosen);
    QCOMPARE(highlightedRows(column), highlighted);
    saveScreenshot(&column, u"sidebarChosen-"_s + QString::fromUtf8(QTest::currentDataTag()));

    column.showProjects(projectsFrom(later), chosen);
    QCOMPARE(highlightedRows(column), laterHighlighted);

    column.showChosen(std::nullopt);
    QCOMPARE(highlightedRows(column), QStringList{});
}

void SidebarColumnTest::requests_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("profile");

    QTest::addRow("first project's row") << u"dev"_s << u"api"_s << u"dev"_s;
    QTest::addRow("second project's row") << u"stage"_s << u"web"_s << u"stage"_s;
}

void SidebarColumnTest::requests()
{
    QFETCH(QString, clicked);
    QFETCH(QString, project);
    QFETCH(QString, profile);

    SidebarColumn column;
    column.resize(240, 400);
    column.show();
    column.showProjects(projectsFrom({u"api:dev"_s, u"web:stage"_s}), std::nullopt);
    QSignalSpy chosen(&column, &SidebarColumn::rowChosen);
    SidebarRow* row = rowNamed(column, clicked);
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().value<Selection>(), (Selection{idOf(project), profile}));
}

QTEST_MAIN(SidebarColumnTest)
#include "tst_sidebarcolumn.moc"
