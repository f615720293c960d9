// The folder chooser that adds a project, answered as a person would: it opens without an event
// loop of its own, accepts folders only under the button "Add Project", and hands the chosen
// folder to a real store.
#include "AddProjectPanel.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QFileDialog* openChooser()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* chooser = qobject_cast<QFileDialog*>(widget);
        if (chooser && chooser->objectName() == u"addProjectPanel" && chooser->isVisible())
            return chooser;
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
            QMetaObject::invokeMethod(chooser, "accept");
        } else {
            chooser->reject();
        }
        // Gone once the task that awaited it has taken the answer.
        QTRY_VERIFY(chooser.isNull());
        QCOMPARE(store.projects().size(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(store.projects().first().path, folder);
            QCOMPARE(store.projects().first().name, folderName);
            QCOMPARE(store.projects().first().profiles, QStringList{u"default"_s});
        }
    }
};

QTEST_MAIN(AddProjectPanelTest)
#include "tst_addprojectpanel.moc"
