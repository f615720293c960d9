// Animations and the desktop's wish to leave them out. The desktop's setting is read from the
// settings portal without waiting for it; a stand-in portal on the test's private bus answers
// as GNOME's, KDE's or the freedesktop one does, served by this test's own event loop, so no
// answer can arrive while the caller waits. The lit segment slides with the spring, or jumps
// where animations are off (here: a style that gives them no time); so does the hover highlight
// fade.
#include "HoverFade.h"
#include "ProfileSegment.h"
#include "Project.h"
#include "ReducedMotion.h"
#include "SegmentGrid.h"
#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

// Answers Read for one namespace and key, as the portal does: the value in a variant, which some
// portal versions wrap in a second one.
class SettingsPortalStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QString settingsNamespace;
    QString key;
    QVariant value;
    bool doublyWrapped = false;

public Q_SLOTS:
    Q_SCRIPTABLE QDBusVariant Read(const QString& askedNamespace, const QString& askedKey,
                                   const QDBusMessage& message)
    {
        if (askedNamespace != settingsNamespace || askedKey != key) {
            message.setDelayedReply(true);
            QDBusConnection::sessionBus().send(message.createErrorReply(
                u"org.freedesktop.portal.Error.NotFound"_s, u"Requested setting not found"_s));
            return {};
        }
        if (doublyWrapped) {
            return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
        }
        return QDBusVariant(value);
    }
};

// A style that gives animations no time, as a desktop style does when they are turned off.
class StillStyle : public QProxyStyle
{
public:
    // A fixed base style keeps every other hint independent of the desktop the test runs on.
    StillStyle() : QProxyStyle(u"Fusion"_s) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Widget_Animation_Duration) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class ReducedMotionTest : public QObject
{
    Q_OBJECT

private:
    SettingsPortalStandIn m_portal;

    static Project projectWithActive(const QString& active)
    {
        Project project;
        project.name = u"app"_s;
        project.path = u"/work/app"_s;
        project.profiles = {u"default"_s, u"staging"_s, u"prod"_s};
        project.active = active;
        return project;
    }

    static QRectF segmentRect(const SegmentGrid& grid, const QString& profile)
    {
        // Looks the segment up by object name, for example "segment:prod". The result is
        // dereferenced unchecked, so the profile must be one the grid already shows.
        return QRectF(grid.findChild<ProfileSegment*>(u"segment:"_s + profile)->geometry());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Registration fails if something else on this bus already owns the portal's name, so the
        // reads below cannot be answered by another portal unnoticed.
        QVERIFY(bus.registerService(u"org.freedesktop.portal.Desktop"_s));
        QVERIFY(bus.registerObject(u"/org/freedesktop/portal/desktop"_s, &m_portal,
                                   QDBusConnection::ExportScriptableSlots));
    }

    void desktopSetting_data()
    {
        QTest::addColumn<QString>("settingsNamespace");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("reduced");
        const QString appearance = u"org.freedesktop.appearance"_s;
        const QString gnome = u"org.gnome.desktop.interface"_s;
        const QString kde = u"org.kde.kdeglobals.KDE"_s;
        // The u suffix makes the variant an unsigned integer, which travels as D-Bus type u; the
        // GNOME rows carry booleans and the KDE rows doubles.
        QTest::addRow("reduced motion asked for")
            << appearance << u"reduced-motion"_s << QVariant(1u) << true;
        QTest::addRow("no preference")
            << appearance << u"reduced-motion"_s << QVariant(0u) << false;
        QTest::addRow("GNOME animations off")
            << gnome << u"enable-animations"_s << QVariant(false) << true;
        QTest::addRow("GNOME animations on")
            << gnome << u"enable-animations"_s << QVariant(true) << false;
        QTest::addRow("KDE instant animations")
            << kde << u"AnimationDurationFactor"_s << QVariant(0.0) << true;
        QTest::addRow("KDE slow animations")
            << kde << u"AnimationDurationFactor"_s << QVariant(2.0) << false;
        // The portal answers only for a pair unrelated to motion here, so a value of 1 must not
        // count and the result has to be false.
        QTest::addRow("nothing known") << u"org.example"_s << u"other"_s << QVariant(1u) << false;
    }

    void desktopSetting()
    {
        QFETCH(QString, settingsNamespace);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, reduced);
        m_portal.settingsNamespace = settingsNamespace;
        m_portal.key = key;
        m_portal.value = value;
        for (const bool doublyWrapped : {false, true}) {
            m_portal.doublyWrapped = doublyWrapped;
            std::optional<bool> answer;
            QObject asker; // an answer that comes late goes nowhere
            ReducedMotion::readDesktopSetting(&asker, [&answer](bool on) { answer = on; });
            QVERIFY(!answer); // asked, not waited for
            QTRY_VERIFY(answer.has_value());
            QCOMPARE(*answer, reduced);
        }
    }

    // Until the desktop has answered, isOn keeps what it knew (animations on at first); nothing
    // waits for the answer. Ends with animations on, as the tests below expect.
    void isOnFollowsTheDesktopOnceItAnswers()
    {
        if (qEnvironmentVariableIsSet("QUORVEL_REDUCE_MOTION")) {
            QSKIP("QUORVEL_REDUCE_MOTION decides without asking the desktop");
        }
        m_portal.settingsNamespace = u"org.freedesktop.appearance"_s;
        m_portal.key = u"reduced-motion"_s;
        m_portal.doublyWrapped = true;
        m_portal.value = QVariant(1u);
        ReducedMotion::startReading();
        QVERIFY(!ReducedMotion::isOn());
        QTRY_VERIFY(ReducedMotion::isOn());

        m_portal.value = QVariant(0u);
        ReducedMotion::startReading();
        QVERIFY(ReducedMotion::isOn());
        QTRY_VERIFY(!ReducedMotion::isOn());
    }

    void litSegmentFollowsTheActiveProfile_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::addRow("animated") << true;
        QTest::addRow("animations off") << false;
    }

    void litSegmentFollowsTheActiveProfile()
    {
        QFETCH(bool, animated);
        StillStyle still;
        SegmentGrid grid;
        if (!animated) {
            grid.setStyle(&still);
        }
        grid.resize(336, 40);
        grid.showProfiles(projectWithActive(u"default"_s));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QWidget* lit = grid.findChild<QWidget*>(u"litSegment"_s);
        QVERIFY(lit);
        const QRectF from = segmentRect(grid, u"default"_s);
        QCOMPARE(QRectF(lit->geometry()), from);

        grid.showProfiles(projectWithActive(u"prod"_s));
        const QRectF to = segmentRect(grid, u"prod"_s);
        if (!animated) {
            QCOMPARE(QRectF(lit->geometry()), to);
            return;
        }
        QCOMPARE(QRectF(lit->geometry()), from);
        // The spring passes the target a little before it settles there.
        qreal furthest = from.left();
        QTRY_VERIFY((furthest = qMax(furthest, qreal(lit->geometry().left())),
                     furthest > to.left() && QRectF(lit->geometry()) == to));
        QCOMPARE(QRectF(lit->geometry()), to);
    }

    void hoverFadesInAndOut_data() { litSegmentFollowsTheActiveProfile_data(); }

    void hoverFadesInAndOut()
    {
        QFETCH(bool, animated);
        StillStyle still;
        QWidget row;
        if (!animated) {
            row.setStyle(&still);
        }
        HoverFade fade(&row);
        QSignalSpy hovered(&fade, &HoverFade::hoveredChanged);
        for (const qreal target : {1.0, 0.0}) {
            QEvent event(target == 1.0 ? QEvent::HoverEnter : QEvent::HoverLeave);
            QCoreApplication::sendEvent(&row, &event);
            QCOMPARE(hovered.size(), target == 1.0 ? 1 : 2);
            QCOMPARE(hovered.last().first().toBool(), target == 1.0);
            if (!animated) {
                QCOMPARE(fade.level(), target);
                continue;
            }
            bool passedBetween = false;
            QTRY_VERIFY((passedBetween |= fade.level() > 0.0 && fade.level() < 1.0,
                         fade.level() == target));
            QVERIFY(passedBetween);
        }
    }
};

QTEST_MAIN(ReducedMotionTest)
#include "tst_reducedmotion.moc"
