// The profile editor in a desktop of its own, for a screen reader's client to read from
// outside: a profile with three lines other programs read otherwise, and the More menu open.
// Prints "ready" once both are in sight, and ends when its standard input closes.
#include "MemorySecretStore.h"
#include "ProfileEditor.h"
#include "Store.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int pollInterval = 50;

int markCount(const ProfileEditor& editor)
{
    QWidget* strip = editor.findChild<QWidget*>(u"lineMarkArea"_s);
    QAccessibleInterface* marks = strip ? QAccessible::queryAccessibleInterface(strip) : nullptr;
    return marks ? marks->childCount() : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString folder = qEnvironmentVariable("QUORVEL_HELPER_FOLDER");
    QDir().mkpath(folder + u"/app"_s);
    writeFile(folder + u"/app/.env"_s, "GREETING=hello # not a comment here\n"
                                       "PLAIN=same-everywhere\n"
                                       "PATTERN=\"one\\ntwo\"\n"
                                       "BIN=$HOME/bin\n");
    // The desktop has no keyring: the texts are kept in this process.
    StoreServices services = testStoreServices(folder + u"/config"_s);
    services.secrets = std::make_unique<MemorySecretStore>();
    Store store(QList<Project>{}, std::move(services));
    store.addProject(folder + u"/app"_s);
    if (store.projects().isEmpty()) {
        return 2;
    }
    ProfileEditor editor(store, store.projects().first(), u"default"_s);
    editor.resize(760, 480);
    editor.show();

    QTimer poll;
    poll.setInterval(pollInterval);
    QObject::connect(&poll, &QTimer::timeout, &editor, [&] {
        if (!editor.isVisible() || markCount(editor) != 3) {
            return;
        }
        poll.stop();
        auto* more = editor.findChild<QToolButton*>(u"moreButton"_s);
        more->menu()->popup(more->mapToGlobal(QPoint(0, more->height())));
        std::puts("ready");
        std::fflush(stdout);
    });
    poll.start();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            QCoreApplication::quit();
        }
    });
    return QApplication::exec();
}
