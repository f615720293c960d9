// The profiles window against a real store on temporary folders and the private keyring: what
// the sidebar and the detail pane show, and creating, renaming and removing with the dialogs
// answered as a person would, by typing and clicking. Set QUORVEL_SCREENSHOTS to a folder to
// keep pictures of the states checked here.
#include "Contrast.h"
#include "DisplayName.h"
#include "EnvTextView.h"
#include "InterfaceStyle.h"
#include "MemorySecretStore.h"
#include "PamPasswordCheck.h"
#include "ProfileEditor.h"
#include "ProfileStorage.h"
#include "ProfilesView.h"
#include "Screenshot.h"
#include "SectionHeader.h"
#include "SidebarRow.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"
#include "TypingConversation.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using Files = QMap<QString, QByteArray>;

// A project with default (active, "A=1") and staging ("A=2").
const Files defaultAndStaging{{u".env"_s, "A=1\n"}, {u".env.staging"_s, "A=2\n"}};
// The same with production ("P=1", protected by its name).
const Files withProduction{
    {u".env"_s, "A=1\n"}, {u".env.staging"_s, "A=2\n"}, {u".env.production"_s, "P=1\n"}};
// The password a prompt is answered with unless a case says otherwise: init() puts it back into
// m_password before each row. The data tables pair it with "battery-staple" for the refused
// answer, and several cases tell which of the two they run by comparing with this constant.
const QString rightPassword = u"correct-horse"_s;

// Stands in for the desktop while a folder is revealed: registered with QDesktopServices for a
// scheme, it notes the URLs it is handed and opens nothing. QDesktopServices calls a QObject's
// slot by name, hence a class with Q_OBJECT and not a plain function.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // Kept in the order the URLs came. The case compares the whole list with one expected URL, so
    // a second, different one would show as well.
    QList<QUrl> opened;

public Q_SLOTS:
    // Found by its name at run time: the string "open" given to setUrlHandler must match this
    // slot, and it has to take a QUrl. Renaming it breaks the lookup without a compile error.
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

// One window on one store, built anew by init() for each row of each case. The helpers act on the
// window as a person would and read it back partly through accessibility; the cases then compare
// that with what the store says (current), what the keyring holds (stored) and what lies on disk
// (readFile). A case that needs other services calls makeStore() again before it adds its
// projects.
class ProfilesViewTest : public QObject
{
    Q_OBJECT

private:
    // Holds the project folders and the config folder. QTemporaryDir deletes its folder when
    // destroyed, so it has to outlive the store and the view; as the first member it is also
    // destroyed after them.
    std::unique_ptr<QTemporaryDir> m_root;
    // The view is built on a reference to this store, so the store must live longer. The order of
    // the two members gives that on destruction; cleanup() and makeStore() keep to it by hand.
    std::unique_ptr<Store> m_store;
    std::unique_ptr<ProfilesView> m_view;
    // The tests' own way into the keyring, beside the store's. Reading through it shows what was
    // really written, not what the store believes. It sees nothing of a store that was given a
    // MemorySecretStore.
    LibsecretSecretStore m_secrets;
    // Filled by the typing conversation: the reasons it was asked with and how many prompts have
    // finished. Cases wait on the count, since a prompt ends some time after the click that caused
    // it.
    PromptLog m_prompts;
    // What the conversation types at the prompt. keepAsNewOfProtectedText changes it after the
    // store is built and counts on the next prompt using the new value, so a store need not be
    // rebuilt to go from a right answer to a wrong one.
    QString m_password = rightPassword;

    // Only joins the path: neither the folder nor the file is created. Nested names work too, as
    // in dir("app/.env").
    QString dir(const QString& relative) const { return m_root->path() + u'/' + relative; }

    // Replaces both store and window. The new store starts with no projects, so whatever a case
    // added before is no longer listed; call this first and addProject() after.
    void makeStore(StoreServices services)
    {
        // The old view refers to the old store, which the next assignment destroys. Were the view
        // still there, it would be left holding a reference to nothing.
        m_view.reset();
        m_store = std::make_unique<Store>(QList<Project>{}, std::move(services));
        m_view = std::make_unique<ProfilesView>(*m_store);
        // sidebarIsAtLeast200Wide depends on this width: the sizes it asks of the splitter, 100 +
        // 660 and 400 + 360, each add up to 760. The height matters to followsTheStore, which
        // needs its 36 lines to overflow the sidebar.
        m_view->resize(760, 480);
        m_view->show();
    }

    // Makes the folder and its files, adds it to the store and returns the project as it is at
    // that moment. The result is a copy: later renames, deletions or switches do not show in it,
    // so ask current() with its id for those. An empty map of files gives a project without
    // profiles.
    Project addProject(const QString& name, const Files& files = defaultAndStaging)
    {
        const QString folder = dir(name);
        QDir().mkpath(folder);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            writeFile(folder + u'/' + it.key(), it.value());
        }
        // The files must be on disk by now, since the project's profiles come from them: ".env"
        // becomes "default" and ".env.staging" becomes "staging".
        m_store->addProject(folder);
        return m_store->projects().last();
    }

    // The project as the store has it now, looked up by id because copies go stale. For a project
    // that was removed it gives an empty Project, whose profile list is empty, so checks such as
    // profiles.contains("kept") are simply false.
    Project current(const QUuid& id) const
    {
        for (const Project& project : m_store->projects()) {
            if (project.id == id) {
                return project;
            }
        }
        return {};
    }

    QString stored(const Project& project, const QString& profile)
    {
        return ProfileStorage::readProfile(m_secrets, project, profile).text.value_or(u"<none>"_s);
    }

    QScrollArea* sidebar() const { return m_view->findChild<QScrollArea*>(u"sidebar"_s); }

    // The sidebar's lines, top to bottom, as its layout holds them.
    QList<QWidget*> lines() const
    {
        QList<QWidget*> found;
        QLayout* layout = sidebar()->widget()->layout();
        for (int i = 0; i < layout->count(); ++i) {
            // Spacers and nested layouts have no widget and are passed over, so an index into the
            // result counts lines alone. With "api" as the first project, lines()[0] is its header
            // and lines()[1] its first profile.
            if (QWidget* line = layout->itemAt(i)->widget()) {
                found.append(line);
            }
        }
        return found;
    }

    // What the sidebar lists, top to bottom: "# " and the name for a section, the row's
    // accessible name for a profile.
    QStringList sidebarLines() const
    {
        QStringList texts;
        for (QWidget* line : lines()) {
            if (qobject_cast<SectionHeader*>(line)) {
                texts.append(u"# "_s + line->accessibleName());
            } else {
                // A line that is neither header nor row becomes "?", so an unexpected widget in
                // the list fails the comparison instead of going unnoticed.
                texts.append(qobject_cast<SidebarRow*>(line) ? line->accessibleName() : u"?"_s);
            }
        }
        return texts;
    }

    // The profile a row stands for, read from its accessible name ("staging, active").
    static QString profileOf(const QWidget* row)
    {
        QString name = row->accessibleName();
        // The order matters, for the suffixes are taken off from the end. "default, active,
        // protected" loses ", protected", then ", active", and leaves "default". The other way
        // round, ", active" would not be at the end on its turn and would stay in the name.
        for (const QString& suffix : {u", protected"_s, u", active"_s}) {
            if (name.endsWith(suffix)) {
                name.chop(suffix.size());
            }
        }
        return name;
    }

    // Finds a row by project and profile together, because names such as "default" occur in many
    // projects. Names are compared in their spoken form, as that is what a row's accessible name
    // holds. Null when there is no such row.
    SidebarRow* row(const QString& project, const QString& profile) const
    {
        // The rows below the project's header, up to the next header.
        bool inSection = false;
        for (QWidget* line : lines()) {
            if (qobject_cast<SectionHeader*>(line)) {
                // Decided anew at each header, so the next project's header ends the section by
                // itself. With "app" and "web" listed, a search in "app" skips web's "staging".
                inSection = line->accessibleName() == DisplayName::spoken(project);
            } else if (auto* each = qobject_cast<SidebarRow*>(line);
                       inSection && each && profileOf(each) == DisplayName::spoken(profile)) {
                return each;
            }
        }
        return nullptr;
    }

    // Searches the window's children by object name instead of walking the layout, and compares
    // spoken names. Null once the project has gone, which removeProject checks. With two projects
    // of one name it gives the first found.
    SectionHeader* header(const QString& project) const
    {
        for (SectionHeader* each : m_view->findChildren<SectionHeader*>(u"sectionHeader"_s)) {
            if (each->accessibleName() == DisplayName::spoken(project)) {
                return each;
            }
        }
        return nullptr;
    }

    // The row a screen reader hears as selected; empty when none.
    QString selectedRow() const
    {
        // Gathers all selected rows instead of stopping at the first, to notice if the list ever
        // shows more than one.
        QStringList selected;
        for (QWidget* line : lines()) {
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(line);
            if (item && item->role() == QAccessible::ListItem && item->state().selected) {
                selected.append(profileOf(line));
            }
        }
        // Two selected rows also give an empty string, so a case that expects a certain profile
        // fails if a second row is selected beside it.
        return selected.size() == 1 ? selected.first() : QString();
    }

    // The profile the sidebar shows as chosen, found as a screen reader finds it: the selected
    // row and the header above it. None when no row is selected.
    std::optional<Selection> shownSelection() const
    {
        // The project of the section being walked. Rows do not say which project they belong to,
        // so it is remembered from the header above while going down the lines.
        std::optional<QUuid> project;
        for (QWidget* line : lines()) {
            if (qobject_cast<SectionHeader*>(line)) {
                // Forgotten at each header before the search, so that rows under a header no
                // project matches are not counted as the previous project's.
                project.reset();
                for (const Project& each : m_store->projects()) {
                    if (DisplayName::spoken(each.name) == line->accessibleName()) {
                        project = each.id;
                    }
                }
                continue;
            }
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(line);
            if (project && item && item->state().selected) {
                // The profile is in its spoken form here. That equals the real name for plain
                // names like "staging", but not for one with a line break or a direction override,
                // which are spelled out.
                return Selection{*project, profileOf(line)};
            }
        }
        return std::nullopt;
    }

    // What the sidebar shows for a choice: the choice itself while its profile is there, no
    // selected row while it is gone.
    std::optional<Selection> shownIfThere(const Selection& chosen) const
    {
        // Gives the expected side of a comparison with shownSelection(). In changedWhileAsking,
        // "delete qa" leaves staging in place, so the choice itself is expected; "delete staging"
        // and "remove project" take it away, so no selected row is expected.
        const std::optional<Project> project = m_store->project(chosen.projectID);
        if (!project || !project->profiles.contains(chosen.profile)) {
            return std::nullopt;
        }
        return chosen;
    }

    // Chooses a row with the mouse. A failed QVERIFY in a helper returns from the helper alone, so
    // the case goes on to its next check; the null test here keeps a missing row from being
    // dereferenced.
    void click(SidebarRow* row)
    {
        QVERIFY(row);
        // In a long list the row may lie outside the viewport. This can move the scroll bar, which
        // is why followsTheStore notes the scroll value after the click and not before.
        sidebar()->ensureWidgetVisible(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
    }

    // The detail pane's editor, or null while the pane has none; the cases use that null to check
    // that a placeholder took its place. Replaced editors may live on until the event loop deletes
    // them, so a case that follows one holds it in a QPointer.
    ProfileEditor* editor() const { return m_view->findChild<ProfileEditor*>(u"profileEditor"_s); }

    // A widget that does not exist counts as not shown. isVisible() also needs every ancestor to
    // be shown, so this is false for anything in a window that was closed.
    bool isShown(const QString& objectName) const
    {
        const QWidget* widget = m_view->findChild<QWidget*>(objectName);
        return widget && widget->isVisible();
    }

    // Finds an open dialog by object name among the window's children. A dialog that was answered
    // stays a child until it is deleted, so a name alone could turn up the previous one; the
    // visibility test picks the one that is up. It does not wait: callers wrap it in QTRY_VERIFY
    // where the dialog may come later.
    template <typename Dialog> Dialog* openDialog(const QString& objectName) const
    {
        for (Dialog* dialog : m_view->findChildren<Dialog*>(objectName)) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    // The file chooser is looked up among the application's top-level windows instead of the
    // view's children. Null when none is up, or when the window of that name is not a QFileDialog.
    static QFileDialog* openChooser()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == u"addProjectPanel" && widget->isVisible()) {
                return qobject_cast<QFileDialog*>(widget);
            }
        }
        return nullptr;
    }

    // Asks a widget for its context menu as a right click near its corner would, and returns the
    // menu or null. The call returns while the menu is up, so the menu has to be shown without
    // blocking: with a nested event loop in the handler, sendEvent would not come back until the
    // menu closed.
    QMenu* openContextMenu(QWidget* widget, const QString& menuName)
    {
        // The event carries the position twice, in the widget's own coordinates and on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                widget->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(widget, &event);
        // The menu is looked up as a child of the widget that was asked. Callers trigger an action
        // from code, which does not close the menu, and so close it themselves afterwards.
        return widget->findChild<QMenu*>(menuName);
    }

    // The items in order with "---" for a separator, so one comparison covers texts, order and
    // grouping.
    static QStringList itemTexts(const QMenu* menu)
    {
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            texts.append(action->isSeparator() ? u"---"_s : action->text());
        }
        return texts;
    }

    // The match is exact, including the single ellipsis character U+2026 at the end of items that
    // open a dialog; three full stops would find nothing and give null.
    static QAction* action(const QMenu* menu, const QString& text)
    {
        for (QAction* each : menu->actions()) {
            if (each->text() == text) {
                return each;
            }
        }
        return nullptr;
    }

    // Opens the new-profile dialog from the project's header and answers it.
    void createFromHeader(const QString& project, const QString& typed, const QString& button)
    {
        // The button argument is the object name of the answer, "createButton" or "cancelButton".
        // The dialog may not be up when click() returns, so it is waited for on the next line.
        header(project)->findChild<QAbstractButton*>(u"newProfileButton"_s)->click();
        QTRY_VERIFY(openDialog<QDialog>(u"newProfileDialog"_s));
        // A QPointer turns null when the dialog is deleted, and that is how the end of this helper
        // knows that the answer has been dealt with. A plain pointer would dangle.
        QPointer<QDialog> dialog = openDialog<QDialog>(u"newProfileDialog"_s);
        auto* field = dialog->findChild<QLineEdit*>(u"nameField"_s);
        // The field must open empty. setText replaces what is there in any case, so without this
        // check a leftover name would pass unseen.
        QCOMPARE(field->text(), QString());
        field->setText(typed);
        // click() does nothing on a disabled button. If the dialog refuses the typed name, it
        // stays visible and the check below fails.
        dialog->findChild<QAbstractButton*>(button)->click();
        QVERIFY(!dialog->isVisible());
        // Gone once the answer is acted on.
        QTRY_VERIFY(!dialog);
    }

    // Opens the rename dialog from the row's context menu and answers it.
    void renameFromRow(const QString& project, const QString& profile, const QString& typed,
                       const QString& button)
    {
        // Also checks the dialog's texts on the way, so each case that renames covers them. The
        // profile argument is the name before the rename and has to match a row; a typed name the
        // dialog refuses fails the visibility check after the click.
        QMenu* menu = openContextMenu(row(project, profile), u"rowMenu"_s);
        QVERIFY(menu);
        QCOMPARE(itemTexts(menu), QStringList{u"Rename\u2026"_s});
        // The comparison above has just shown that Rename is the one item, so the first action is
        // the right one.
        menu->actions().first()->trigger();
        menu->close();
        QTRY_VERIFY(openDialog<QDialog>(u"renameDialog"_s));
        QPointer<QDialog> dialog = openDialog<QDialog>(u"renameDialog"_s);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->findChild<QLabel*>(u"titleLabel"_s)->text(), u"Rename Profile"_s);
        // Unlike the new-profile dialog, this one has no line of explanation under its title.
        QVERIFY(!dialog->findChild<QLabel*>(u"messageLabel"_s));
        QCOMPARE(dialog->findChild<QAbstractButton*>(u"renameButton"_s)->text(), u"Rename"_s);
        QCOMPARE(dialog->findChild<QAbstractButton*>(u"cancelButton"_s)->text(), u"Cancel"_s);
        auto* field = dialog->findChild<QLineEdit*>(u"nameField"_s);
        QCOMPARE(field->placeholderText(), u"name"_s);
        // The dialog starts from the current name, where the new-profile dialog starts empty. Its
        // accept button is therefore disabled until the text changes.
        QCOMPARE(field->text(), profile);
        field->setText(typed);
        dialog->findChild<QAbstractButton*>(button)->click();
        QVERIFY(!dialog->isVisible());
        QTRY_VERIFY(!dialog);
    }

    // Keeps the text of the deleted profile as a new one, named "kept", with m_password at the
    // presence prompt.
    void keepAsKept()
    {
        // Returns right after the click on Create, with the prompt perhaps still open. Callers
        // wait for m_prompts.finished and then for the profile.
        editor()->findChild<QAbstractButton*>(u"keepAsNewButton"_s)->click();
        QDialog* dialog = nullptr;
        // The assignment sits inside the condition so that each poll looks again and the pointer
        // that satisfied it is kept. The inner parentheses mark it as intended.
        QTRY_VERIFY((dialog = openDialog<QDialog>(u"keepAsNewDialog"_s)));
        dialog->findChild<QLineEdit*>(u"nameField"_s)->setText(u"kept"_s);
        dialog->findChild<QAbstractButton*>(u"createButton"_s)->click();
    }

    // A store whose presence prompt is answered with m_password.
    void makeStoreWithPrompt()
    {
        // Builds on the usual test services and replaces just the password check. It discards the
        // store made by init(), so projects are added after it.
        StoreServices services = testStoreServices(dir(u"config"_s));
        // The password is checked through PAM while the conversation types in the user's place,
        // which is why the cases using this start with QUORVEL_REQUIRE_PAM_WRAPPER().
        services.passwordCheck = std::make_unique<PasswordCheckRunner>(
            std::make_unique<PamPasswordCheck>(),
            std::make_unique<TypingConversation>(m_password, m_prompts));
        makeStore(std::move(services));
    }

    // Null without an editor. For a locked protected profile the view may be missing or hidden, so
    // cases that unlock wait for it to exist and be visible.
    EnvTextView* textView() const
    {
        return editor() ? editor()->findChild<EnvTextView*>(u"envTextView"_s) : nullptr;
    }

    // Types at the end of the text and makes sure the window then counts it as unsaved. The stored
    // text ends in a line break, so "A=2\n" plus "MINE=1" gives "A=2\nMINE=1", without a break at
    // the end; the expected texts in the cases follow from that.
    void typeInEditor(const QString& text)
    {
        EnvTextView* view = textView();
        QVERIFY(view && view->isVisible());
        view->setFocus();
        view->moveCursor(QTextCursor::End);
        QTest::keyClicks(view, text);
        QVERIFY(isShown(u"unsavedLabel"_s));
    }

    // Looks once and gives null when no question is open, so it serves both to wait for the
    // question and to check that none was asked.
    QMessageBox* unsavedQuestion() const
    {
        return openDialog<QMessageBox>(u"unsavedChangesAlert"_s);
    }

    // Clicks the button and waits until the answer has been acted on.
    void answerUnsavedQuestion(const QString& button)
    {
        // The button argument is an object name: "saveButton", "discardButton" or "cancelButton".
        // Waiting for the box to be deleted, not just hidden, lets callers read the keyring and
        // the selection at once.
        QPointer<QMessageBox> question;
        QTRY_VERIFY((question = unsavedQuestion()));
        question->findChild<QAbstractButton*>(button)->click();
        QTRY_VERIFY(!question);
    }

    // Leaves the editor as the row says: "select" another profile in the sidebar, "close" the
    // window, or "quit" the application.
    void leaveEditor(const QString& how, const QString& project, const QString& otherProfile)
    {
        // Used with unsaved text in the editor, so each of the three ways ends in the question and
        // not in leaving. Anything other than "select" or "close" is taken as quitting.
        if (how == u"select") {
            click(row(project, otherProfile));
        } else if (how == u"close") {
            // close() returns false when the window refuses the close event. It must refuse here,
            // because the text is unsaved and the question has yet to be answered.
            QVERIFY(!m_view->close());
        } else {
            // Does not end the application: the window announces its consent with the signal
            // readyToQuit, which the cases count with a spy.
            m_view->requestQuit();
        }
    }

    // Opens the section's menu, picks Remove Project and returns the alert. There is no waiting
    // here, so the alert has to be up when trigger() returns; otherwise the result is null and the
    // caller's QVERIFY fails.
    QMessageBox* openRemoveConfirmation(const QString& project)
    {
        QMenu* menu = openContextMenu(header(project), u"sectionMenu"_s);
        if (!menu) {
            return nullptr;
        }
        action(menu, u"Remove Project\u2026"_s)->trigger();
        menu->close();
        return openDialog<QMessageBox>(u"removeProjectAlert"_s);
    }

    // Presses the key in whatever has focus until the condition holds; false after 60 presses.
    template <typename Condition>
    static bool pressUntil(Qt::Key key, Condition reached, Qt::KeyboardModifiers modifiers = {})
    {
        // The condition is tried before the first key, so nothing is pressed if focus is already
        // there. The limit ends the walk when Tab goes round without meeting the target, as it
        // otherwise would for ever.
        for (int i = 0; i < 60; ++i) {
            if (reached(QApplication::focusWidget())) {
                return true;
            }
            // Read again on each round, because the key just pressed may have moved the focus.
            // Without any focus there is nobody to press a key in, and the walk gives up.
            QWidget* focus = QApplication::focusWidget();
            if (!focus) {
                return false;
            }
            QTest::keyClick(focus, key, modifiers);
        }
        // The loop tests before each press, so the effect of the sixtieth has not been looked at
        // yet.
        return reached(QApplication::focusWidget());
    }

    static bool isNamed(const QWidget* widget, const QString& objectName)
    {
        // Takes null, which is what QApplication::focusWidget() gives when nothing has focus. The
        // conditions passed to pressUntil call this first and look at the parent widget after it.
        return widget && widget->objectName() == objectName;
    }

    static void pressInFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // Sends the key to whatever has focus, without naming a widget, so a case driven this way
        // also proves that focus is where a person would expect it. An open popup menu takes keys
        // itself; for that one keyboardOnly sends them to the menu.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, key, modifiers);
    }

    static void typeInFocus(const QString& text)
    {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClicks(focus, text);
    }

    // Waits until a window of that object name has the keyboard.
    static bool focusIsIn(const QString& windowName)
    {
        // One look at the focus as it is now. The waiting comes from the QTRY_VERIFY that callers
        // put around it; a plain QVERIFY, as in nameDialogsByKeyboard, checks that focus has
        // stayed.
        const QWidget* focus = QApplication::focusWidget();
        return focus && focus->window()->objectName() == windowName;
    }

    static QPalette darkPalette()
    {
        // Sets the eight roles below and leaves the others alone. Text and window colour are far
        // apart: 0xe6 on 0x2b is about 11 to 1 by the WCAG formula, so a label that falls under
        // the limit of followsTheTheme does so by its own colour and not by this palette.
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
        dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
        dark.setColor(QPalette::Highlight, QColor(0x2f, 0x65, 0xca));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        return dark;
    }

private Q_SLOTS:
    // Qt Test runs this once ahead of the first init(). The cases write to and delete from a
    // keyring, so the requirement is settled before any store exists.
    void initTestCase() { QUORVEL_REQUIRE_PRIVATE_KEYRING(); }

    // Runs before each row of each case, so no row sees the projects or prompts of the one before.
    // The folder comes first because dir() needs it for the store's config path.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        // Reset before the store is built, so that counts such as finished == 1 refer to this row
        // alone.
        m_prompts = {};
        m_password = rightPassword;
        makeStore(testStoreServices(dir(u"config"_s)));
    }

    // Runs after each row, also one that stopped at a failed check. followsTheTheme changes the
    // palette of the whole application, and putting it back here keeps the next case from starting
    // under the dark one.
    void cleanup()
    {
        QApplication::setPalette(QApplication::style()->standardPalette());
        // View, store, folder: each uses the one after it.
        m_view.reset();
        m_store.reset();
        m_root.reset();
    }

    // The detail pane has two empty states. Without projects it offers to add one; with a project
    // but no choice it asks for a profile and offers no button. Adding a project moves it from the
    // first to the second without choosing anything.
    void placeholders()
    {
        QVERIFY(isShown(u"noProjectsPlaceholder"_s));
        QVERIFY(!isShown(u"selectProfilePlaceholder"_s));
        QVERIFY(!editor());
        QWidget* empty = m_view->findChild<QWidget*>(u"noProjectsPlaceholder"_s);
        QCOMPARE(empty->findChild<QLabel*>(u"placeholderTitle"_s)->text(), u"No Projects"_s);
        QCOMPARE(empty->findChild<QLabel*>(u"placeholderDescription"_s)->text(),
                 u"Add a project folder. Its .env and .env.<name> files become profiles."_s);
        auto* add = empty->findChild<QAbstractButton*>(u"addProjectPlaceholderButton"_s);
        QVERIFY(add && add->isVisible());
        QCOMPARE(add->text(), u"Add Project\u2026"_s);
        QCOMPARE(m_view->windowTitle(), u"Profiles"_s);
        QWidget* column = m_view->findChild<QWidget*>(u"sidebarColumn"_s);
        // The width the sidebar starts with. It lies above the 200 that sidebarIsAtLeast200Wide
        // checks as the lower limit.
        QCOMPARE(column->width(), 230);
        saveScreenshot(m_view.get(), u"profiles-empty"_s);

        addProject(u"app"_s);
        // Checked without waiting: the pane has to follow the store by the time addProject()
        // returns.
        QVERIFY(isShown(u"selectProfilePlaceholder"_s));
        QVERIFY(!isShown(u"noProjectsPlaceholder"_s));
        QWidget* select = m_view->findChild<QWidget*>(u"selectProfilePlaceholder"_s);
        QCOMPARE(select->findChild<QLabel*>(u"placeholderTitle"_s)->text(), u"Select a Profile"_s);
        QCOMPARE(select->findChild<QLabel*>(u"placeholderDescription"_s)->text(),
                 u"Pick a profile in the sidebar to edit or compare it."_s);
        QVERIFY(!select->findChild<QAbstractButton*>());
        // The title stays general until a profile is chosen; then it becomes the project's name,
        // as createProfile checks.
        QCOMPARE(m_view->windowTitle(), u"Profiles"_s);
        QVERIFY(!editor());
    }

    void sidebarIsAtLeast200Wide()
    {
        auto* splitter = m_view->findChild<QSplitter*>();
        QWidget* column = m_view->findChild<QWidget*>(u"sidebarColumn"_s);
        // Asks for 100 and gets 200, so the column's minimum wins over the splitter's request. The
        // second pair asks for 400 and gets it, which shows that 200 is a lower limit and not a
        // fixed width.
        splitter->setSizes({100, 660});
        QCOMPARE(column->width(), 200);
        splitter->setSizes({400, 360});
        QCOMPARE(column->width(), 400);
    }

    // Projects are listed in the order they were added, and each shows its state in words:
    // "production" and "prod-eu" are protected by their names, while ops's "default" is protected
    // by the setting made below. "bare" has a header and no rows.
    void sidebarListsProjectsAndProfiles()
    {
        addProject(
            u"api"_s,
            {{u".env"_s, "A=1\n"}, {u".env.production"_s, "P=1\n"}, {u".env.staging"_s, "S=1\n"}});
        addProject(u"bare"_s, {});
        // Has no .env, so it gets no default profile and none of its rows is marked active.
        const Project web = addProject(u"web"_s, {{u".env.local"_s, "L=1\n"}});
        addProject(u"ops"_s, {{u".env"_s, "O=1\n"}, {u".env.prod-eu"_s, "E=1\n"}});
        // Index 3 is "ops", the fourth project added. Its default row then carries both marks,
        // which also gives profileOf() its longest case.
        m_store->setProtected(true, u"default"_s, m_store->projects()[3].id);

        QCOMPARE(sidebarLines(),
                 (QStringList{u"# api"_s, u"default, active"_s, u"production, protected"_s,
                              u"staging"_s, u"# bare"_s, u"# web"_s, u"local"_s, u"# ops"_s,
                              u"default, active, protected"_s, u"prod-eu, protected"_s}));
        // Screen readers meet each row as an item of the list, named as it reads.
        QAccessibleInterface* firstRow = QAccessible::queryAccessibleInterface(lines()[1]);
        QCOMPARE(firstRow->text(QAccessible::Name), u"default, active"_s);
        QCOMPARE(firstRow->role(), QAccessible::ListItem);

        SectionHeader* webHeader = header(u"web"_s);
        QVERIFY2(webHeader->toolTip().contains(web.path), qPrintable(webHeader->toolTip()));
        auto* newProfile = webHeader->findChild<QAbstractButton*>(u"newProfileButton"_s);
        QCOMPARE(newProfile->toolTip(), u"New profile in "_s + DisplayName::oneLine(u"web"_s));
        QCOMPARE(newProfile->accessibleName(), u"New Profile"_s);
        // Waited for, because lines added to a window already shown become visible once the event
        // loop has run. A project without profiles needs this button most, having no row to start
        // from.
        QTRY_VERIFY(
            header(u"bare"_s)->findChild<QAbstractButton*>(u"newProfileButton"_s)->isVisible());

        QVERIFY(isShown(u"selectProfilePlaceholder"_s));
        saveScreenshot(m_view.get(), u"profiles-sidebar"_s);
        click(row(u"ops"_s, u"default"_s));
        QCOMPARE(selectedRow(), u"default"_s);
        saveScreenshot(m_view.get(), u"profiles-sidebar-selected"_s);
    }

    // The three rows tell place and state apart: the lock of a protected row has a tooltip, its
    // name has none, and the same place on an unprotected row has none either.
    void lockTooltip_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("overLock");
        QTest::addColumn<QString>("tooltip");
        QTest::addRow("protected, over the lock")
            << u"production"_s << true << u"Password required"_s;
        QTest::addRow("protected, over the name") << u"production"_s << false << QString();
        QTest::addRow("not protected") << u"staging"_s << true << QString();
    }

    void lockTooltip()
    {
        QFETCH(QString, profile);
        QFETCH(bool, overLock);
        QFETCH(QString, tooltip);
        addProject(u"api"_s, {{u".env.production"_s, "P=1\n"}, {u".env.staging"_s, "S=1\n"}});
        SidebarRow* protectedRow = row(u"api"_s, u"production"_s);
        SidebarRow* target = row(u"api"_s, profile);
        // The lock sits at the row's right end, where the name never reaches.
        const QPoint at = overLock ? QPoint(protectedRow->width() - 15, protectedRow->height() / 2)
                                   : QPoint(30, 10);
        // Sent straight to the row, which spares the delay of a real hover. The event needs both
        // the position in the row, by which the row can tell the lock from the name, and the one
        // on the screen.
        QHelpEvent help(QEvent::ToolTip, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &help);
        QTRY_COMPARE(QToolTip::text(), tooltip);
        // The tooltip belongs to the application and not to the row. Left up, its text would still
        // be there when the next data row expects none.
        QToolTip::hideText();
        QTRY_VERIFY(QToolTip::text().isEmpty());
    }

    void addProjectButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addRow("sidebar's toolbar") << u"addProjectButton"_s;
        QTest::addRow("placeholder") << u"addProjectPlaceholderButton"_s;
    }

    // Both buttons lead to the same chooser. With no project yet, the sidebar's toolbar and the
    // placeholder are on screen together, so each can be clicked in a fresh window.
    void addProjectButtons()
    {
        QFETCH(QString, button);
        const QString folder = dir(u"chosen"_s);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "C=1\n");
        auto* add = m_view->findChild<QAbstractButton*>(button);
        QVERIFY(add && add->isVisible());
        // The toolbar's button is known by its accessible name, the placeholder's by its text;
        // this reads whichever a screen reader would use.
        QCOMPARE(add->accessibleName().isEmpty() ? add->text() : add->accessibleName(),
                 button == u"addProjectButton" ? u"Add Project"_s : u"Add Project\u2026"_s);
        add->click();
        QTRY_VERIFY(openChooser());
        QFileDialog* chooser = openChooser();
        chooser->setDirectory(m_root->path());
        chooser->selectFile(folder);
        // accept() is protected in QFileDialog but public in QDialog, so the call goes through the
        // base class. It is virtual, so the chooser's own version still runs.
        static_cast<QDialog*>(chooser)->accept();
        QTRY_COMPARE(sidebarLines(), (QStringList{u"# chosen"_s, u"default, active"_s}));
        // A project that was just added is listed but none of its profiles is chosen.
        QVERIFY(isShown(u"selectProfilePlaceholder"_s));
    }

    // Blanks around a typed name are dropped and blanks inside are kept: "  qa\t " becomes "qa",
    // while " q a " becomes "q a". The wide space U+3000 and the no-break space U+00A0 count as
    // blanks too.
    void createProfile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("created"); // empty: nothing is created
        QTest::addRow("plain name") << u"qa"_s << u"createButton"_s << u"qa"_s;
        QTest::addRow("blanks around") << u"  qa\t "_s << u"createButton"_s << u"qa"_s;
        QTest::addRow("line breaks around") << u"\nqa\r\n"_s << u"createButton"_s << u"qa"_s;
        QTest::addRow("wide spaces around") << u"\u3000qa\u00A0"_s << u"createButton"_s << u"qa"_s;
        QTest::addRow("blank inside kept") << u" q a "_s << u"createButton"_s << u"q a"_s;
        // Names the project cannot have keep the dialog from being accepted: see
        // unusableNamesKeepTheDialogFromAccepting.
        QTest::addRow("three dots") << u"..."_s << u"createButton"_s << u"..."_s;
        QTest::addRow("cancelled") << u"qa"_s << u"cancelButton"_s << QString();
    }

    // A new profile starts as a copy of the active profile's stored text, not of .env as it is
    // on disk now, and changes neither .env nor which profile is active.
    void createProfile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, created);
        const Project project = addProject(u"app"_s);
        // Edits .env behind the store's back, so that the text on disk and the stored text of the
        // active profile differ. The copy must then be "A=1\n"; with EDITED=1 in it, it would have
        // been read from the file.
        writeFile(dir(u"app/.env"_s), "A=1\nEDITED=1\n");
        // Null here, as nothing has been chosen yet. After a cancelled dialog the editor must
        // still be the same null.
        ProfileEditor* editorBefore = editor();

        createFromHeader(u"app"_s, typed, button);

        const Project after = current(project.id);
        QCOMPARE(after.active, std::optional(u"default"_s));
        QCOMPARE(readFile(dir(u"app/.env"_s)), QByteArray("A=1\nEDITED=1\n"));
        QCOMPARE(stored(project, u"staging"_s), u"A=2\n"_s);
        // The cancelled row: the list of profiles, the selection and the pane are as they were
        // before the dialog.
        if (created.isEmpty()) {
            QCOMPARE(after.profiles, project.profiles);
            QVERIFY(!shownSelection());
            QCOMPARE(editor(), editorBefore);
            QVERIFY(isShown(u"selectProfilePlaceholder"_s));
            return;
        }
        // A new profile goes to the end of the list, and it is chosen at once, with its editor
        // open.
        QCOMPARE(after.profiles, (QStringList{u"default"_s, u"staging"_s, created}));
        QCOMPARE(stored(project, created), u"A=1\n"_s);
        QCOMPARE(shownSelection(), std::optional(Selection{project.id, created}));
        QCOMPARE(selectedRow(), created);
        QVERIFY(editor() && editor()->isVisible());
        QCOMPARE(m_view->windowTitle(), DisplayName::oneLine(u"app"_s));
    }

    void newProfileStartingText_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<bool>("dropActiveText");
        QTest::addColumn<QString>("text");
        QTest::addRow("active profile") << defaultAndStaging << false << u"A=1\n"_s;
        QTest::addRow("no active profile")
            << Files{{u".env.local"_s, "L=1\n"}} << false << QString();
        QTest::addRow("no profiles") << Files{} << false << QString();
        QTest::addRow("active profile without stored text")
            << defaultAndStaging << true << QString();
    }

    void newProfileStartingText()
    {
        QFETCH(Files, files);
        QFETCH(bool, dropActiveText);
        QFETCH(QString, text);
        const Project project = addProject(u"app"_s, files);
        if (dropActiveText) {
            // Deletes the text from the keyring without telling the store, so the profile stays
            // listed and active while there is nothing to copy from.
            QVERIFY(ProfileStorage::deleteProfileText(m_secrets, project.id, u"default"_s));
        }

        createFromHeader(u"app"_s, u"qa"_s, u"createButton"_s);

        const Project after = current(project.id);
        // value() gives an empty string for an index out of range, so an empty list fails the
        // comparison instead of stopping the program.
        QCOMPARE(after.profiles.value(after.profiles.size() - 1), u"qa"_s);
        QCOMPARE(after.active, project.active);
        QCOMPARE(stored(project, u"qa"_s), text);
        QCOMPARE(shownSelection(), std::optional(Selection{project.id, u"qa"_s}));
    }

    void newProfileCopyingProtectedActive_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addRow("password accepted") << rightPassword;
        QTest::addRow("password refused") << u"battery-staple"_s;
    }

    // The active profile is protected and .env was edited by hand: the copy asks as
    // `quorvel new` does, and without the password nothing is made and nothing shown.
    void newProfileCopyingProtectedActive()
    {
        QUORVEL_REQUIRE_PAM_WRAPPER();
        QFETCH(QString, password);
        const bool accepted = password == rightPassword;
        m_password = password;
        // Replaces the store from init(), hence before addProject(). The password was set just
        // above and is typed when the prompt comes.
        makeStoreWithPrompt();
        const Project project = addProject(u"api"_s, withProduction);
        QCOMPARE(m_store->switchProfile(u"production"_s, project.id, true),
                 SwitchOutcome::switched);
        writeFile(dir(u"api/.env"_s), "P=1\nHAND=1\n");

        createFromHeader(u"api"_s, u"copy"_s, u"createButton"_s);
        // createFromHeader() returns when the name dialog has gone, but the question for the
        // password comes after it. The count of finished prompts is what tells that it was
        // answered.
        QTRY_COMPARE(m_prompts.finished, 1);
        QCOMPARE(m_prompts.reasons, QStringList{u"copy \u201Cproduction\u201D of api"_s});
        if (accepted) {
            QTRY_VERIFY(current(project.id).profiles.contains(u"copy"_s));
        }
        // The dialog opens again once the copy is settled, which a refused password may delay
        // past the prompt's end: until then a click is not taken, so it is clicked again.
        auto* newProfile = header(u"api"_s)->findChild<QAbstractButton*>(u"newProfileButton"_s);
        // Each poll looks for the dialog and, if it is not there, clicks again: the comma makes
        // the click and then yields false, so the next poll looks anew. It has 20 seconds, as a
        // refused password may hold things up.
        QTRY_VERIFY_WITH_TIMEOUT(
            openDialog<QDialog>(u"newProfileDialog"_s) || (newProfile->click(), false), 20000);
        openDialog<QDialog>(u"newProfileDialog"_s)
            ->findChild<QAbstractButton*>(u"cancelButton"_s)
            ->click();

        const Project after = current(project.id);
        QCOMPARE(after.active, std::optional(u"production"_s));
        QCOMPARE(readFile(dir(u"api/.env"_s)), QByteArray("P=1\nHAND=1\n"));
        // Opening the dialog a second time and cancelling it asked for no password, so the copy's
        // prompt is still the only one.
        QCOMPARE(m_prompts.reasons.size(), 1);
        if (!accepted) {
            QCOMPARE(after.profiles, project.profiles);
            QCOMPARE(stored(project, u"copy"_s), u"<none>"_s);
            QVERIFY(!shownSelection());
            return;
        }
        QCOMPARE(after.profiles, project.profiles + QStringList{u"copy"_s});
        // The stored text of production, without the HAND=1 that was written to .env by hand.
        QCOMPARE(stored(project, u"copy"_s), u"P=1\n"_s);
        QCOMPARE(shownSelection(), std::optional(Selection{project.id, u"copy"_s}));
    }

    // An unprotected active profile is copied with no question.
    void newProfileCopyingUnprotectedActiveAsksNothing()
    {
        // The project does hold a protected profile, production, but the one copied is the active
        // default. What is copied decides about the prompt, not what else the project has.
        QUORVEL_REQUIRE_PAM_WRAPPER();
        makeStoreWithPrompt();
        const Project project = addProject(u"api"_s, withProduction);
        createFromHeader(u"api"_s, u"copy"_s, u"createButton"_s);
        QCOMPARE(stored(project, u"copy"_s), u"A=1\n"_s);
        QVERIFY(m_prompts.reasons.isEmpty());
    }

    void keepAsNewOfProtectedText_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addRow("password accepted") << rightPassword;
        QTest::addRow("password refused") << u"battery-staple"_s;
    }

    // The unlocked text of a protected profile deleted meanwhile, kept under a name of its own,
    // is a copy: it asks as copying does, and without the password nothing is kept.
    void keepAsNewOfProtectedText()
    {
        // The prompts are counted through the case: the unlock is the first, keeping the text the
        // second and, where that was refused, the second try the third.
        QUORVEL_REQUIRE_PAM_WRAPPER();
        QFETCH(QString, password);
        makeStoreWithPrompt();
        const Project project = addProject(u"app"_s, withProduction);
        click(row(u"app"_s, u"production"_s));
        editor()->findChild<QAbstractButton*>(u"unlockProfileButton"_s)->click();
        QTRY_VERIFY(textView() && textView()->isVisible());
        typeInEditor(u"MINE=1"_s);
        // The typed text is unsaved, so the editor stays with it after its profile has gone and
        // offers to keep it as a new one.
        QVERIFY(m_store->deleteProfile(u"production"_s, project.id));
        QTRY_VERIFY(editor() && editor()->isDeletedElsewhere());

        // Changed after the unlock, which needs the right password in both rows; only the prompts
        // from here on are answered with the row's own.
        m_password = password;
        keepAsKept();
        QTRY_COMPARE(m_prompts.finished, 2);
        QCOMPARE(m_prompts.reasons.last(), u"copy \u201Cproduction\u201D of app"_s);
        if (password != rightPassword) {
            // Asked again with the right one: had the refused answer kept the text, the name
            // would be taken now and nobody would be asked.
            m_password = rightPassword;
            keepAsKept();
            QTRY_COMPARE(m_prompts.finished, 3);
        }
        QTRY_VERIFY(current(project.id).profiles.contains(u"kept"_s));
        // Kept once, also in the row that had to ask twice.
        QCOMPARE(current(project.id).profiles.count(u"kept"_s), 1);
        // The unlocked text with what was typed after it. Both halves have to survive the
        // deletion, for the keyring no longer has production's text.
        QCOMPARE(stored(project, u"kept"_s), u"P=1\nMINE=1"_s);
        QCOMPARE(shownSelection(), std::optional(Selection{project.id, u"kept"_s}));
    }

    // The dialog's looks and its way out by Return. That it is modal to its window, and a child of
    // it, is what openDialog() relies on to find it.
    void newProfileDialog()
    {
        addProject(u"app"_s);
        header(u"app"_s)->findChild<QAbstractButton*>(u"newProfileButton"_s)->click();
        QTRY_VERIFY(openDialog<QDialog>(u"newProfileDialog"_s));
        QDialog* dialog = openDialog<QDialog>(u"newProfileDialog"_s);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->parentWidget(), m_view.get());
        QCOMPARE(dialog->findChild<QLabel*>(u"titleLabel"_s)->text(), u"New Profile"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"messageLabel"_s)->text(),
                 u"Starts as a copy of the active profile."_s);
        QCOMPARE(dialog->findChild<QLineEdit*>(u"nameField"_s)->placeholderText(), u"staging"_s);
        QCOMPARE(dialog->findChild<QAbstractButton*>(u"createButton"_s)->text(), u"Create"_s);
        QCOMPARE(dialog->findChild<QAbstractButton*>(u"cancelButton"_s)->text(), u"Cancel"_s);
        // An empty field says itself why there is nothing to create yet.
        QVERIFY(!dialog->findChild<QAbstractButton*>(u"createButton"_s)->isEnabled());
        // An empty field disables Create but shows no reason; the reason is kept for names that
        // were typed and cannot be used.
        QVERIFY(!dialog->findChild<QLabel*>(u"nameRefusalLabel"_s)->isVisible());
        saveScreenshot(dialog, u"profiles-new-profile-dialog"_s);
        // Return in the field creates.
        QLineEdit* field = dialog->findChild<QLineEdit*>(u"nameField"_s);
        QTest::keyClicks(field, u"qa"_s);
        QVERIFY(dialog->findChild<QAbstractButton*>(u"createButton"_s)->isEnabled());
        // Watches for the dialog's deletion, which follows once Return has been acted on.
        QPointer<QDialog> guarded = dialog;
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!guarded);
        // Index 2 follows default and staging. value() gives an empty string if nothing was
        // created, so the comparison fails and does not stop the program.
        QCOMPARE(m_store->projects().first().profiles.value(2), u"qa"_s);
    }

    // A name the project cannot have keeps the dialog from being accepted, and the dialog says
    // why; an empty field, or a rename's own name, only keeps it from being accepted.
    void unusableNamesKeepTheDialogFromAccepting_data()
    {
        QTest::addColumn<QString>("renamed"); // empty: the new-profile dialog
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("acceptable");
        QTest::addColumn<QString>("reason"); // empty: no line
        // In a refusal, an invisible character of the typed name is shown as U+FFFD. Without it
        // the sentence would say that two names looking exactly alike look alike, and nobody could
        // see where they differ.
        const QString mark = u"\ufffd"_s;
        const QString slash = u"A profile name can't contain \u201C/\u201D."_s;
        const QString dots = u"A profile name can't be \u201C.\u201D or \u201C..\u201D."_s;
        const QString blanks = u"A profile needs a name; blanks alone are none."_s;
        QTest::addRow("new, a fresh name") << QString() << u"qa"_s << true << QString();
        QTest::addRow("new, empty") << QString() << QString() << false << QString();
        QTest::addRow("new, only blanks") << QString() << u" \t \n"_s << false << blanks;
        QTest::addRow("new, a slash") << QString() << u"qa/eu"_s << false << slash;
        QTest::addRow("new, only a slash") << QString() << u"/"_s << false << slash;
        // Holds both dots and a slash, and the slash is the reason given. The reason about dots is
        // for a name that is "." or ".." as a whole, after blanks are dropped, as the row " .. "
        // shows.
        QTest::addRow("new, a path out") << QString() << u"../x"_s << false << slash;
        QTest::addRow("new, one dot") << QString() << u"."_s << false << dots;
        QTest::addRow("new, two dots with blanks") << QString() << u" .. "_s << false << dots;
        // An equal name is told "already exists"; the rows further down, where an invisible
        // character makes the difference, are told "looks the same as". The two sentences must not
        // be mixed up.
        QTest::addRow("new, an existing name") << QString() << u"staging"_s << false
                                               << u"\u201Cstaging\u201D already exists in app."_s;
        QTest::addRow("new, an existing name with blanks")
            << QString() << u" staging "_s << false
            << u"\u201Cstaging\u201D already exists in app."_s;
        QTest::addRow("new, a zero-width space more")
            << QString() << u"stag\u200Bing"_s << false
            << u"\u201Cstag"_s + mark +
                   u"ing\u201D looks the same as \u201Cstaging\u201D, which this project already "
                   u"has."_s;
        QTest::addRow("new, a byte order mark and blanks")
            << QString() << u" staging\uFEFF "_s << false
            << u"\u201Cstaging"_s + mark +
                   u"\u201D looks the same as \u201Cstaging\u201D, which this project already "
                   u"has."_s;
        // Here the quoted name stands between the isolates U+2068 and U+2069, unlike in the two
        // rows above: the typed character is a direction mark, and the isolates keep the name's
        // direction from reaching the rest of the sentence.
        QTest::addRow("new, a direction mark")
            << QString() << u"\u200Edefault"_s << false
            << u"\u201C\u2068"_s + mark +
                   u"default\u2069\u201D looks the same as \u201Cdefault\u201D, which this project "
                   u"already has."_s;
        QTest::addRow("rename to a fresh name") << u"staging"_s << u"qa"_s << true << QString();
        // A rename to the same name would change nothing, so the button is disabled, but it is no
        // mistake to be explained either: the reason stays empty.
        QTest::addRow("rename to its own name")
            << u"staging"_s << u"staging"_s << false << QString();
        QTest::addRow("rename to another's name")
            << u"staging"_s << u"default"_s << false
            << u"\u201Cdefault\u201D already exists in app."_s;
        QTest::addRow("rename to a slash") << u"staging"_s << u"st/aging"_s << false << slash;
        QTest::addRow("rename to two dots") << u"staging"_s << u".."_s << false << dots;
        QTest::addRow("rename to only blanks") << u"staging"_s << u"  "_s << false << blanks;
        QTest::addRow("rename to a look-alike of another")
            << u"default"_s << u"staging\u2060"_s << false
            << u"\u201Cstaging"_s + mark +
                   u"\u201D looks the same as \u201Cstaging\u201D, which this project already "
                   u"has."_s;
    }

    // Drives either dialog, as the two share their rules for names, and ends by cancelling, so
    // even the rows with a name that can be used leave the project with its two profiles.
    void unusableNamesKeepTheDialogFromAccepting()
    {
        QFETCH(QString, renamed);
        QFETCH(QString, typed);
        QFETCH(bool, acceptable);
        QFETCH(QString, reason);
        addProject(u"app"_s);
        QString objectName = u"newProfileDialog"_s;
        QString acceptName = u"createButton"_s;
        // An empty "renamed" column picks the new-profile dialog; otherwise the rename dialog of
        // that row is opened, and the names of the dialog and of its accept button change along
        // with it.
        if (renamed.isEmpty()) {
            header(u"app"_s)->findChild<QAbstractButton*>(u"newProfileButton"_s)->click();
        } else {
            QMenu* menu = openContextMenu(row(u"app"_s, renamed), u"rowMenu"_s);
            QVERIFY(menu);
            menu->actions().first()->trigger();
            menu->close();
            objectName = u"renameDialog"_s;
            acceptName = u"renameButton"_s;
        }
        QTRY_VERIFY(openDialog<QDialog>(objectName));
        QPointer<QDialog> dialog = openDialog<QDialog>(objectName);
        auto* field = dialog->findChild<QLineEdit*>(u"nameField"_s);
        auto* accept = dialog->findChild<QAbstractButton*>(acceptName);
        auto* said = dialog->findChild<QLabel*>(u"nameRefusalLabel"_s);
        QVERIFY(said);
        // Opened empty, or with the profile's own name: nothing to do yet, and nothing to say.
        QVERIFY(!accept->isEnabled());
        QVERIFY(!said->isVisible());

        field->setText(typed);
        QCOMPARE(accept->isEnabled(), acceptable);
        // The button, the line and the button's description for screen readers have to agree. The
        // rows with an empty reason check that no old text is left behind.
        QCOMPARE(said->isVisible(), !reason.isEmpty());
        QCOMPARE(said->text(), reason);
        QCOMPARE(accept->accessibleDescription(), reason);
        if (!reason.isEmpty()) {
            // The dialog grows to show the whole reason.
            QApplication::processEvents();
            // The reason may wrap over several lines. heightForWidth() is the height the label
            // needs at its present width, so a smaller one would mean cut-off text; the next check
            // keeps the label inside the dialog.
            QVERIFY(said->height() >= said->heightForWidth(said->width()));
            QVERIFY(dialog->rect().contains(said->geometry()));
            saveScreenshot(
                dialog,
                u"profiles-refused-name-"_s +
                    QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-').remove(u','));
        }
        if (!acceptable) {
            // Return does not accept it either.
            QTest::keyClick(field, Qt::Key_Return);
            // Gives a wrongly accepted answer the chance to close the dialog and change the store
            // before the checks look.
            QApplication::processEvents();
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(current(m_store->projects().first().id).profiles,
                     (QStringList{u"default"_s, u"staging"_s}));
            // A name that can be used may be taken again.
            field->setText(u"qa"_s);
            // The refusal is lifted by the text alone: a dialog that has refused a name need not
            // be opened again.
            QVERIFY(accept->isEnabled());
            QVERIFY(!said->isVisible());
        }
        dialog->findChild<QAbstractButton*>(u"cancelButton"_s)->click();
        QTRY_VERIFY(!dialog);
        QCOMPARE(current(m_store->projects().first().id).profiles,
                 (QStringList{u"default"_s, u"staging"_s}));
    }

    void renameProfile_data()
    {
        // "selected" is the row chosen before and "renamed" the one whose menu is used, so the
        // rows separate a rename of the chosen profile from one beside it. The typed " qa\n" also
        // shows that a rename drops blanks around the name.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<QString>("selectedAfter");
        const QStringList unchanged{u"default"_s, u"staging"_s};
        QTest::addRow("the selected profile")
            << u"staging"_s << u"staging"_s << u" qa\n"_s << u"renameButton"_s
            << QStringList{u"default"_s, u"qa"_s} << u"qa"_s;
        QTest::addRow("another profile")
            << u"default"_s << u"staging"_s << u"qa"_s << u"renameButton"_s
            << QStringList{u"default"_s, u"qa"_s} << u"default"_s;
        QTest::addRow("the active profile")
            << u"default"_s << u"default"_s << u"local"_s << u"renameButton"_s
            << QStringList{u"local"_s, u"staging"_s} << u"local"_s;
        // Names the project cannot have keep the dialog from being accepted: see
        // unusableNamesKeepTheDialogFromAccepting.
        QTest::addRow("cancelled") << u"staging"_s << u"staging"_s << u"qa"_s << u"cancelButton"_s
                                   << unchanged << u"staging"_s;
    }

    void renameProfile()
    {
        QFETCH(QString, selected);
        QFETCH(QString, renamed);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QStringList, profiles);
        QFETCH(QString, selectedAfter);
        const Project project = addProject(u"app"_s);
        // Read before the rename, so that afterwards the same text can be looked for under the new
        // name.
        const QString text = stored(project, renamed);
        click(row(u"app"_s, selected));
        QCOMPARE(shownSelection(), std::optional(Selection{project.id, selected}));
        // A QPointer, because the rename may replace the editor and delete the old one.
        QPointer<ProfileEditor> editorBefore = editor();
        QVERIFY(editorBefore);

        renameFromRow(u"app"_s, renamed, typed, button);

        const Project after = current(project.id);
        QCOMPARE(after.profiles, profiles);
        QCOMPARE(shownSelection(), std::optional(Selection{project.id, selectedAfter}));
        QCOMPARE(selectedRow(), selectedAfter);
        QVERIFY(editor() && editor()->isVisible());
        // The editor is the selection's: a new one only when the selected profile's name changed.
        QCOMPARE(editor() == editorBefore.data(), selectedAfter == selected);
        // Where the text should be now. If the old name is still in the expected list, nothing was
        // renamed; otherwise it is the typed name without its blanks, so " qa\n" gives "qa".
        const QString newName = profiles.contains(renamed) ? renamed : typed.trimmed();
        QCOMPARE(stored(project, newName), text);
        if (newName != renamed) {
            // The text is moved, not copied: nothing may stay behind under the old name.
            QCOMPARE(stored(project, renamed), u"<none>"_s);
        }
    }

    void answeredAfterTheStoreChanged_data()
    {
        // "remove" takes the whole project away while the dialog is open, "take" saves another
        // profile under the name already typed. Text "Q=9\n" belongs to that other profile, so
        // finding anything else under "qa" would mean it was overwritten.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("qaText"); // what the keyring holds for "qa" afterwards
        QTest::addRow("new profile, project removed")
            << u"newProfileDialog"_s << u"remove"_s << u"<none>"_s;
        QTest::addRow("rename, project removed") << u"renameDialog"_s << u"remove"_s << u"<none>"_s;
        QTest::addRow("new profile, name taken meanwhile")
            << u"newProfileDialog"_s << u"take"_s << u"Q=9\n"_s;
        QTest::addRow("rename, name taken meanwhile")
            << u"renameDialog"_s << u"take"_s << u"Q=9\n"_s;
    }

    // The panel may change the project while a dialog is up: a name taken meanwhile is refused
    // as it is typed already, and an answer for a project that went says so; no text is left
    // behind in the keyring or overwritten.
    void answeredAfterTheStoreChanged()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, change);
        QFETCH(QString, qaText);
        const Project project = addProject(u"app"_s);
        if (dialog == u"newProfileDialog") {
            header(u"app"_s)->findChild<QAbstractButton*>(u"newProfileButton"_s)->click();
        } else {
            QMenu* menu = openContextMenu(row(u"app"_s, u"staging"_s), u"rowMenu"_s);
            menu->actions().first()->trigger();
            menu->close();
        }
        QTRY_VERIFY(openDialog<QDialog>(dialog));
        QPointer<QDialog> open = openDialog<QDialog>(dialog);
        open->findChild<QLineEdit*>(u"nameField"_s)->setText(u"qa"_s);
        auto* accept = open->findChild<QAbstractButton*>(
            dialog == u"newProfileDialog" ? u"createButton"_s : u"renameButton"_s);
        // The name can be used at this point. What happens below is therefore due to the change in
        // the store and not to the name typed.
        QVERIFY(accept->isEnabled());
        if (change == u"remove") {
            // Runs the event loop until the removal has finished, with the dialog open all the
            // while. waitFor also hands back the result, which must be true.
            QVERIFY(QCoro::waitFor(m_store->removeProject(project.id)));
            QVERIFY(isShown(u"noProjectsPlaceholder"_s));
        } else {
            QVERIFY(m_store->saveProfile(u"Q=9\n"_s, u"qa"_s, project.id));
        }
        QVERIFY(open->isVisible());
        // Nothing is typed after the change, so the open dialog has to look at the name again by
        // itself when the store changes. It can then only be cancelled, and the case ends here.
        if (change == u"take") {
            QVERIFY(!accept->isEnabled());
            QCOMPARE(open->findChild<QLabel*>(u"nameRefusalLabel"_s)->text(),
                     u"\u201Cqa\u201D already exists in app."_s);
            open->findChild<QAbstractButton*>(u"cancelButton"_s)->click();
            QTRY_VERIFY(!open);
            QCOMPARE(current(project.id).profiles,
                     (QStringList{u"default"_s, u"staging"_s, u"qa"_s}));
            QCOMPARE(stored(project, u"staging"_s), u"A=2\n"_s);
            QCOMPARE(stored(project, u"qa"_s), qaText);
            QVERIFY(!shownSelection());
            return;
        }
        // With the project gone the dialog still takes the answer, and an alert says why nothing
        // came of it.
        accept->click();
        QTRY_VERIFY(!open);
        const QString alertName =
            dialog == u"newProfileDialog" ? u"nothingCreatedAlert"_s : u"nothingRenamedAlert"_s;
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = openDialog<QMessageBox>(alertName)));
        QCOMPARE(alert->text(), dialog == u"newProfileDialog" ? u"Nothing was created"_s
                                                              : u"Nothing was renamed"_s);
        QCOMPARE(alert->informativeText(), u"app was removed meanwhile."_s);
        alert->findChild<QAbstractButton*>(u"okButton"_s)->click();
        QTRY_VERIFY(!openDialog<QMessageBox>(alertName));
        QCOMPARE(stored(project, u"qa"_s), qaText);
    }

    void removeProject_data()
    {
        // The pane afterwards depends on what is left: with another project it asks for a choice,
        // without one it offers to add a project. An empty placeholder marks the cancelled row, in
        // which the editor stays.
        QTest::addColumn<bool>("another");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("placeholder"); // empty: the editor stays
        QTest::addRow("another project left")
            << true << u"removeButton"_s << u"selectProfilePlaceholder"_s;
        QTest::addRow("the last project")
            << false << u"removeButton"_s << u"noProjectsPlaceholder"_s;
        QTest::addRow("cancelled") << false << u"cancelButton"_s << QString();
    }

    void removeProject()
    {
        QFETCH(bool, another);
        QFETCH(QString, button);
        QFETCH(QString, placeholder);
        if (another) {
            addProject(u"other"_s);
        }
        const Project project = addProject(u"app"_s);
        click(row(u"app"_s, u"staging"_s));
        QVERIFY(editor());

        // This first menu is opened to read its items and closed again; openRemoveConfirmation()
        // below opens one of its own.
        QMenu* menu = openContextMenu(header(u"app"_s), u"sectionMenu"_s);
        QVERIFY(menu);
        QCOMPARE(itemTexts(menu),
                 (QStringList{u"Show in File Manager"_s, u"---"_s, u"Remove Project\u2026"_s}));
        menu->close();
        QMessageBox* confirmation = openRemoveConfirmation(u"app"_s);
        QVERIFY(confirmation);
        QCOMPARE(confirmation->windowModality(), Qt::WindowModal);
        QCOMPARE(confirmation->text(), u"Remove app?"_s);
        QCOMPARE(confirmation->informativeText(),
                 u"Its profiles are deleted from the keyring. The project's .env file stays as "
                 u"it is."_s);
        QCOMPARE(confirmation->findChild<QAbstractButton*>(u"removeButton"_s)->text(),
                 u"Remove Project and Its Profiles"_s);
        // The role is what tells a destructive button from an ordinary one, whatever its text
        // says.
        QCOMPARE(
            confirmation->buttonRole(confirmation->findChild<QAbstractButton*>(u"removeButton"_s)),
            QMessageBox::DestructiveRole);
        // Both parts hold in the cancelled row alone, so the picture is taken once.
        if (!another && placeholder.isEmpty()) {
            saveScreenshot(confirmation, u"profiles-remove-project"_s);
        }
        confirmation->findChild<QAbstractButton*>(button)->click();

        if (placeholder.isEmpty()) {
            // There is no event to wait for when nothing should happen. The pause gives a removal
            // that was started by mistake the time to show.
            QTest::qWait(100);
            QCOMPARE(m_store->projects().size(), 1);
            QCOMPARE(stored(project, u"staging"_s), u"A=2\n"_s);
            QVERIFY(editor() && editor()->isVisible());
            QCOMPARE(m_view->windowTitle(), DisplayName::oneLine(u"app"_s));
            return;
        }
        QTRY_VERIFY(isShown(placeholder));
        QVERIFY(!editor());
        QCOMPARE(m_store->projects().size(), another ? 1 : 0);
        // The profile's text has left the keyring, while .env, checked next, still has what it had
        // when the project was added.
        QCOMPARE(stored(project, u"staging"_s), u"<none>"_s);
        QCOMPARE(readFile(dir(u"app/.env"_s)), QByteArray("A=1\n"));
        QCOMPARE(m_view->windowTitle(), u"Profiles"_s);
        QVERIFY(!header(u"app"_s));
        // No row stays chosen once its project has gone.
        QCOMPARE(shownSelection(), shownIfThere(Selection{project.id, u"staging"_s}));
    }

    void removeProtectedProjectAsksForPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("removed");
        QTest::addRow("right password") << u"correct-horse"_s << true;
        QTest::addRow("wrong password") << u"battery-staple"_s << false;
    }

    // The project's one profile is protected by its name, so confirming the alert is not enough:
    // the password decides. A refused one leaves the project, its text and the sidebar as they
    // were.
    void removeProtectedProjectAsksForPassword()
    {
        QUORVEL_REQUIRE_PAM_WRAPPER();
        QFETCH(QString, password);
        QFETCH(bool, removed);
        PromptLog log;
        StoreServices services = testStoreServices(dir(u"config"_s));
        services.passwordCheck = std::make_unique<PasswordCheckRunner>(
            std::make_unique<PamPasswordCheck>(),
            std::make_unique<TypingConversation>(password, log));
        makeStore(std::move(services));
        const Project project = addProject(u"api"_s, {{u".env.production"_s, "P=1\n"}});

        QMessageBox* confirmation = openRemoveConfirmation(u"api"_s);
        QVERIFY(confirmation);
        confirmation->findChild<QAbstractButton*>(u"removeButton"_s)->click();

        // PAM may take its time, above all over a wrong password, so this wait is longer than
        // usual.
        QTRY_COMPARE_WITH_TIMEOUT(log.finished, 1, 10000);
        QCOMPARE(log.reasons, QStringList{u"remove api and its protected profiles"_s});
        QTRY_COMPARE(m_store->projects().isEmpty(), removed);
        // In the refused row the check above holds at once, as the project is still there. The
        // pause and the second look catch a removal that comes late.
        QTest::qWait(100);
        QCOMPARE(m_store->projects().isEmpty(), removed);
        QCOMPARE(stored(project, u"production"_s), removed ? u"<none>"_s : u"P=1\n"_s);
        QCOMPARE(isShown(u"noProjectsPlaceholder"_s), removed);
    }

    void revealInFileManager()
    {
        OpenedUrls urls;
        // Takes over file URLs for the whole application, so no real file manager is started. It
        // is given back at the end of the case.
        QDesktopServices::setUrlHandler(u"file"_s, &urls, "open");
        // The blank in the name makes sure the path survives its way through a URL.
        const Project project = addProject(u"my app"_s);
        QMenu* menu = openContextMenu(header(u"my app"_s), u"sectionMenu"_s);
        QVERIFY(menu);
        action(menu, u"Show in File Manager"_s)->trigger();
        menu->close();
        QTRY_COMPARE(urls.opened, QList<QUrl>{QUrl::fromLocalFile(project.path)});
        QDesktopServices::unsetUrlHandler(u"file"_s);
    }

    // A click chooses a row; the keyboard walks the rows and passes over the headers.
    void choosingRows()
    {
        const Project app = addProject(u"app"_s);
        const Project web = addProject(u"web"_s);
        // Staging is the last row of "app", so that Down, further below, has to cross the header
        // of "web" to reach the next row.
        click(row(u"app"_s, u"staging"_s));
        QCOMPARE(shownSelection(), std::optional(Selection{app.id, u"staging"_s}));
        QCOMPARE(m_view->windowTitle(), DisplayName::oneLine(u"app"_s));
        QPointer<ProfileEditor> first = editor();
        QVERIFY(first && first->isVisible());

        // A click on a header is not a choice: the selection stays in the other project.
        QTest::mouseClick(header(u"web"_s), Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(shownSelection(), std::optional(Selection{app.id, u"staging"_s}));
        QCOMPARE(selectedRow(), u"staging"_s);
        // Control-click would let go of the row; the selection and its row stay.
        QTest::mouseClick(row(u"app"_s, u"staging"_s), Qt::LeftButton, Qt::ControlModifier,
                          QPoint(40, 10));
        QCOMPARE(shownSelection(), std::optional(Selection{app.id, u"staging"_s}));
        QCOMPARE(selectedRow(), u"staging"_s);
        // Clicking the chosen row again does not build a new editor, which would lose the cursor
        // and any typed text.
        QCOMPARE(editor(), first.data());

        QWidget* chosen = row(u"app"_s, u"staging"_s);
        chosen->setFocus();
        QTest::keyClick(chosen, Qt::Key_Down);
        // The selection follows the arrow key at once, with no key to confirm it, and the title
        // changes to the other project.
        QCOMPARE(shownSelection(), std::optional(Selection{web.id, u"default"_s}));
        QCOMPARE(m_view->windowTitle(), DisplayName::oneLine(u"web"_s));
        // The replaced editor is deleted from the event loop and not on the spot, hence the wait.
        QTRY_VERIFY(!first);
        QVERIFY(editor() && editor()->isVisible());
    }

    // Redrawn from the store, the sidebar keeps its place, its row and the editor; a selected
    // profile that goes and comes back is shown again by a new editor.
    void followsTheStore()
    {
        QList<Project> projects;
        for (int i = 0; i < 12; ++i) {
            // Two digits with a leading zero: "project00" to "project11". With a header and two
            // rows each that makes 36 lines, more than the window shows at once.
            projects.append(addProject(u"project%1"_s.arg(i, 2, 10, QChar(u'0'))));
        }
        const Project last = projects.last();
        QScrollBar* scroll = sidebar()->verticalScrollBar();
        QTRY_VERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->maximum());
        QVERIFY(scroll->value() > 0);
        click(row(last.name, u"staging"_s));
        // Taken after the click, which may have scrolled the list itself.
        const int scrolled = scroll->value();
        QPointer<ProfileEditor> shown = editor();
        QVERIFY(shown);
        const QPointer<SidebarRow> chosen = row(last.name, u"staging"_s);
        const QPointer<SectionHeader> firstHeader = header(projects.first().name);
        chosen->setFocus();

        // Changes a line far above the one chosen. If the sidebar were rebuilt instead of updated,
        // the scroll position, the focus and the widgets noted above would be lost.
        m_store->setProtected(true, u"staging"_s, projects.first().id);
        QCOMPARE(sidebarLines()[2], u"staging, protected"_s);
        QApplication::processEvents();
        QCOMPARE(scroll->value(), scrolled);
        // The same lines, changed in place: focus stays where it was.
        QCOMPARE(row(last.name, u"staging"_s), chosen.data());
        QCOMPARE(header(projects.first().name), firstHeader.data());
        QCOMPARE(m_view->focusWidget(), chosen.data());
        QCOMPARE(selectedRow(), u"staging"_s);
        QCOMPARE(editor(), shown.data());

        // Deletes the chosen profile with nothing unsaved in its editor, so the editor goes
        // without a question and the placeholder takes over.
        QVERIFY(m_store->deleteProfile(u"staging"_s, last.id));
        QVERIFY(isShown(u"selectProfilePlaceholder"_s));
        QCOMPARE(selectedRow(), QString());
        QCOMPARE(shownSelection(), shownIfThere(Selection{last.id, u"staging"_s}));
        QTRY_VERIFY(!shown);

        // Saving under a name the project does not have creates the profile. No row is clicked
        // here, so the window must have remembered the choice to show it again by itself.
        QVERIFY(m_store->saveProfile(u"B=1\n"_s, u"staging"_s, last.id));
        QVERIFY(editor() && editor()->isVisible());
        QCOMPARE(selectedRow(), u"staging"_s);
        QCOMPARE(m_view->windowTitle(), DisplayName::oneLine(last.name));
    }

    void unsavedTextAsksBeforeItGoes_data()
    {
        // Three ways of leaving times three answers, nine rows in all. Only Save changes what is
        // stored; Discard and Cancel both leave "A=2\n" and differ in whether the leaving goes
        // ahead.
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("goes");
        QTest::addColumn<QString>("storedAfter");
        for (const QString& leaving : {u"select"_s, u"close"_s, u"quit"_s}) {
            QTest::addRow("%s, save", qPrintable(leaving))
                << leaving << u"saveButton"_s << true << u"A=2\nMINE=1"_s;
            QTest::addRow("%s, discard", qPrintable(leaving))
                << leaving << u"discardButton"_s << true << u"A=2\n"_s;
            QTest::addRow("%s, cancel", qPrintable(leaving))
                << leaving << u"cancelButton"_s << false << u"A=2\n"_s;
        }
    }

    // Choosing another profile, closing the window and quitting ask before typed text goes;
    // Save stores it, Discard drops it, Cancel stays where the user was.
    void unsavedTextAsksBeforeItGoes()
    {
        QFETCH(QString, leaving);
        QFETCH(QString, answer);
        QFETCH(bool, goes);
        QFETCH(QString, storedAfter);
        const Project project = addProject(u"app"_s);
        click(row(u"app"_s, u"staging"_s));
        typeInEditor(u"MINE=1"_s);
        // Set up before leaving, since a signal sent earlier would not be counted.
        QSignalSpy quits(m_view.get(), &ProfilesView::readyToQuit);

        leaveEditor(leaving, u"app"_s, u"default"_s);
        QMessageBox* question = nullptr;
        QTRY_VERIFY((question = unsavedQuestion()));
        QCOMPARE(question->text(),
                 u"Save changes to \u201C"_s + DisplayName::oneLine(u"staging"_s) + u"\u201D?"_s);
        QCOMPARE(question->windowModality(), Qt::WindowModal);
        // Return on the question saves, so a hasty key does not cost the typed text.
        QCOMPARE(question->defaultButton()->objectName(), u"saveButton"_s);
        QStringList buttons;
        for (const QString& name : {u"saveButton"_s, u"discardButton"_s, u"cancelButton"_s}) {
            buttons.append(question->findChild<QAbstractButton*>(name)->text());
        }
        QCOMPARE(buttons, (QStringList{u"Save"_s, u"Discard"_s, u"Cancel"_s}));
        // True for one row of the nine, so one picture is taken.
        if (leaving == u"close" && answer == u"saveButton") {
            saveScreenshot(question, u"profiles-unsaved-question"_s);
        }
        // Nothing has gone while the question is open.
        QVERIFY(m_view->isVisible());
        QCOMPARE(quits.size(), 0);
        QCOMPARE(shownSelection(), std::optional(Selection{project.id, u"staging"_s}));
        QCOMPARE(textView()->text(), u"A=2\nMINE=1"_s);

        answerUnsavedQuestion(answer);
        QCOMPARE(stored(project, u"staging"_s), storedAfter);
        if (leaving == u"select") {
            const QString shown = goes ? u"default"_s : u"staging"_s;
            QCOMPARE(shownSelection(), std::optional(Selection{project.id, shown}));
            QCOMPARE(selectedRow(), shown);
        }
        // The window disappears in a single combination: leaving by "close" with an answer that
        // goes ahead. Quitting leaves it open at this point and just sends the signal.
        QCOMPARE(m_view->isVisible(), leaving != u"close" || !goes);
        // The conditional covers the whole comparison: one signal for "quit" when it goes ahead,
        // none in the other rows.
        QCOMPARE(quits.size(), leaving == u"quit" && goes ? 1 : 0);
        if (!goes) {
            // After Cancel the text is still typed, still unsaved and still belongs to the chosen
            // row.
            QCOMPARE(shownSelection(), std::optional(Selection{project.id, u"staging"_s}));
            QCOMPARE(selectedRow(), u"staging"_s);
            QCOMPARE(textView()->text(), u"A=2\nMINE=1"_s);
            QVERIFY(isShown(u"unsavedLabel"_s));
        }
    }

    // Without unsaved text nothing is asked.
    void savedTextGoesWithoutAQuestion()
    {
        // The counterpart to the case above, with all three ways of leaving in one go. Nothing is
        // waited for: without a question, each has to take effect before its call returns.
        const Project project = addProject(u"app"_s);
        click(row(u"app"_s, u"staging"_s));
        QSignalSpy quits(m_view.get(), &ProfilesView::readyToQuit);
        click(row(u"app"_s, u"default"_s));
        QCOMPARE(shownSelection(), std::optional(Selection{project.id, u"default"_s}));
        m_view->requestQuit();
        QCOMPARE(quits.size(), 1);
        QVERIFY(m_view->close());
        QVERIFY(!unsavedQuestion());
    }

    // One question at a time: closing again, choosing a row or quitting while it is open brings
    // it forward; its answer then goes as far as the furthest of those wishes.
    void oneQuestionAtATime()
    {
        const Project project = addProject(u"app"_s);
        click(row(u"app"_s, u"staging"_s));
        typeInEditor(u"MINE=1"_s);
        QSignalSpy quits(m_view.get(), &ProfilesView::readyToQuit);
        QVERIFY(!m_view->close());
        QTRY_VERIFY(unsavedQuestion());
        // Kept to compare with later, so that a question closed and opened anew would be noticed.
        const QPointer<QMessageBox> first = unsavedQuestion();

        // Three more wishes while the question is open: closing again, choosing default, quitting.
        // Quitting goes furthest, so the single Discard below has to send readyToQuit once.
        QVERIFY(!m_view->close());
        click(row(u"app"_s, u"default"_s));
        m_view->requestQuit();
        // Counts hidden boxes as well, so a second question that was made but not shown would also
        // be found.
        QCOMPARE(m_view->findChildren<QMessageBox*>(u"unsavedChangesAlert"_s).size(), 1);
        QCOMPARE(unsavedQuestion(), first.data());
        QVERIFY(m_view->isVisible());
        QCOMPARE(quits.size(), 0);

        answerUnsavedQuestion(u"discardButton"_s);
        QCOMPARE(quits.size(), 1);
        QCOMPARE(stored(project, u"staging"_s), u"A=2\n"_s);
        // Quitting closes the window after: nothing is left to ask about.
        QVERIFY(m_view->close());
        QVERIFY(!unsavedQuestion());
    }

    void changedWhileAsking_data()
    {
        // "change" is a verb and its target, taken apart in the case. The user was on the way from
        // staging to qa, so the rows delete the profile being left, the one being gone to, or both
        // with their project.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("selectedAfter");
        QTest::addColumn<QString>("stagingAfter"); // what the keyring holds for staging
        // The profile of the typed text went: the text stays in its editor, which says so.
        QTest::addRow("edited profile deleted, save")
            << u"delete staging"_s << u"saveButton"_s << u"staging"_s << u"<none>"_s;
        QTest::addRow("edited profile deleted, cancel")
            << u"delete staging"_s << u"cancelButton"_s << u"staging"_s << u"<none>"_s;
        QTest::addRow("project removed, save")
            << u"remove project"_s << u"saveButton"_s << u"staging"_s << u"<none>"_s;
        QTest::addRow("chosen profile deleted, save")
            << u"delete qa"_s << u"saveButton"_s << u"staging"_s << u"A=2\nMINE=1"_s;
        QTest::addRow("chosen profile deleted, discard")
            << u"delete qa"_s << u"discardButton"_s << u"staging"_s << u"A=2\n"_s;
    }

    // The answer acts on the world as it is when it comes: nothing is saved into a profile that
    // went meanwhile (the store would make it anew), and a profile that went is no place to go.
    // The text typed for a profile that went is never dropped without the user's word.
    void changedWhileAsking()
    {
        QFETCH(QString, change);
        QFETCH(QString, answer);
        QFETCH(QString, selectedAfter);
        QFETCH(QString, stagingAfter);
        const Project project = addProject(
            u"app"_s,
            {{u".env"_s, "A=1\n"}, {u".env.staging"_s, "A=2\n"}, {u".env.qa"_s, "Q=1\n"}});
        click(row(u"app"_s, u"staging"_s));
        typeInEditor(u"MINE=1"_s);
        // Leads to the question and not to qa, because staging has unsaved text. The choice of qa
        // is pending from here on.
        click(row(u"app"_s, u"qa"_s));
        QTRY_VERIFY(unsavedQuestion());
        const QPointer<QMessageBox> question = unsavedQuestion();

        if (change == u"remove project") {
            QVERIFY(QCoro::waitFor(m_store->removeProject(current(project.id).id)));
        } else {
            // section(' ', 1) gives what follows the first blank: "delete staging" yields
            // "staging" and "delete qa" yields "qa".
            QVERIFY(m_store->deleteProfile(change.section(u' ', 1), current(project.id).id));
        }
        // The change leaves the open question alone: it is neither closed nor replaced.
        QCOMPARE(unsavedQuestion(), question.data());
        answerUnsavedQuestion(answer);

        QCOMPARE(stored(project, u"staging"_s), stagingAfter);
        // The profile list and the keyring must agree. If Save had written into the deleted
        // staging, the store would have created it again and both would show it.
        QCOMPARE(current(project.id).profiles.contains(u"staging"_s), stagingAfter != u"<none>");
        QCOMPARE(shownSelection(), shownIfThere(Selection{project.id, selectedAfter}));
        // When qa is deleted, staging is still a profile and its editor goes on as usual, with the
        // answer carried out. In the other rows the profile of the text has gone, and the editor
        // stays just to keep that text.
        const bool editorStays = change == u"delete qa";
        const bool textKept = !editorStays;
        QCOMPARE(bool(editor()), editorStays || textKept || selectedAfter == u"qa");
        if (textKept) {
            QVERIFY(editor()->isVisible());
            QCOMPARE(textView()->text(), u"A=2\nMINE=1"_s);
            QVERIFY(isShown(u"elsewhereBanner"_s));
            QCOMPARE(editor()->findChild<QLabel*>(u"elsewhereTitle"_s)->text(),
                     u"\u201Cstaging\u201D was deleted elsewhere"_s);
        }
        if (editorStays) {
            QCOMPARE(selectedRow(), u"staging"_s);
            // After Save this is "A=2\nMINE=1" and after Discard "A=2\n": in both the editor shows
            // what is stored, so nothing counts as unsaved.
            QCOMPARE(textView()->text(), stagingAfter);
            QVERIFY(!isShown(u"unsavedLabel"_s));
        }
    }

    void renameKeepsUnsavedText_data()
    {
        // The second row renames to "prod-eu", a name that is protected as "production" is. The
        // profile stays protected, so an unlock that was lost on the way would show as a locked
        // editor or a second prompt.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("storedText");
        QTest::addRow("unprotected") << u"staging"_s << u"stage"_s << u"A=2\n"_s;
        QTest::addRow("protected, unlocked") << u"production"_s << u"prod-eu"_s << u"P=1\n"_s;
    }

    // The editor that follows the profile to its new name takes the typed text and the unlock
    // with it: nothing is lost and nobody is asked again.
    void renameKeepsUnsavedText()
    {
        QUORVEL_REQUIRE_PAM_WRAPPER();
        QFETCH(QString, profile);
        QFETCH(QString, newName);
        QFETCH(QString, storedText);
        makeStoreWithPrompt();
        const Project project = addProject(u"app"_s, withProduction);
        // Asked of the copy made before the rename, while the profile still has its old name.
        const bool isProtected = project.isProtected(profile);
        click(row(u"app"_s, profile));
        if (isProtected) {
            editor()->findChild<QAbstractButton*>(u"unlockProfileButton"_s)->click();
            QTRY_VERIFY(textView() && textView()->isVisible());
        }
        typeInEditor(u"MINE=1"_s);

        renameFromRow(u"app"_s, profile, newName, u"renameButton"_s);
        QCOMPARE(shownSelection(), std::optional(Selection{project.id, newName}));
        QCOMPARE(editor()->profile(), newName);
        QVERIFY(textView()->isVisible());
        QCOMPARE(textView()->text(), storedText + u"MINE=1"_s);
        QVERIFY(isShown(u"unsavedLabel"_s));
        // A rename moves the stored text and does not save the typed one: the keyring has the old
        // text under the new name until the user says Save.
        QCOMPARE(stored(project, newName), storedText);
        // One prompt for the unlock and none for the rename. The unprotected row must not have
        // asked at all.
        QCOMPARE(m_prompts.reasons.size(), isProtected ? 1 : 0);

        // The question that follows names the profile as it is called now.
        click(row(u"app"_s, u"default"_s));
        QTRY_VERIFY(unsavedQuestion());
        QCOMPARE(unsavedQuestion()->text(),
                 u"Save changes to \u201C"_s + DisplayName::oneLine(newName) + u"\u201D?"_s);
        answerUnsavedQuestion(u"saveButton"_s);
        // Saved under the new name, and then the window goes on to default, the row that was
        // clicked.
        QCOMPARE(stored(project, newName), storedText + u"MINE=1"_s);
        QCOMPARE(shownSelection(), std::optional(Selection{project.id, u"default"_s}));
    }

    // A rename answered while the question is open: the answer saves into the profile under its
    // new name.
    void renamedWhileAsking()
    {
        // Two dialogs are open together here: the rename first, then the question that quitting
        // raises. The rename is answered first and the question must keep up with it.
        const Project project = addProject(u"app"_s);
        click(row(u"app"_s, u"staging"_s));
        typeInEditor(u"MINE=1"_s);
        QMenu* menu = openContextMenu(row(u"app"_s, u"staging"_s), u"rowMenu"_s);
        menu->actions().first()->trigger();
        menu->close();
        QTRY_VERIFY(openDialog<QDialog>(u"renameDialog"_s));
        QPointer<QDialog> rename = openDialog<QDialog>(u"renameDialog"_s);
        QSignalSpy quits(m_view.get(), &ProfilesView::readyToQuit);
        m_view->requestQuit();
        QTRY_VERIFY(unsavedQuestion());

        rename->findChild<QLineEdit*>(u"nameField"_s)->setText(u"stage"_s);
        rename->findChild<QAbstractButton*>(u"renameButton"_s)->click();
        QTRY_VERIFY(!rename);
        // The question was worded for staging. Its text changes while it is open, so the user is
        // not asked about a name that no longer exists.
        QCOMPARE(unsavedQuestion()->text(),
                 u"Save changes to \u201C"_s + DisplayName::oneLine(u"stage"_s) + u"\u201D?"_s);
        answerUnsavedQuestion(u"saveButton"_s);
        QCOMPARE(quits.size(), 1);
        QCOMPARE(current(project.id).profiles, (QStringList{u"default"_s, u"stage"_s}));
        QCOMPARE(stored(project, u"stage"_s), u"A=2\nMINE=1"_s);
        // Had the answer used the name from when the question was raised, Save would have created
        // a second profile called staging.
        QCOMPARE(stored(project, u"staging"_s), u"<none>"_s);
    }

    // Closed while a dialog is up: the dialog goes with the window and nothing is created.
    void closedWithADialogOpen()
    {
        const Project project = addProject(u"app"_s);
        header(u"app"_s)->findChild<QAbstractButton*>(u"newProfileButton"_s)->click();
        QTRY_VERIFY(openDialog<QDialog>(u"newProfileDialog"_s));
        QPointer<QDialog> dialog = openDialog<QDialog>(u"newProfileDialog"_s);
        dialog->findChild<QLineEdit*>(u"nameField"_s)->setText(u"qa"_s);
        // Destroys the window, and with it the dialog that is its child, in the middle of an
        // unanswered request. The store lives on, so whatever was waiting for the answer must end
        // without touching it or the window.
        m_view.reset();
        QTRY_VERIFY(!dialog);
        QCOMPARE(m_store->projects().first().profiles, project.profiles);
    }

    void staysInsideItsWidths_data()
    {
        // Two numbers of projects, four names and two numbers of profiles make 16 rows. Twelve
        // projects force a vertical scroll bar, which takes width away from the lines.
        QTest::addColumn<int>("projects");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("profiles");
        const QString sixty = QString(60, u'w');
        const QList<std::pair<const char*, QString>> names{
            {"short", u"app"_s},
            {"60 characters", sixty},
            {"line break", u"client\nportal-"_s + sixty},
            {"right-to-left override", u"safe\u202Egnp.exe-"_s + sixty},
        };
        for (const int projects : {1, 12}) {
            for (const auto& [label, name] : names) {
                for (const int profiles : {1, 6}) {
                    QTest::addRow("%d projects, %s, %d profiles", projects, label, profiles)
                        << projects << name << profiles;
                }
            }
        }
    }

    // However many projects and profiles and however long their names, every line of the
    // sidebar and the editor's header stay inside their columns, one line high, the window's
    // minimum width does not grow, and nothing scrolls sideways.
    void staysInsideItsWidths()
    {
        QFETCH(int, projects);
        QFETCH(QString, name);
        QFETCH(int, profiles);
        // The subject is the widths, so the texts are kept in memory (MemorySecretStore): the
        // rows store some 360 of them, and gnome-keyring rewrites its whole file on each, which
        // took half of this test's time and slowed every case after these. No git either: the
        // folders lie in no work tree, where git raises no warning, but each added project has
        // it asked again about every folder.
        StoreServices services = testStoreServices(dir(u"config"_s));
        // m_secrets reads the real keyring, so stored() would find nothing for this store; the
        // case does not use it.
        services.secrets = std::make_unique<MemorySecretStore>();
        services.keyringWatcher.reset();
        services.gitProgram = dir(u"no-git"_s);
        makeStore(std::move(services));
        // Measured with no projects, as the measure that long names are compared with below.
        const int minimumBefore = m_view->minimumSizeHint().width();
        Files files{{u".env"_s, "A=1\n"}};
        for (int i = 1; i < profiles; ++i) {
            // Keeps the profile names different and near 60 characters: the text is cut to 60 - i
            // before i is appended. For i = 1 that is 59 characters and "1", for i = 5 it is 55
            // and "5". A short name just becomes "app1" to "app5".
            files.insert(u".env."_s + name.left(60 - i) + QString::number(i), "B=1\n");
        }
        for (int i = 0; i < projects; ++i) {
            // The number in front keeps the project names apart, as header() and row() find
            // projects by name.
            addProject(QString::number(i) + name, files);
        }
        // mid(5) drops ".env.". QMap sorts its keys, and since "w" comes after any digit, the name
        // with the most letters, i = 1, is last. For "app" the last is "app5". With a single
        // profile the key is ".env" and the result empty, so it is used only when there are more.
        const QString longest = files.lastKey().mid(5);
        if (profiles > 1) {
            // The last project's row, which in the long list also has to be scrolled to.
            click(row(QString::number(projects - 1) + name, longest));
        }
        QApplication::processEvents();

        QCOMPARE(m_view->minimumSizeHint().width(), minimumBefore);
        QWidget* viewport = sidebar()->viewport();
        // A maximum of 0 means there is nothing to scroll to sideways.
        QCOMPARE(sidebar()->horizontalScrollBar()->maximum(), 0);
        const int lineHeight = QFontMetrics(InterfaceStyle::font(13)).height();
        for (QWidget* line : lines()) {
            // Taken in the viewport's coordinates, so that what counts is the visible column and
            // not the widget inside it, which could be wider.
            const QRect shown(line->mapTo(viewport, QPoint(0, 0)), line->size());
            // QRect::right() is the last column inside, left + width - 1, so it has to be smaller
            // than the viewport's width and not equal to it.
            QVERIFY2(shown.left() >= 0 && shown.right() < viewport->width(),
                     qPrintable(line->accessibleName()));
            // Allows one line of text and some padding. With a font 17 high the limit is 46.
            QVERIFY2(line->height() < 2 * lineHeight + 12, qPrintable(line->accessibleName()));
            if (auto* header = qobject_cast<SectionHeader*>(line)) {
                auto* label = header->findChild<QLabel*>(u"projectName"_s);
                auto* button = header->findChild<QWidget*>(u"newProfileButton"_s);
                // The project's name ends before the button begins; a name that is too long has to
                // give way and not push the button out.
                QVERIFY(label->geometry().right() < button->geometry().left());
                QVERIFY(button->geometry().right() < header->width());
                QVERIFY(!label->text().contains(u'\n'));
            }
        }
        if (profiles > 1) {
            ProfileEditor* shown = editor();
            QVERIFY(shown && shown->isVisible());
            for (const QString& part : {u"profileTitle"_s, u"projectFolder"_s, u"activeTag"_s,
                                        u"protectedTag"_s, u"saveButton"_s}) {
                auto* widget = shown->findChild<QWidget*>(part);
                // Which tags are shown depends on the profile, and the geometry of a hidden widget
                // says nothing about what the user sees.
                if (!widget->isVisible()) {
                    continue;
                }
                const QRect inEditor(widget->mapTo(shown, QPoint(0, 0)), widget->size());
                QVERIFY2(inEditor.left() >= 0 && inEditor.right() < shown->width(),
                         qPrintable(part));
            }
            auto* title = shown->findChild<QLabel*>(u"profileTitle"_s);
            // The title may be shortened on screen, but a screen reader still gets the whole name.
            QCOMPARE(title->accessibleName(), DisplayName::spoken(longest));
            // Separates "app", which fits, from the names built on sixty letters, which must be
            // cut with an ellipsis.
            if (name.size() > 20) {
                QVERIFY(title->text().contains(u'\u2026'));
            }
        }
        // Two of the rows are kept as pictures; the strings have to match the row names made in
        // the data function above.
        if (QTest::currentDataTag() == QByteArray("12 projects, 60 characters, 6 profiles") ||
            QTest::currentDataTag() ==
                QByteArray("1 projects, right-to-left override, 6 profiles")) {
            saveScreenshot(
                m_view.get(),
                u"profiles-long-names-"_s +
                    QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-').remove(u','));
        }
    }

    // A name that holds a line break or a right-to-left override is shown on one line with
    // both neutralised, and a screen reader hears both spelled out as the command line prints
    // them.
    void hostileNamesShowOnOneLine()
    {
        const QString name = u"safe\u202Egnp.exe\nnext"_s;
        // The project's name comes from its folder, so the folder itself is made with a line break
        // and an override in its name. The profile gets its override from the file's name.
        addProject(name, {{u".env"_s, "A=1\n"}, {u".env.safe\u202Egnp.exe"_s, "B=1\n"}});
        SectionHeader* shown = header(name);
        QVERIFY(shown);
        auto* label = shown->findChild<QLabel*>(u"projectName"_s);
        QCOMPARE(label->accessibleName(), u"safe\\u202egnp.exe\\x0anext"_s);
        QVERIFY(!label->text().contains(u'\n'));
        QVERIFY(!label->text().contains(u'\u202E'));
        click(row(name, u"safe\u202Egnp.exe"_s));
        QVERIFY(editor());
        auto* title = editor()->findChild<QLabel*>(u"profileTitle"_s);
        QCOMPARE(title->accessibleName(), u"safe\\u202egnp.exe"_s);
        QVERIFY(!title->text().contains(u'\u202E'));
        // A window title is drawn by the window manager, so the raw characters must be gone before
        // it is handed over.
        QVERIFY(!m_view->windowTitle().contains(u'\n'));
        QVERIFY(!m_view->windowTitle().contains(u'\u202E'));
    }

    void nameDialogsByKeyboard_data()
    {
        // The refused column is typed first in each row. The last row has no reason, since a
        // rename's own name is not accepted but not explained either.
        QTest::addColumn<QString>("renamed"); // empty: the new-profile dialog
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("then"); // typed after the refusal; empty: Escape
        QTest::addRow("new, a slash, then a fresh name")
            << QString() << u"a/b"_s << u"A profile name can't contain \u201C/\u201D."_s << u"qa"_s;
        QTest::addRow("new, an existing name, then Escape")
            << QString() << u"staging"_s << u"\u201Cstaging\u201D already exists in app."_s
            << QString();
        QTest::addRow("rename to another's name, then a fresh name")
            << u"staging"_s << u"default"_s << u"\u201Cdefault\u201D already exists in app."_s
            << u"qa"_s;
        QTest::addRow("rename to its own name, then Escape")
            << u"staging"_s << u"staging"_s << QString() << QString();
    }

    // With keys only: a refused name says why and Return does nothing, a name that can be used
    // is taken with Return, and Escape leaves everything as it was.
    void nameDialogsByKeyboard()
    {
        QFETCH(QString, renamed);
        QFETCH(QString, refused);
        QFETCH(QString, reason);
        QFETCH(QString, then);
        const Project app = addProject(u"app"_s);
        // QApplication::focusWidget() is null unless one of the application's windows is active,
        // and all keys here are sent to it.
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        const QString dialogName = renamed.isEmpty() ? u"newProfileDialog"_s : u"renameDialog"_s;
        if (renamed.isEmpty()) {
            // Focus is set on the button directly; from there on the dialog is reached and
            // answered with keys. keyboardOnly covers the way to the button by Tab.
            header(u"app"_s)->findChild<QWidget*>(u"newProfileButton"_s)->setFocus();
            pressInFocus(Qt::Key_Space);
        } else {
            row(u"app"_s, renamed)->setFocus();
            pressInFocus(Qt::Key_F2);
        }
        QTRY_VERIFY(focusIsIn(dialogName));
        QPointer<QDialog> dialog = openDialog<QDialog>(dialogName);
        // The rename dialog opens with the old name in its field. Selecting it all first lets the
        // typed name replace it; in an empty field this changes nothing.
        pressInFocus(Qt::Key_A, Qt::ControlModifier);
        typeInFocus(refused);
        auto* said = dialog->findChild<QLabel*>(u"nameRefusalLabel"_s);
        QCOMPARE(said->isVisible(), !reason.isEmpty());
        QCOMPARE(said->text(), reason);
        // The name is refused, so this Return must leave the dialog open, the keyboard in it and
        // the project as it was.
        pressInFocus(Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(focusIsIn(dialogName));
        QCOMPARE(current(app.id).profiles, (QStringList{u"default"_s, u"staging"_s}));

        if (then.isEmpty()) {
            pressInFocus(Qt::Key_Escape);
            QTRY_VERIFY(!dialog);
            QCOMPARE(current(app.id).profiles, (QStringList{u"default"_s, u"staging"_s}));
            return;
        }
        pressInFocus(Qt::Key_A, Qt::ControlModifier);
        typeInFocus(then);
        QVERIFY(!said->isVisible());
        pressInFocus(Qt::Key_Return);
        QTRY_VERIFY(!dialog);
        // A new profile is added after the two there are, while a rename keeps the place in the
        // list: staging becomes qa as the second entry.
        QTRY_COMPARE(current(app.id).profiles, renamed.isEmpty()
                                                   ? (QStringList{u"default"_s, u"staging"_s, then})
                                                   : (QStringList{u"default"_s, then}));
        QVERIFY(!openDialog<QMessageBox>(u"nothingCreatedAlert"_s));
        QVERIFY(!openDialog<QMessageBox>(u"nothingRenamedAlert"_s));
    }

    // After the active profile is deleted, the window says that .env holds text no profile has,
    // and keeps it as a new active profile under a name asked for.
    void envTextNoProfileHas()
    {
        const Project app = addProject(u"app"_s);
        // Makes .env differ from each stored text: default has "A=1\n" and staging "A=2\n". As
        // long as default is active this is an edited file and no notice is shown.
        writeFile(dir(u"app/.env"_s), "A=1\nMINE=1\n");
        click(row(u"app"_s, u"default"_s));
        auto* notice = m_view->findChild<QWidget*>(u"envNotKeptNotice"_s);
        QVERIFY(notice);
        QVERIFY(!notice->isVisible());
        // With the active profile gone, no profile accounts for .env any more, and its MINE=1
        // would be lost at the next switch.
        QVERIFY(m_store->deleteProfile(u"default"_s, app.id));
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->findChild<QLabel*>(u"noticeTitle"_s)->text(),
                 u"app/.env holds text no profile has"_s);
        QTRY_VERIFY(row(u"app"_s, u"staging"_s)->isVisible());
        saveScreenshot(m_view.get(), u"profiles-env-text-no-profile-has"_s);

        notice->findChild<QAbstractButton*>(u"keepEnvButton"_s)->click();
        QTRY_VERIFY(openDialog<QDialog>(u"keepEnvDialog"_s));
        QPointer<QDialog> dialog = openDialog<QDialog>(u"keepEnvDialog"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"messageLabel"_s)->text(),
                 u"What app/.env holds becomes a new profile, made active."_s);
        auto* field = dialog->findChild<QLineEdit*>(u"nameField"_s);
        auto* keep = dialog->findChild<QAbstractButton*>(u"keepButton"_s);
        field->setText(u"staging"_s);
        // This dialog refuses names in the same way as the other two: staging exists, so the text
        // cannot be kept under it.
        QVERIFY(!keep->isEnabled());
        field->setText(u"mine"_s);
        QVERIFY(keep->isEnabled());
        keep->click();
        QTRY_VERIFY(!dialog);
        // The new profile is made active, for its text is what .env already holds. That is also
        // why the notice goes away at the end.
        QTRY_COMPARE(current(app.id).active, std::optional(u"mine"_s));
        QCOMPARE(current(app.id).profiles, (QStringList{u"staging"_s, u"mine"_s}));
        // The whole of .env is stored, with the line added by hand, and the deleted default does
        // not come back.
        QCOMPARE(stored(app, u"mine"_s), u"A=1\nMINE=1\n"_s);
        QTRY_VERIFY(!notice->isVisible());
    }

    // A person with only a keyboard makes a profile, renames it, switches to it, saves a change
    // and removes the project, answering every dialog and alert with keys.
    void keyboardOnly()
    {
        const Project app = addProject(u"app"_s);
        const Project web = addProject(u"web"_s);
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        // A fixed starting point, so that the first Tab leads into the sidebar.
        m_view->findChild<QWidget*>(u"addProjectButton"_s)->setFocus();
        QCOMPARE(QApplication::focusWidget()->accessibleName(), u"Add Project"_s);

        // New profile: Tab into the sidebar, Left out to the project headers and Down to web's,
        // Tab to its "+", Space, type, Return.
        pressInFocus(Qt::Key_Tab);
        QVERIFY(isNamed(QApplication::focusWidget(), u"sidebarRow"_s));
        pressInFocus(Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), header(u"app"_s));
        pressInFocus(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), header(u"web"_s));
        // Each section has such a button, so the name alone is not enough: the parent's accessible
        // name tells web's from app's.
        QVERIFY(pressUntil(Qt::Key_Tab, [](QWidget* focus) {
            return isNamed(focus, u"newProfileButton"_s) &&
                   focus->parentWidget()->accessibleName() == u"web";
        }));
        pressInFocus(Qt::Key_Space);
        QTRY_VERIFY(focusIsIn(u"newProfileDialog"_s));
        typeInFocus(u"qa"_s);
        pressInFocus(Qt::Key_Return);
        QTRY_COMPARE(current(web.id).profiles, (QStringList{u"default"_s, u"staging"_s, u"qa"_s}));
        // The new profile is chosen by itself, which gives the next step its row to come back to.
        QTRY_COMPARE(shownSelection(), std::optional(Selection{web.id, u"qa"_s}));
        // A window manager gives the window back the keyboard when its dialog goes; offscreen
        // there is none.
        m_view->activateWindow();
        QTRY_VERIFY(m_view->isActiveWindow());

        // Rename: back to the chosen row by Shift+Tab, F2, type, Return.
        QVERIFY(pressUntil(
            Qt::Key_Backtab, [](QWidget* focus) { return isNamed(focus, u"sidebarRow"_s); },
            Qt::ShiftModifier));
        // Focus coming back into the list lands on the chosen row and not on the nearest one, so
        // F2 acts on qa.
        QCOMPARE(profileOf(QApplication::focusWidget()), u"qa"_s);
        pressInFocus(Qt::Key_F2);
        QTRY_VERIFY(focusIsIn(u"renameDialog"_s));
        pressInFocus(Qt::Key_A, Qt::ControlModifier);
        typeInFocus(u"review"_s);
        pressInFocus(Qt::Key_Return);
        QTRY_VERIFY(current(web.id).profiles.contains(u"review"_s));
        QVERIFY(!current(web.id).profiles.contains(u"qa"_s));
        QTRY_COMPARE(shownSelection(), std::optional(Selection{web.id, u"review"_s}));
        m_view->activateWindow();
        QTRY_VERIFY(m_view->isActiveWindow());

        // Arrows walk the rows across the projects, passing over the headers, and back.
        QList<Selection> rows;
        // The order the arrows should follow, taken from the store: app's default and staging,
        // then web's default, staging and review.
        for (const Project& project : m_store->projects()) {
            for (const QString& profile : project.profiles) {
                rows.append(Selection{project.id, profile});
            }
        }
        // Review is at index 4 here. At least three rows must lie before it, or the walk of three
        // steps up would read outside the list.
        const qsizetype start = rows.indexOf(Selection{web.id, u"review"_s});
        QVERIFY(start >= 3);
        // Leaves the sidebar and enters it by Tab. The first Up below must start from review, so
        // entering has to bring focus back to the chosen row.
        m_view->findChild<QWidget*>(u"addProjectButton"_s)->setFocus();
        QVERIFY(pressUntil(Qt::Key_Tab,
                           [](QWidget* focus) { return isNamed(focus, u"sidebarRow"_s); }));
        for (int up = 1; up <= 3; ++up) {
            pressInFocus(Qt::Key_Up);
            // From index 4 the steps lead to 3, 2 and 1: web's staging, web's default and, across
            // the header, app's staging. The selection moves along with each press.
            QCOMPARE(shownSelection(), std::optional(rows[start - up]));
        }
        for (int down = 1; down <= 3; ++down) {
            pressInFocus(Qt::Key_Down);
        }
        QCOMPARE(shownSelection(), std::optional(Selection{web.id, u"review"_s}));
        QCOMPARE(profileOf(QApplication::focusWidget()), u"review"_s);

        // Switch: Tab to "Switch To", Space.
        QVERIFY(pressUntil(Qt::Key_Tab,
                           [](QWidget* focus) { return isNamed(focus, u"switchToButton"_s); }));
        pressInFocus(Qt::Key_Space);
        QTRY_COMPARE(current(web.id).active, std::optional(u"review"_s));

        // Save: Tab into the text, type, Control+S.
        QVERIFY(pressUntil(Qt::Key_Tab,
                           [](QWidget* focus) { return isNamed(focus, u"envTextView"_s); }));
        pressInFocus(Qt::Key_End, Qt::ControlModifier);
        typeInFocus(u"K=2"_s);
        pressInFocus(Qt::Key_S, Qt::ControlModifier);
        // Review was made as a copy of web's default, "A=1\n", and the typed line goes after it.
        // Since the profile was made active just before, saving also writes .env, as the next
        // check shows.
        QTRY_COMPARE(stored(web, u"review"_s), u"A=1\nK=2"_s);
        QCOMPARE(readFile(dir(u"web/.env"_s)), QByteArray("A=1\nK=2"));

        // Remove the project: F6 back to the sidebar, Left to the project's header, Tab to its
        // menu, Space, arrows to "Remove Project…", Return, and Return again for the alert's
        // first button.
        pressInFocus(Qt::Key_F6);
        // F6 goes to the chosen row directly, from inside the text view, where Tab may not be a
        // way out.
        QCOMPARE(profileOf(QApplication::focusWidget()), u"review"_s);
        pressInFocus(Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), header(u"web"_s));
        QVERIFY(pressUntil(Qt::Key_Tab, [](QWidget* focus) {
            return isNamed(focus, u"projectMenuButton"_s) &&
                   focus->parentWidget()->accessibleName() == u"web";
        }));
        pressInFocus(Qt::Key_Space);
        QMenu* menu = nullptr;
        // The menu is found as the application's active popup, without knowing which widget owns
        // it.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        // A menu that is up takes the keys, whatever has focus.
        for (int i = 0; i < 4 && !(menu->activeAction() &&
                                   menu->activeAction()->text() == u"Remove Project\u2026");
             ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
        }
        // Reached with at most four presses of Down. If the item is further away or missing, this
        // fails before Return could trigger another one.
        QCOMPARE(menu->activeAction()->text(), u"Remove Project\u2026"_s);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(focusIsIn(u"removeProjectAlert"_s));
        QAccessibleInterface* alert =
            QAccessible::queryAccessibleInterface(QApplication::focusWidget()->window());
        // The role makes a screen reader announce the alert as soon as it opens.
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        // The button that has focus when the alert opens is the one that removes, so Return alone
        // confirms.
        pressInFocus(Qt::Key_Return);
        QTRY_COMPARE(m_store->projects().size(), 1);
        QCOMPARE(sidebarLines(), (QStringList{u"# app"_s, u"default, active"_s, u"staging"_s}));
    }

    // Every element that takes focus tells a screen reader its name; the window is a window, and
    // the dialogs are dialogs.
    void everyFocusableElementIsNamed()
    {
        // One project with a protected profile and one without, so that the rows and tags of both
        // kinds are among the elements visited.
        addProject(u"app"_s, withProduction);
        addProject(u"web"_s);
        click(row(u"app"_s, u"staging"_s));
        // Lines added to a shown list appear once the event loop has run.
        QTRY_VERIFY(header(u"web"_s)->isVisible());
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(m_view.get());
        QCOMPARE(window->role(), QAccessible::Window);

        QStringList unnamed;
        QStringList buttons;
        // Walks the accessibility tree as a screen reader sees it, with a list of elements still
        // to visit in place of recursion. The order does not matter, as only names and counts are
        // compared.
        QList<QAccessibleInterface*> pending{window};
        while (!pending.isEmpty()) {
            QAccessibleInterface* each = pending.takeLast();
            for (int i = 0; i < each->childCount(); ++i) {
                if (QAccessibleInterface* child = each->child(i)) {
                    pending.append(child);
                }
            }
            const QAccessible::State state = each->state();
            // Skips the element but not what is inside it: the children were put on the list
            // above, so a named button in an unnamed container is still checked.
            if (!state.focusable || state.invisible) {
                continue;
            }
            const QString name = each->text(QAccessible::Name);
            const QObject* object = each->object();
            if (name.trimmed().isEmpty()) {
                // Written as class and object name, such as QPushButton#saveButton, so a failure
                // says which element lacks its name.
                unnamed.append(object ? QString::fromLatin1(object->metaObject()->className()) +
                                            u'#' + object->objectName()
                                      : u"?"_s);
            } else if (each->role() == QAccessible::Button) {
                buttons.append(name);
            }
        }
        QCOMPARE(unnamed, QStringList());
        // One per project for the first two and one for the window. The counts also guard against
        // a walk that visits nothing, which would leave the list of unnamed elements empty as
        // well.
        QCOMPARE(buttons.count(u"New Profile"_s), 2);
        QCOMPARE(buttons.count(u"Project Actions"_s), 2);
        QCOMPARE(buttons.count(u"Add Project"_s), 1);

        header(u"web"_s)->findChild<QAbstractButton*>(u"newProfileButton"_s)->click();
        QTRY_VERIFY(openDialog<QDialog>(u"newProfileDialog"_s));
        QCOMPARE(QAccessible::queryAccessibleInterface(openDialog<QDialog>(u"newProfileDialog"_s))
                     ->role(),
                 QAccessible::Dialog);
        saveScreenshot(m_view.get(), u"profiles-accessible"_s);
    }

    void followsTheTheme_data()
    {
        // Both directions are needed: a colour fixed while light would pass the first check under
        // light and fail once the theme is dark, and the other way round.
        QTest::addColumn<bool>("darkFirst");
        QTest::addRow("light, then dark") << false;
        QTest::addRow("dark, then light") << true;
    }

    // Made under one theme and shown under the other, every text of the window keeps its
    // contrast: colours are taken from the palette of now, not of when the window was made.
    void followsTheTheme()
    {
        QFETCH(bool, darkFirst);
        const QPalette light = QApplication::palette();
        const QPalette dark = darkPalette();
        // Set before makeStore(), so the window is made under this palette, and changed after the
        // window is filled. The window from init() would not do, as it was made under the standard
        // palette in both rows.
        QApplication::setPalette(darkFirst ? dark : light);
        makeStore(testStoreServices(dir(u"config"_s)));
        addProject(u"app"_s, withProduction);
        click(row(u"app"_s, u"staging"_s));
        QApplication::setPalette(darkFirst ? light : dark);
        // Widgets learn of a new palette through events, and any that take their colours anew do
        // so while these are handled.
        QApplication::processEvents();

        const QColor window = m_view->palette().color(QPalette::Window);
        QStringList faint;
        for (QLabel* label : m_view->findChildren<QLabel*>()) {
            // A hidden or empty label shows no text whose contrast could matter.
            if (!label->isVisible() || label->text().isEmpty()) {
                continue;
            }
            const QColor text = label->palette().color(QPalette::WindowText);
            // Secondary text is meant to be quieter, never unreadable.
            if (contrastRatio(text, window) < 3.0) {
                faint.append(label->objectName() + u' ' + label->text());
            }
        }
        if (!darkFirst) {
            saveScreenshot(m_view.get(), u"profiles-dark"_s);
        }
        // Before the comparison, since a failed QCOMPARE leaves the function at once and would
        // skip it.
        QApplication::setPalette(light);
        QCOMPARE(faint, QStringList());
    }
};

// Makes the main function with a QApplication and runs the private slots as cases, each with its
// _data function. The .moc include below is needed because the classes with Q_OBJECT are defined
// in a source file and not in a header.
QTEST_MAIN(ProfilesViewTest)
#include "tst_profilesview.moc"
