// Times one refresh of the warnings of 50 projects, each a git repository with .env and
// .env.example, as the panel does every time it opens: from the request until the fresh
// warnings are announced, wherever the work runs.
#include "InotifyFileWatcher.h"
#include "LibsecretSecretStore.h"
#include "PamPresenceCheck.h"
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
    std::unique_ptr<Store> m_store;

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("QUORVEL_TEST_KEYRING") != u"1")
            QSKIP("run inside scripts/with-test-keyring.sh: it stores profile texts");
        StoreServices services;
        services.preferences = std::make_unique<XdgPreferenceStore>(m_root.filePath(u"config"_s));
        services.secrets = std::make_unique<LibsecretSecretStore>();
        services.watcher = std::make_unique<InotifyFileWatcher>();
        services.loginItem = std::make_unique<XdgAutostartLoginItem>(u"/usr/bin/quorvel"_s,
                                                                     m_root.filePath(u"config"_s));
        services.gitProgram = qEnvironmentVariable("BENCH_GIT", u"/usr/bin/git"_s);
        m_store = std::make_unique<Store>(QList<Project>{}, std::move(services));

        for (int i = 0; i < 50; ++i) {
            const QString folder = m_root.filePath(u"project-%1"_s.arg(i));
            QDir().mkpath(folder);
            QVERIFY(QProcess::execute(u"git"_s, {u"init"_s, u"-q"_s, folder}) == 0);
            QFile env(folder + u"/.env"_s);
            QVERIFY(env.open(QIODevice::WriteOnly));
            env.write("DATABASE_URL=postgres://localhost/app\nAPI_KEY=abc\nDEBUG=1\n");
            env.close();
            QFile example(folder + u"/.env.example"_s);
            QVERIFY(example.open(QIODevice::WriteOnly));
            example.write("DATABASE_URL=\nAPI_KEY=\nDEBUG=\nSENTRY_DSN=\n");
            example.close();
            m_store->addProject(folder);
        }
        QCOMPARE(m_store->projects().size(), 50);
        // Every project warns: SENTRY_DSN is missing and .env is not ignored.
        QCOMPARE(m_store->warnings().size(), 50);
        QVERIFY(m_store->warnings().begin()->notIgnored || qEnvironmentVariableIsSet("BENCH_GIT"));
    }

    void refreshWarnings()
    {
        QBENCHMARK
        {
            QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);
            m_store->refreshWarnings();
            QVERIFY(!warningsChanged.isEmpty() || warningsChanged.wait(10000));
        }
    }
};

QTEST_GUILESS_MAIN(RefreshWarningsBenchmark)
#include "bench_refreshwarnings.moc"
