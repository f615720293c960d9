// How a writer's changes since its basis are merged into the project list stored now, which
// another process may have changed meanwhile.
#include "ProjectListMerge.h"

#include <QTest>

using namespace Qt::StringLiterals;

// QTest table columns and QFETCH carry values through Qt's metatype system. The macro specialises
// a template in the global namespace, so it has to stay outside the anonymous namespace below.
Q_DECLARE_METATYPE(PersistedProjects)

namespace {

// The same number gives the same id on every call, so project(1) built separately for each list
// counts as one project. Only the first field varies.
QUuid idOf(int n)
{
    return QUuid(uint(n), 0x4b2a, 0x41c3, 0x9a, 0x10, 0x55, 0x21, 0x6e, 0x0c, 0x3d, 0x71);
}

// The active profile defaults to dev whatever the profiles are, so a row whose list lacks dev has
// to pass its own, as the one with main does.
Project project(int n, QStringList profiles = {u"dev"_s, u"prod"_s},
                std::optional<QString> active = u"dev"_s)
{
    Project project;
    project.id = idOf(n);
    project.name = u"p"_s + QString::number(n);
    project.path = u"/w/p"_s + QString::number(n);
    project.profiles = std::move(profiles);
    project.active = std::move(active);
    return project;
}

Project switched(Project project, const QString& profile)
{
    project.active = profile;
    return project;
}

// The user's choices that make exactly these of its profiles protected.
Project protecting(Project project, const QStringList& names)
{
    // Profiles left out of names get an explicit false, so an empty list turns protection off
    // everywhere instead of leaving the project untouched.
    for (const QString& profile : project.profiles) {
        project.chooseProtection(profile, names.contains(profile));
    }
    return project;
}

// The empty last field marks the list as read without damage, which lets a project's absence count
// as a removal.
PersistedProjects list(QList<Project> projects, ProjectList::UnknownMembers unknown = {})
{
    return PersistedProjects{std::move(projects), std::move(unknown), std::nullopt};
}

PersistedProjects damaged(QList<Project> projects)
{
    return PersistedProjects{std::move(projects), {}, ProjectListDamage{false, 1, {}}};
}

// Unknown members are keyed by project id, apart from the projects themselves, so a merge has to
// carry them along separately.
ProjectList::UnknownMembers colourOf(int n)
{
    return {{idOf(n), QJsonObject{{u"colour"_s, u"red"_s}}}};
}

} // namespace

// QTest pairs merged with merged_data by name and runs it once for each row.
class ProjectListMergeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merged_data()
    {
        QTest::addColumn<PersistedProjects>("basis");
        QTest::addColumn<PersistedProjects>("mine");
        QTest::addColumn<PersistedProjects>("stored");
        QTest::addColumn<PersistedProjects>("expected");
        const QStringList three{u"dev"_s, u"prod"_s, u"qa"_s};

        // With stored equal to the basis the result is mine in full, including its order: 3 comes
        // first and 2 is gone.
        QTest::addRow("nothing changed there: this writer's list as it is")
            << list({project(1), project(2)}) << list({project(3), switched(project(1), u"qa"_s)})
            << list({project(1), project(2)}) << list({project(3), switched(project(1), u"qa"_s)});
        // Stored order leads and this writer's additions follow, giving 1, 3, 2.
        QTest::addRow("both added a project")
            << list({project(1)}) << list({project(1), project(2)})
            << list({project(1), project(3)}) << list({project(1), project(3), project(2)});
        QTest::addRow("switched here while a project was added there")
            << list({project(1)}) << list({switched(project(1), u"prod"_s)})
            << list({project(1), project(3)})
            << list({switched(project(1), u"prod"_s), project(3)});
        // The active profile is unchanged here since the basis, so the stored prod stands although
        // mine still says dev.
        QTest::addRow("switched there while a project was added here")
            << list({project(1)}) << list({project(1), project(2)})
            << list({switched(project(1), u"prod"_s)})
            << list({switched(project(1), u"prod"_s), project(2)});
        // A removal beats a change: the switch must not bring project 1 back.
        QTest::addRow("removed there while switched here")
            << list({project(1), project(2)}) << list({switched(project(1), u"prod"_s), project(2)})
            << list({project(2)}) << list({project(2)});
        QTest::addRow("removed here while switched there")
            << list({project(1), project(2)}) << list({project(2)})
            << list({switched(project(1), u"prod"_s), project(2)}) << list({project(2)});
        QTest::addRow("both switched the same project: this writer's choice")
            << list({project(1, three)}) << list({switched(project(1, three), u"qa"_s)})
            << list({switched(project(1, three), u"prod"_s)})
            << list({switched(project(1, three), u"qa"_s)});
        // Profiles merge by name. Mine still lists prod, but so did the basis, so that is no
        // addition and prod stays deleted; only new is appended.
        QTest::addRow("profile added here while another was renamed there")
            << list({project(1)}) << list({project(1, {u"dev"_s, u"prod"_s, u"new"_s})})
            << list({project(1, {u"dev"_s, u"live"_s})})
            << list({project(1, {u"dev"_s, u"live"_s, u"new"_s})});
        // Here live replaces prod at the second position instead of going to the end behind new.
        QTest::addRow("renamed here while a profile was added there: the name keeps its place")
            << list({project(1, three)}) << list({project(1, {u"dev"_s, u"live"_s, u"qa"_s})})
            << list({project(1, {u"dev"_s, u"prod"_s, u"qa"_s, u"new"_s})})
            << list({project(1, {u"dev"_s, u"live"_s, u"qa"_s, u"new"_s})});
        QTest::addRow("the first profile renamed here stays first")
            << list({project(1, three)})
            << list({project(1, {u"main"_s, u"prod"_s, u"qa"_s}, u"main"_s)})
            << list({project(1, {u"dev"_s, u"prod"_s, u"qa"_s, u"new"_s})})
            << list({project(1, {u"main"_s, u"prod"_s, u"qa"_s, u"new"_s}, u"main"_s)});
        QTest::addRow("the same profile added on both sides is listed once")
            << list({project(1)}) << list({project(1, three)})
            << list({project(1, {u"dev"_s, u"prod"_s, u"qa"_s, u"x"_s})})
            << list({project(1, {u"dev"_s, u"prod"_s, u"qa"_s, u"x"_s})});
        // The choice of prod wins the merge but names a profile that is gone. The result is no
        // active profile, not a fallback to dev.
        QTest::addRow("switched here to a profile deleted there: none is active")
            << list({project(1)}) << list({switched(project(1), u"prod"_s)})
            << list({project(1, {u"dev"_s})}) << list({project(1, {u"dev"_s}, std::nullopt)});
        QTest::addRow("the active profile deleted here after a switch to it there")
            << list({project(1)}) << list({project(1, {u"dev"_s})})
            << list({switched(project(1), u"prod"_s)})
            << list({project(1, {u"dev"_s}, std::nullopt)});
        // Protection merges per profile. The basis already protects prod, so mine changes only dev
        // to on and stored changes only prod to off, leaving dev alone protected.
        QTest::addRow("protection changed on both sides: both changes hold")
            << list({project(1)}) << list({protecting(project(1), {u"dev"_s, u"prod"_s})})
            << list({protecting(project(1), {})}) << list({protecting(project(1), {u"dev"_s})});
        // Turning protection off covers only the profiles this writer had; prod-eu, which it never
        // saw, stays protected.
        QTest::addRow("protection turned off here while a prod profile was added there")
            << list({project(1)}) << list({protecting(project(1), {})})
            << list({project(1, {u"dev"_s, u"prod"_s, u"prod-eu"_s})})
            << list({protecting(project(1, {u"dev"_s, u"prod"_s, u"prod-eu"_s}), {u"prod-eu"_s})});
        QTest::addRow("protection changed there while switched here")
            << list({project(1)}) << list({switched(project(1), u"prod"_s)})
            << list({protecting(project(1), {})})
            << list({protecting(switched(project(1), u"prod"_s), {})});
        QTest::addRow("members unknown here survive a change here")
            << list({project(1)}) << list({switched(project(1), u"prod"_s)})
            << list({project(1)}, colourOf(1))
            << list({switched(project(1), u"prod"_s)}, colourOf(1));
        QTest::addRow("members unknown here go with an entry removed there")
            << list({project(1), project(2)}, colourOf(2))
            << list({project(1), project(2)}, colourOf(2)) << list({project(1)})
            << list({project(1)});
        // Unlike a removal in an intact list, absence from a damaged one proves nothing, so
        // project 2 survives with its switch and its unknown members.
        QTest::addRow("a project missing from a damaged stored list is kept")
            << list({project(1), project(2)}, colourOf(2))
            << list({project(1), switched(project(2), u"prod"_s)}, colourOf(2))
            << damaged({project(1)})
            << list({project(1), switched(project(2), u"prod"_s)}, colourOf(2));
        QTest::addRow("a wholly unreadable stored list loses nothing of this writer's")
            << list({project(1)}) << list({project(1), project(2)})
            << PersistedProjects{{}, {}, ProjectListDamage{true, 0, {}}}
            << list({project(1), project(2)});
    }

    void merged()
    {
        QFETCH(PersistedProjects, basis);
        QFETCH(PersistedProjects, mine);
        QFETCH(PersistedProjects, stored);
        QFETCH(PersistedProjects, expected);

        // All three arguments share one type, so swapped ones would still compile. The order is
        // basis, mine, stored.
        const PersistedProjects result = ProjectListMerge::merged(basis, mine, stored);

        // As stored, so that a difference shows as text.
        QCOMPARE(ProjectList::encode(result.projects, result.unknownMembers),
                 ProjectList::encode(expected.projects, expected.unknownMembers));
        // QCOMPARE returns on failure, so these checks run only once the encoded texts match, and
        // catch a difference the encoding would not show.
        QVERIFY(result.projects == expected.projects);
        QVERIFY(result.unknownMembers == expected.unknownMembers);
        // This holds for the damaged rows too: the merged list is a whole one and must not inherit
        // the stored list's damage.
        QVERIFY(!result.damage);
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The moc include after
// it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(ProjectListMergeTest)
#include "tst_projectlistmerge.moc"
