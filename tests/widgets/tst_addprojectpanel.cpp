// The folder chooser that adds a project, answered as a person would: it opens without an event
// loop of its own, accepts folders only under the button "Add Project", and hands the chosen
// folder to a real store.
#include "AddProjectPanel.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Searches the application's top-level widgets, since the test gets no pointer to the alert from
// the call that opens the chooser. Both the object name and visibility must match, so an alert
// that is hidden but not yet deleted doesn't count; null means none is showing.
QMessageBox* openAlert(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* alert = qobject_cast<QMessageBox*>(widget);
        if (alert && alert->objectName() == objectName && alert->isVisible()) {
            return alert;
        }
    }
    return nullptr;
}

// Finds the chooser the same way as openAlert finds an alert. The caller should keep the result in
// a QPointer, because the dialog is deleted while the test still looks at it.
QFileDialog* openChooser()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* chooser = qobject_cast<QFileDialog*>(widget);
        if (chooser && chooser->objectName() == u"addProjectPanel" && chooser->isVisible()) {
            return chooser;
        }
    }
    return nullptr;
}

} // namespace

class AddProjectPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QUORVEL_REQUIRE_PRIVATE_KEYRING(); }

    void chosenFolderBecomesAProject_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("plain") << u"app"_s << true;
        QTest::addRow("blank in the name") << u"my app"_s << true;
        // A line break is legal in a folder name, so path and name must come through with it
        // intact: "two\nlines" stays one project.
        QTest::addRow("newline in the name") << u"two\nlines"_s << true;
        QTest::addRow("cancelled") << u"app"_s << false;
    }

    void chosenFolderBecomesAProject()
    {
        QFETCH(QString, folderName);
        QFETCH(bool, accepted);
        QTemporaryDir root;
        const QString folder = root.path() + u'/' + folderName;
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + u"/.env"_s, "A=1\n");
        // The store's configuration lies beside the project folder, not in it. As root is declared
        // before the store, the store is destroyed first and its directory is removed after it.
        Store store({}, testStoreServices(root.path() + u"/config"_s));

        showAddProjectPanel(store);
        // Returned while the chooser is still up: it was opened, not run.
        QPointer<QFileDialog> chooser = openChooser();
        QVERIFY(chooser);
        QCOMPARE(chooser->fileMode(), QFileDialog::Directory);
        QCOMPARE(chooser->labelText(QFileDialog::Accept), u"Add Project"_s);
        QVERIFY(store.projects().isEmpty());

        if (accepted) {
            chooser->selectFile(folder);
            // QFileDialog declares accept() protected, so it is called by name through the
            // meta-object; reject() below is public and needs no such detour.
            QMetaObject::invokeMethod(chooser, "accept");
        } else {
            chooser->reject();
        }
        // Gone once the task that awaited it has taken the answer.
        QTRY_VERIFY(chooser.isNull());
        // Checked only after the chooser is gone, when its answer has been taken; a cancelled
        // chooser must leave the store at 0 projects.
        QCOMPARE(store.projects().size(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(store.projects().first().path, folder);
            QCOMPARE(store.projects().first().name, folderName);
            QCOMPARE(store.projects().first().profiles, QStringList{u"default"_s});
        }
    }

    void leftOutFilesAreNamed_data()
    {
        QTest::addColumn<QString>("leftOut"); // empty: every file becomes a profile
        QTest::addColumn<QString>("line");
        QTest::addRow("every file imported") << QString() << QString();
        QTest::addRow("not UTF-8")
            << u".env.legacy"_s
            << u"Left out .env.legacy: it can't be read as text (UTF-8, at most 16 MiB), or the "
               u"keyring refused it."_s;
        QTest::addRow("a link outside the folder")
            << u".env.shared"_s
            << u"Left out .env.shared: it is a link to a file outside the project folder."_s;
    }

    // What an import leaves out is named after Add Project, with the words `quorvel add` uses.
    void leftOutFilesAreNamed()
    {
        QFETCH(QString, leftOut);
        QFETCH(QString, line);
        QTemporaryDir root;
        const QString folder = root.path() + u"/app"_s;
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + u"/.env"_s, "A=1\n");
        // Written for every row but used only by the link row; it sits in root, one level above
        // app, and so outside the project folder.
        writeFile(root.path() + u"/elsewhere"_s, "SHARED=1\n");
        if (leftOut == u".env.legacy") {
            // The byte 0xff never occurs in valid UTF-8, so this file can't be decoded as text.
            writeFile(folder + u"/.env.legacy"_s, "A=\xff\n");
        } else if (leftOut == u".env.shared") {
            QVERIFY(QFile::link(root.path() + u"/elsewhere"_s, folder + u"/.env.shared"_s));
        }
        Store store({}, testStoreServices(root.path() + u"/config"_s));

        showAddProjectPanel(store);
        QPointer<QFileDialog> chooser = openChooser();
        QVERIFY(chooser);
        chooser->selectFile(folder);
        QMetaObject::invokeMethod(chooser, "accept");
        QTRY_VERIFY(chooser.isNull());
        QCOMPARE(store.projects().size(), 1);
        // The same in each row: .env gives the profile default, and a left-out file adds none,
        // though the project itself is still added.
        QCOMPARE(store.projects().first().profiles, QStringList{u"default"_s});
        if (line.isEmpty()) {
            // Gives pending events one turn, so that an alert already queued would be showing
            // before its absence is checked.
            QApplication::processEvents();
            QVERIFY(!openAlert(u"leftOutAlert"_s));
            return;
        }
        QPointer<QMessageBox> alert;
        // The assignment is part of the retried condition: each try searches again until an alert
        // is found, and the last result stays in the pointer.
        QTRY_VERIFY((alert = openAlert(u"leftOutAlert"_s)));
        QCOMPARE(alert->text(), u"Not every file of app became a profile"_s);
        QCOMPARE(alert->informativeText(), line);
        alert->findChild<QAbstractButton*>(u"okButton"_s)->click();
        // The alert must be deleted, not just hidden, so that none is left for a later row to
        // find.
        QTRY_VERIFY(alert.isNull());
    }
};

QTEST_MAIN(AddProjectPanelTest)
#include "tst_addprojectpanel.moc"
