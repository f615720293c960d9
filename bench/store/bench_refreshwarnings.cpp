// Times one refresh of the warnings of 50 projects with .env and .env.example, as the panel does
// every time it opens: from the request until the fresh warnings are announced, wherever the
// work runs. The projects are each a git repository of their own, or all folders of one.
#include "InotifyFileWatcher.h"
#include "LibsecretSecretStore.h"
#include "PamPasswordCheck.h"
#include "Store.h"
#include "XdgAutostartLoginItem.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class RefreshWarningsBenchmark : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    std::unique_ptr<Store> m_ownRepositories;
    std::unique_ptr<Store> m_oneRepository;

    std::unique_ptr<Store> makeStore(const QString& config)
    {
        StoreServices services;
        services.preferences = std::make_unique<XdgPreferenceStore>(m_root.filePath(config));
        services.secrets = std::make_unique<LibsecretSecretStore>();
        services.watcher = std::make_unique<InotifyFileWatcher>();
        services.loginItem =
            std::make_unique<XdgAutostartLoginItem>(u"/usr/bin/quorvel"_s, m_root.filePath(config));
        services.gitProgram = qEnvironmentVariable("BENCH_GIT", u"/usr/bin/git"_s);
        return std::make_unique<Store>(QList<Project>{}, std::move(services));
    }

    // 50 projects under the folder, each a repository of its own or all in the folder's.
    static bool addProjects(Store& store, const QString& root, bool ownRepositories)
    {
        QDir().mkpath(root);
        if (!ownRepositories && QProcess::execute(u"git"_s, {u"init"_s, u"-q"_s, root}) != 0) {
            return false;
        }
        for (int i = 0; i < 50; ++i) {
            const QString folder = root + u"/project-%1"_s.arg(i);
            QDir().mkpath(folder);
            if (ownRepositories && QProcess::execute(u"git"_s, {u"init"_s, u"-q"_s, folder}) != 0) {
                return false;
            }
            QFile env(folder + u"/.env"_s);
            if (!env.open(QIODevice::WriteOnly)) {
                return false;
            }
            env.write("DATABASE_URL=postgres://localhost/app\nAPI_KEY=abc\nDEBUG=1\n");
            env.close();
            QFile example(folder + u"/.env.example"_s);
            if (!example.open(QIODevice::WriteOnly)) {
                return false;
            }
            example.write("DATABASE_URL=\nAPI_KEY=\nDEBUG=\nSENTRY_DSN=\n");
            example.close();
            store.addProject(folder);
        }
        // Every project warns: SENTRY_DSN is missing and .env is not ignored.
        return store.projects().size() == 50 && store.warnings().size() == 50 &&
               (store.warnings().begin()->notIgnored || qEnvironmentVariableIsSet("BENCH_GIT"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("QUORVEL_TEST_KEYRING") != u"1") {
            QSKIP("run inside scripts/with-test-keyring.sh: it stores profile texts");
        }
        m_ownRepositories = makeStore(u"config-own"_s);
        QVERIFY(addProjects(*m_ownRepositories, m_root.filePath(u"own"_s), true));
        m_oneRepository = makeStore(u"config-one"_s);
        QVERIFY(addProjects(*m_oneRepository, m_root.filePath(u"one"_s), false));
    }

    void refreshWarnings_data()
    {
        QTest::addColumn<bool>("ownRepositories");
        QTest::addRow("each a repository of its own") << true;
        QTest::addRow("all in one repository") << false;
    }

    void refreshWarnings()
    {
        QFETCH(bool, ownRepositories);
        Store& store = ownRepositories ? *m_ownRepositories : *m_oneRepository;
        QBENCHMARK
        {
            QSignalSpy warningsChanged(&store, &Store::warningsChanged);
            store.refreshWarnings();
            QVERIFY(!warningsChanged.isEmpty() || warningsChanged.wait(10000));
        }
    }
};

QTEST_GUILESS_MAIN(RefreshWarningsBenchmark)
#include "bench_refreshwarnings.moc"
