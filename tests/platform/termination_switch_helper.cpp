// A process with a real store that switches a project the moment its event loop starts and then
// waits to be ended by a signal: through the handling the tray application uses, or, with
// --unhandled, by the signal's default action.
//
//   termination_switch_helper CONFIG_FOLDER PROJECT_FOLDER PROFILE [--unhandled]
//
// Exit status 0: ended through the event loop after the switch completed.
#include "TerminationSignals.h"
#include "TestStoreServices.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        return 2;
    }
    TerminationSignals termination;
    if (!arguments.contains(u"--unhandled"_s)) {
        if (!termination.install()) {
            return 3;
        }
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &application,
                         &QCoreApplication::quit);
    }

    Store store({}, testStoreServices(arguments[1]));
    store.addProject(arguments[2]);
    if (store.projects().size() != 1) {
        return 4;
    }
    const QUuid id = store.projects().first().id;
    SwitchOutcome outcome = SwitchOutcome::failed;
    QTimer::singleShot(0, &store, [&] { outcome = store.switchProfile(arguments[3], id, true); });
    const int status = QCoreApplication::exec();
    return status == 0 && outcome == SwitchOutcome::switched ? 0 : 5;
}
