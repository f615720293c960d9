// Times opening the tray panel with 20 projects, each a git repository with .env and
// .env.example: the refresh of the warnings it runs, and laying out and painting the panel.
#include "MenuView.h"
#include "Store.h"
#include "TestStoreServices.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class PanelBenchmark : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<MenuView> m_view;

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("QUORVEL_TEST_KEYRING") != u"1")
            QSKIP("run inside scripts/with-test-keyring.sh: it stores profile texts");
        m_store = std::make_unique<Store>(QList<Project>{},
                                          testStoreServices(m_root.filePath(u"config"_s)));
        for (int i = 0; i < 20; ++i) {
            const QString folder = m_root.filePath(u"project-%1"_s.arg(i));
            QDir().mkpath(folder);
            QVERIFY(QProcess::execute(u"git"_s, {u"init"_s, u"-q"_s, folder}) == 0);
            for (const auto& [name, text] :
                 {std::pair{u"/.env"_s, QByteArray("DATABASE_URL=x\nAPI_KEY=abc\n")},
                  std::pair{u"/.env.staging"_s, QByteArray("DATABASE_URL=y\nAPI_KEY=def\n")},
                  std::pair{u"/.env.production"_s, QByteArray("DATABASE_URL=z\n")},
                  std::pair{u"/.env.example"_s, QByteArray("DATABASE_URL=\nAPI_KEY=\nDSN=\n")}}) {
                QFile file(folder + name);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(text);
            }
            m_store->addProject(folder);
        }
        m_view = std::make_unique<MenuView>(*m_store, 360, 460);
    }

    void openPanel()
    {
        QBENCHMARK
        {
            m_view->show();
            m_view->grab(); // laid out and painted, as the user sees it
            m_view->hide();
        }
    }
};

QTEST_MAIN(PanelBenchmark)
#include "bench_panel.moc"
