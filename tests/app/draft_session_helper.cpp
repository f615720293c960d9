// The real tray application, driven as a user would: it opens the profiles window from the
// panel, chooses a profile and, as asked, types into it or tells what the editor offers; then it
// waits to be ended by a signal, or quits. It reports on standard output, one line per fact.
//
//   DRAFT_PROFILE=NAME      the profile to choose
//   DRAFT_TYPE=TEXT         typed at the end of the text; then "ready", and it waits
//   DRAFT_OFFER=1           reports "text:BASE64", "banner:0|1", "unsaved:0|1"
//   DRAFT_DISCARD=1         with DRAFT_OFFER: clicks Discard, reports "discarded", and quits
#include "EnvTextView.h"
#include "MenuView.h"
#include "ProfileEditor.h"
#include "ProfilesView.h"
#include "QuorvelApp.h"
#include "SidebarRow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int pollInterval = 50; // milliseconds

void report(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

template <typename Widget> Widget* visibleTopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<Widget*>(widget); found && found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

template <typename Widget> Widget* anyTopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<Widget*>(widget)) {
            return found;
        }
    }
    return nullptr;
}

SidebarRow* rowOf(ProfilesView* window, const QString& profile)
{
    for (SidebarRow* row : window->findChildren<SidebarRow*>(u"sidebarRow"_s)) {
        if (row->accessibleName() == profile || row->accessibleName().startsWith(profile + u',')) {
            return row;
        }
    }
    return nullptr;
}

// One step of the user's way through the window; false while what it needs is not there yet.
bool drive()
{
    const QString profile = qEnvironmentVariable("DRAFT_PROFILE");
    auto* window = visibleTopLevel<ProfilesView>();
    if (!window) {
        if (auto* panel = anyTopLevel<MenuView>()) {
            panel->findChild<QAbstractButton*>(u"editProfilesRow"_s)->click();
        }
        return false;
    }
    auto* editor = window->findChild<ProfileEditor*>(u"profileEditor"_s);
    if (!editor || editor->profile() != profile) {
        if (SidebarRow* row = rowOf(window, profile)) {
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
        }
        return false;
    }
    auto* view = editor->findChild<EnvTextView*>(u"envTextView"_s);
    if (!view || !view->isVisible()) {
        return false;
    }
    if (qEnvironmentVariableIsSet("DRAFT_OFFER")) {
        auto* banner = editor->findChild<QWidget*>(u"draftBanner"_s);
        report(u"text:"_s + QString::fromLatin1(editor->text().toUtf8().toBase64()));
        report(u"banner:"_s + (banner && banner->isVisible() ? u"1"_s : u"0"_s));
        report(u"unsaved:"_s + (editor->hasUnsavedText() ? u"1"_s : u"0"_s));
        if (qEnvironmentVariableIsSet("DRAFT_DISCARD")) {
            editor->findChild<QAbstractButton*>(u"discardDraftButton"_s)->click();
            report(u"discarded"_s);
            report(u"unsaved:"_s + (editor->hasUnsavedText() ? u"1"_s : u"0"_s));
            QCoreApplication::quit();
        }
        return true;
    }
    view->setFocus();
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view, qEnvironmentVariable("DRAFT_TYPE"));
    report(u"ready"_s);
    return true;
}

void startDriving()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(pollInterval);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (drive()) {
            timer->stop();
        }
    });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriving)

int main(int argc, char* argv[])
{
    return runQuorvelApp(argc, argv);
}
