// What the application keeps of the memory it uses: the resident size before and after 200
// openings of the tray panel with 100 projects, and before, during and after a compare sheet of
// 10,000 keys. Everything runs in the event loop as in the application, so whatever is deleted
// later is deleted. It prints figures and asserts nothing.
//
// "heap in use" is what the allocator has handed out and not had back: it grows with a leak.
// The resident size may also grow while the heap does not, when the allocator keeps freed
// memory; "trimmed" is the resident size once malloc_trim has returned what it can.
#include "ProfileEditor.h"
#include "QuorvelApp.h"
#include "Store.h"
#include "TestStoreServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <functional>
#include <malloc.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int projectCount = 100;
constexpr int defaultOpenings = 200;
constexpr int compareKeys = 10'000;

double residentMegabytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() < 2 ? 0 : fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1e6;
}

void printFigures(const char* when)
{
    std::printf("  %-38s resident %7.1f MB   heap in use %7.1f MB   widgets %6lld\n", when,
                residentMegabytes(), heapMegabytes(),
                static_cast<long long>(QApplication::allWidgets().size()));
}

void printTrimmed()
{
    malloc_trim(0);
    std::printf("  %-38s resident %7.1f MB\n", "  trimmed", residentMegabytes());
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A git repository with three profiles and an example that declares a key none of them has, so
// that every row shows segments and warnings; every third .env is edited by hand, which adds the
// line with a button.
bool makeProject(const QString& folder)
{
    QDir().mkpath(folder);
    if (QProcess::execute(u"git"_s, {u"init"_s, u"-q"_s, folder}) != 0) {
        return false;
    }
    return writeFile(folder + u"/.env"_s, "DATABASE_URL=x\nAPI_KEY=abc\n") &&
           writeFile(folder + u"/.env.staging"_s, "DATABASE_URL=y\nAPI_KEY=def\n") &&
           writeFile(folder + u"/.env.production"_s, "DATABASE_URL=z\n") &&
           writeFile(folder + u"/.env.example"_s, "DATABASE_URL=\nAPI_KEY=\nDSN=\n");
}

void editByHand(const QString& folder)
{
    writeFile(folder + u"/.env"_s, "DATABASE_URL=edited\nAPI_KEY=abc\n");
}

// Two profiles of `count` keys that differ in every way a key can: a fifth only in one, a fifth
// only in the other, the rest by value.
std::pair<QByteArray, QByteArray> comparedTexts(int count)
{
    QByteArray left;
    QByteArray right;
    for (int i = 0; i < count; ++i) {
        const QByteArray key = "SERVICE_" + QByteArray::number(i) + "_ENDPOINT_URL";
        if (i % 5 != 1) {
            left += key + "=https://left.example/" + QByteArray::number(i) + '\n';
        }
        if (i % 5 != 2) {
            right += key + "=https://right.example/" + QByteArray::number(i) + '\n';
        }
    }
    return {left, right};
}

QWidget* panel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"menuView") {
            return widget;
        }
    }
    return nullptr;
}

// Runs one step per turn of the event loop, as clicks come one at a time in the application.
class Steps : public QObject
{
public:
    void add(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    void repeat(int times, const std::function<void()>& step)
    {
        for (int i = 0; i < times; ++i) {
            add(step);
        }
    }
    void run()
    {
        QTimer::singleShot(0, this, [this] { next(); });
    }

private:
    void next()
    {
        if (m_steps.empty()) {
            QApplication::quit();
            return;
        }
        const std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
        run();
    }

    std::deque<std::function<void()>> m_steps;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Fewer openings for a quicker look, for example under heaptrack.
    const int openings = argc > 1 ? QByteArray(argv[1]).toInt() : defaultOpenings;
    if (qEnvironmentVariable("QUORVEL_TEST_KEYRING") != u"1") {
        std::fputs("run inside scripts/with-test-keyring.sh: it stores profile texts\n", stderr);
        return 77;
    }
    QTemporaryDir root;
    auto store =
        std::make_unique<Store>(QList<Project>{}, testStoreServices(root.filePath(u"config"_s)));
    for (int i = 0; i < projectCount; ++i) {
        const QString folder = root.filePath(u"project-%1"_s.arg(i));
        if (!makeProject(folder)) {
            std::fputs("git is needed\n", stderr);
            return 1;
        }
        store->addProject(folder);
        if (i % 3 == 0) {
            editByHand(folder);
        }
    }
    const QString compared = root.filePath(u"compared"_s);
    QDir().mkpath(compared);
    const auto [left, right] = comparedTexts(compareKeys);
    writeFile(compared + u"/.env"_s, left);
    writeFile(compared + u"/.env.staging"_s, right);
    store->addProject(compared);
    Store& stores = *store;
    const Project comparedProject = stores.projects().constLast();

    QuorvelApp app(std::move(store));
    Steps steps;
    const auto openPanel = [&app] {
        app.showPanel();
        if (QWidget* shown = panel()) {
            shown->grab(); // laid out and painted, as the user sees it
            shown->hide();
        }
    };
    const auto idle = [] {};

    std::printf("The tray panel, %d projects\n", projectCount + 1);
    steps.add(openPanel); // the first opening builds what every later one reuses
    steps.repeat(3, idle);
    steps.add([] { printFigures("after one opening"); });
    steps.repeat(openings, openPanel);
    steps.repeat(3, idle);
    const QByteArray afterOpenings = "after " + QByteArray::number(openings) + " more openings";
    steps.add([&] { printFigures(afterOpenings.constData()); });
    steps.add(printTrimmed);

    std::unique_ptr<QWidget> window;
    ProfileEditor* editor = nullptr;
    steps.add([&] {
        std::printf("The compare sheet, %d keys\n", compareKeys);
        window = std::make_unique<QWidget>();
        window->resize(760, 480);
        editor = new ProfileEditor(stores, comparedProject, u"default"_s, window.get());
        editor->resize(window->size());
        window->show();
    });
    steps.repeat(3, idle);
    steps.add([] { printFigures("before opening"); });
    steps.add([&] {
        auto* menu = editor->findChild<QMenu*>(u"compareMenu"_s);
        for (QAction* action : menu->actions()) {
            if (action->text() != u"staging") {
                continue;
            }
            QElapsedTimer timer;
            timer.start();
            action->trigger();
            std::printf("  %-38s %lld ms\n", "building and opening it took", timer.elapsed());
        }
    });
    steps.repeat(3, idle);
    steps.add([] { printFigures("while it is open"); });
    QElapsedTimer closing;
    steps.add([&] {
        closing.start();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == u"compareView" && widget->isVisible()) {
                widget->findChild<QAbstractButton*>(u"doneButton"_s)->click();
            }
        }
    });
    // Deleted in the next turn of the loop.
    steps.add([&] {
        std::printf("  %-38s %lld ms\n", "closing and deleting it took", closing.elapsed());
    });
    steps.repeat(3, idle);
    steps.add([] { printFigures("after closing it"); });
    steps.add(printTrimmed);
    steps.add([&] { window.reset(); });
    steps.run();
    return QApplication::exec();
}
