// Times opening the tray panel as the user sees it, with 20 and 100 projects, each a git
// repository with .env and .env.example: what the application does when the panel is about to
// show (the refresh of the warnings started, the panel sized), then laying it out and painting
// it as the window system asks. That is the time the main thread is busy between the click and the
// first paint. A second figure is the time from the click until the fresh warnings are announced.
//
// Each test function opens the panel `openings` times and reports the median of one opening in
// milliseconds of wall time; the first also prints the main thread's processor time. Run inside a
// private keyring, with the offscreen platform:
//   QT_QPA_PLATFORM=offscreen scripts/with-test-keyring.sh build/bench/app/bench_panel
//
// Measured on the 2-core development machine, RelWithDebInfo build, nothing else running,
// median ms per opening, the main thread's processor time in brackets:
//                                  20 projects     100 projects
//   refresh on the main thread (before)
//     click to first paint         252 (24-26)    1040 (80-86)
//     click to fresh warnings      278            1099
//   refresh on a worker thread (now)
//     click to first paint          24 (7-9)        60 (16)
//     click to fresh warnings      251            1099
// With the refresh on the main thread the first paint waits for every git check; on a worker
// thread it waits for none. The main thread's own work then grows little with the projects; its
// wall time with 100 projects is longer than its work because the 100 git checks it started
// share the two cores with it.
//
// The first opening lays out and shows every row for the first time. Measured on a shared
// 15-core machine (load average 9 to 17), RelWithDebInfo build, the old and the new panel run in
// turn three times each, every row called twice a run: median ms of the six first openings, the
// main thread's processor time in brackets, and the slowest of all openings at 100 projects:
//                                   5 projects       100 projects    slowest at 100
//   every warning text measured by every row's own label (before)
//     first opening                 3.7 (3.3)        30.0 (29.1)     48.6
//     building the panel            6                54
//   warning texts measured once for all rows, paths refitted only on a new width, the Tab
//   order set only when it changed (now)
//     first opening                 3.7 (3.0)        18.1 (16.7)     21.8
//     building the panel            6                38
// The first call of a run pays for loading the fonts: at 5 projects the second call's first
// opening takes 1.6-3.5 ms. What remains at 100 projects is the showing itself: every row's
// widgets get their first move, resize and show events and their layouts run once.
//
// Those figures came from a grab of the panel, which sends the pending move and resize events to
// every widget, shown or not. The panel is now painted as the window system asks for it, which
// shows and lays out only what is shown; at the first opening the rows below the list's visible
// part are shown right after the first paint. Same machine (load average 7 to 20), the old and
// the new panel in turn three times each, painted as now:
//                                   5 projects       100 projects    slowest at 100
//   every row shown before the first paint (before)
//     first opening                 4.7 (4.1)        28.4 (27.2)     40.9
//     building the panel            2-9              36-39
//   rows out of sight shown after the first paint (now)
//     first opening                 4.8 (4.3)         8.4 (8.1)      11.6
//     building the panel            2-9              35-39
// With a grab instead of that paint the new panel's first opening at 100 projects takes 11-15 ms:
// the grab still resizes the rows not shown yet. Of what the first opening at 100 projects still
// pays beyond 5 projects, show() itself takes about 2 ms (0.5 ms at 5).
//
// Every later opening showed every row again. Holding back the rows out of sight at each
// opening, not only the first: the median of the 15 openings, quiet 15-core machine, the two
// builds in turn three times:
//                                                        5 projects       100 projects
//   rows held back at the first opening only (before)    2.3-2.5          7.7-8.3
//   rows held back at every opening (now)                2.2-2.6          4.1-5.3
#include "MenuView.h"
#include "Store.h"
#include "TestStoreServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int openings = 15;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The processor time this thread used: on a machine busy with other work, what the opening
// itself costs, apart from the waiting for a share of the processor.
double threadMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Notes that the panel was painted.
class PaintSeen : public QObject
{
public:
    explicit PaintSeen(QWidget& panel) : m_panel(panel) { m_panel.installEventFilter(this); }
    ~PaintSeen() override { m_panel.removeEventFilter(this); }

    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        seen = seen || (watched == &m_panel && event->type() == QEvent::Paint);
        return false;
    }

private:
    QWidget& m_panel;
};

} // namespace

class PanelBenchmark : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    // Every project with its profiles in the keyring; a row's store takes the first ones.
    QList<Project> m_projects;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<MenuView> m_view;

    static bool writeFile(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    // Hands back how long the panel took to build, every row included: the application does
    // that once, at its start.
    double openStore(int projectCount)
    {
        m_view.reset();
        m_store.reset();
        m_store = std::make_unique<Store>(
            m_projects.mid(0, projectCount),
            testStoreServices(m_root.filePath(u"config-%1"_s.arg(projectCount))));
        QElapsedTimer timer;
        timer.start();
        m_view = std::make_unique<MenuView>(*m_store, 360, 460);
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }

    // What the application does when the panel is about to show, then the first paint as the
    // window system asks for it: one pass of the event loop delivers the window's exposure, and
    // what that paint posts runs after it. A grab would not do: it lays out and sends the
    // pending resize events to every widget, shown or hidden, which a paint on the screen
    // never does.
    bool openPanel()
    {
        PaintSeen paint(*m_view);
        m_store->refreshWarnings();
        m_view->adjustSize();
        m_view->show();
        QCoreApplication::processEvents();
        return paint.seen;
    }

    static void addRows()
    {
        QTest::addColumn<int>("projectCount");
        QTest::addRow("5 projects") << 5;
        QTest::addRow("20 projects") << 20;
        QTest::addRow("100 projects") << 100;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("QUORVEL_TEST_KEYRING") != u"1") {
            QSKIP("run inside scripts/with-test-keyring.sh: it stores profile texts");
        }
        Store setup(QList<Project>{}, testStoreServices(m_root.filePath(u"config"_s)));
        for (int i = 0; i < 100; ++i) {
            const QString folder = m_root.filePath(u"project-%1"_s.arg(i));
            QDir().mkpath(folder);
            QVERIFY(QProcess::execute(u"git"_s, {u"init"_s, u"-q"_s, folder}) == 0);
            for (const auto& [name, text] :
                 {std::pair{u"/.env"_s, QByteArray("DATABASE_URL=x\nAPI_KEY=abc\n")},
                  std::pair{u"/.env.staging"_s, QByteArray("DATABASE_URL=y\nAPI_KEY=def\n")},
                  std::pair{u"/.env.production"_s, QByteArray("DATABASE_URL=z\n")},
                  std::pair{u"/.env.example"_s, QByteArray("DATABASE_URL=\nAPI_KEY=\nDSN=\n")}}) {
                QVERIFY(writeFile(folder + name, text));
            }
            setup.addProject(folder);
        }
        m_projects = setup.projects();
        QCOMPARE(m_projects.size(), 100);
    }

    void cleanupTestCase()
    {
        m_view.reset();
        m_store.reset();
    }

    void clickToFirstPaint_data() { addRows(); }

    void clickToFirstPaint()
    {
        QFETCH(int, projectCount);
        const double building = openStore(projectCount);
        std::vector<double> times;
        std::vector<double> processorTimes;
        for (int i = 0; i < openings; ++i) {
            QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);
            QElapsedTimer timer;
            timer.start();
            const double processorStart = threadMilliseconds();
            const bool painted = openPanel();
            times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            processorTimes.push_back(threadMilliseconds() - processorStart);
            QVERIFY2(painted, "the panel was not painted in one pass of the event loop");
            // The next opening starts with no refresh under way.
            QVERIFY(!warningsChanged.isEmpty() || warningsChanged.wait(10000));
            m_view->hide();
        }
        qInfo("main thread's processor time: %.1f ms", median(processorTimes));
        // The median hides what the user notices most: the first opening, which lays out and
        // shows every row for the first time, and the slowest one.
        qInfo("building the panel: %.1f ms; first opening: %.1f ms (%.1f ms of processor); "
              "slowest of %d: %.1f ms; median: %.2f ms",
              building, times.front(), processorTimes.front(), openings,
              *std::max_element(times.cbegin(), times.cend()), median(times));
        QTest::setBenchmarkResult(median(times), QTest::WalltimeMilliseconds);
    }

    void clickToFreshWarnings_data() { addRows(); }

    void clickToFreshWarnings()
    {
        QFETCH(int, projectCount);
        openStore(projectCount);
        std::vector<double> times;
        for (int i = 0; i < openings; ++i) {
            QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);
            QElapsedTimer timer;
            timer.start();
            QVERIFY(openPanel());
            QVERIFY(!warningsChanged.isEmpty() || warningsChanged.wait(10000));
            times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            // Every project warns: DSN is missing and .env is not ignored.
            QCOMPARE(m_store->warnings().size(), projectCount);
            QVERIFY(std::all_of(m_store->warnings().cbegin(), m_store->warnings().cend(),
                                [](const Warnings& warnings) {
                                    return warnings.missing == QStringList{u"DSN"_s} &&
                                           warnings.notIgnored;
                                }));
            m_view->hide();
        }
        QTest::setBenchmarkResult(median(times), QTest::WalltimeMilliseconds);
    }
};

QTEST_MAIN(PanelBenchmark)
#include "bench_panel.moc"
