#include "InotifyFileWatcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Longer than one batch, so a signal that is still to come would have arrived.
constexpr int quietPeriodMs = 600;

enum class Change
{
    create,
    save,
    remove,
    changeMode,
    renameAway,
    replaceThroughTemp
};

bool writeFile(const QString& path, const QByteArray& text = QByteArrayLiteral("A=1\n"))
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

bool renameOnto(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

int inotifyInstances()
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(entry)).endsWith(u"anon_inode:inotify"))
            ++count;
    }
    return count;
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestInotifyFileWatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void changeInFolder_data();
    void changeInFolder();
    void burstGivesOneSignal();
    void subfolderIsNotWatched();
    void everyFolderOfTheListIsWatched();
    void missingFolderIsSkipped();
    void repointingDropsTheOldFolder();
    void emptyListWatchesNothing();
    void inotifyInstanceExistsOnlyWhileWatching();
    void queueOverflowCountsAsChange();

private:
    QString inA(const QString& name) const { return m_a->filePath(name); }
    QString inB(const QString& name) const { return m_b->filePath(name); }
    // Waits for `expected` signals in total, then for a quiet period with no further one.
    void expectSignals(int expected);

    std::unique_ptr<QTemporaryDir> m_a;
    std::unique_ptr<QTemporaryDir> m_b;
    std::unique_ptr<InotifyFileWatcher> m_watcher;
    std::unique_ptr<QSignalSpy> m_spy;
};

void TestInotifyFileWatcher::init()
{
    m_a = std::make_unique<QTemporaryDir>();
    m_b = std::make_unique<QTemporaryDir>();
    QVERIFY(m_a->isValid() && m_b->isValid());
    m_watcher = std::make_unique<InotifyFileWatcher>();
    m_spy = std::make_unique<QSignalSpy>(m_watcher.get(), &FileWatcher::changed);
}

void TestInotifyFileWatcher::cleanup()
{
    m_spy.reset();
    m_watcher.reset();
    m_a.reset();
    m_b.reset();
}

void TestInotifyFileWatcher::expectSignals(int expected)
{
    if (expected > 0)
        QTRY_COMPARE_WITH_TIMEOUT(m_spy->count(), expected, 3000);
    QTest::qWait(quietPeriodMs);
    QCOMPARE(m_spy->count(), expected);
}

void TestInotifyFileWatcher::changeInFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("tempName");
    QTest::addColumn<bool>("fires");

    const QString none;
    QTest::addRow("create .env") << ".env" << Change::create << none << true;
    QTest::addRow("create .env.local") << ".env.local" << Change::create << none << true;
    QTest::addRow("create .env.example") << ".env.example" << Change::create << none << true;
    QTest::addRow("create .gitignore") << ".gitignore" << Change::create << none << true;
    QTest::addRow("create README.md") << "README.md" << Change::create << none << false;
    QTest::addRow("create .gitignore_global")
        << ".gitignore_global" << Change::create << none << false;
    QTest::addRow("create gitignore") << "gitignore" << Change::create << none << false;
    QTest::addRow("save .env") << ".env" << Change::save << none << true;
    QTest::addRow("save .gitignore") << ".gitignore" << Change::save << none << true;
    QTest::addRow("save README.md") << "README.md" << Change::save << none << false;
    QTest::addRow("delete .env") << ".env" << Change::remove << none << true;
    QTest::addRow("chmod .env") << ".env" << Change::changeMode << none << true;
    QTest::addRow("rename .env away") << ".env" << Change::renameAway << none << true;
    QTest::addRow("atomic replace of .env")
        << ".env" << Change::replaceThroughTemp << ".env.quorvel-x" << true;
    QTest::addRow("editor temp file renamed onto .env")
        << ".env" << Change::replaceThroughTemp << ".#edit-4913" << true;
    QTest::addRow("atomic replace of README.md")
        << "README.md" << Change::replaceThroughTemp << "README.md.tmp" << false;
}

void TestInotifyFileWatcher::changeInFolder()
{
    QFETCH(QString, name);
    QFETCH(Change, change);
    QFETCH(QString, tempName);
    QFETCH(bool, fires);

    const QString path = inA(name);
    if (change != Change::create)
        QVERIFY(writeFile(path, QByteArrayLiteral("OLD=1\n")));
    m_watcher->watch({m_a->path()});

    switch (change) {
    case Change::create:
    case Change::save:
        QVERIFY(writeFile(path));
        break;
    case Change::remove:
        QVERIFY(QFile::remove(path));
        break;
    case Change::changeMode:
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        break;
    case Change::renameAway:
        QVERIFY(QFile::rename(path, inA(QStringLiteral("backup"))));
        break;
    case Change::replaceThroughTemp:
        QVERIFY(writeFile(inA(tempName)));
        QVERIFY(renameOnto(inA(tempName), path));
        break;
    }
    expectSignals(fires ? 1 : 0);
}

void TestInotifyFileWatcher::burstGivesOneSignal()
{
    m_watcher->watch({m_a->path()});
    QElapsedTimer clock;
    clock.start();
    // The event loop runs between the writes, so the events arrive in several reads.
    for (int i = 0; i < 10; ++i) {
        QVERIFY(writeFile(inA(QStringLiteral(".env")), QByteArray::number(i)));
        QVERIFY(writeFile(inA(QStringLiteral(".env.local")), QByteArray::number(i)));
        QTest::qWait(5);
    }
    if (clock.elapsed() > 250)
        QSKIP("The burst took longer than one batch; this machine is too slow for the check");
    expectSignals(1);
}

void TestInotifyFileWatcher::subfolderIsNotWatched()
{
    QVERIFY(QDir(m_a->path()).mkdir(QStringLiteral("sub")));
    m_watcher->watch({m_a->path()});

    QVERIFY(writeFile(inA(QStringLiteral("sub/.env"))));
    QVERIFY(writeFile(inA(QStringLiteral("sub/.gitignore"))));
    expectSignals(0);
}

void TestInotifyFileWatcher::everyFolderOfTheListIsWatched()
{
    m_watcher->watch({m_a->path(), m_b->path()});

    QVERIFY(writeFile(inA(QStringLiteral(".env"))));
    expectSignals(1);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(writeFile(inB(QStringLiteral(".env"))));
    expectSignals(2);
}

void TestInotifyFileWatcher::missingFolderIsSkipped()
{
    QVERIFY(writeFile(inB(QStringLiteral("plain-file"))));
    m_watcher->watch(
        {inB(QStringLiteral("does-not-exist")), inB(QStringLiteral("plain-file")), m_a->path()});

    QVERIFY(writeFile(inA(QStringLiteral(".env"))));
    expectSignals(1);
}

void TestInotifyFileWatcher::repointingDropsTheOldFolder()
{
    m_watcher->watch({m_a->path()});
    m_watcher->watch({m_b->path()});

    QVERIFY(writeFile(inA(QStringLiteral(".env"))));
    expectSignals(0);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(writeFile(inB(QStringLiteral(".env"))));
    expectSignals(1);
}

void TestInotifyFileWatcher::emptyListWatchesNothing()
{
    m_watcher->watch({m_a->path()});
    m_watcher->watch({});

    QVERIFY(writeFile(inA(QStringLiteral(".env"))));
    expectSignals(0);
}

void TestInotifyFileWatcher::inotifyInstanceExistsOnlyWhileWatching()
{
    const int before = inotifyInstances();

    m_watcher->watch({m_a->path()});
    QCOMPARE(inotifyInstances(), before + 1);
    m_watcher->watch({m_a->path(), m_b->path()});
    QCOMPARE(inotifyInstances(), before + 1);
    m_watcher->watch({inA(QStringLiteral("does-not-exist"))});
    QCOMPARE(inotifyInstances(), before);
    m_watcher->watch({m_b->path()});
    m_watcher->watch({});
    QCOMPARE(inotifyInstances(), before);
    m_watcher->watch({m_b->path()});
    m_watcher.reset();
    QCOMPARE(inotifyInstances(), before);
}

void TestInotifyFileWatcher::queueOverflowCountsAsChange()
{
    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    if (!limitFile.open(QIODevice::ReadOnly))
        QSKIP("The inotify queue limit is not readable");
    const int limit = limitFile.readAll().trimmed().toInt();
    if (limit <= 0 || limit > 1'000'000)
        QSKIP("The inotify queue limit is unknown or too large to overflow quickly");

    m_watcher->watch({m_a->path()});
    // Writes to names the filter ignores; alternating two files keeps the kernel from merging
    // consecutive identical events, so the queue overflows before the watcher reads it.
    const int first = ::open(QFile::encodeName(inA(QStringLiteral("one.log"))).constData(),
                             O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int second = ::open(QFile::encodeName(inA(QStringLiteral("two.log"))).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(first >= 0 && second >= 0);
    bool written = true;
    for (int i = 0; i < limit + 64; ++i)
        written = ::write(i % 2 == 0 ? first : second, "x", 1) == 1 && written;
    ::close(first);
    ::close(second);
    QVERIFY(written);
    expectSignals(1);
}

QTEST_GUILESS_MAIN(TestInotifyFileWatcher)
#include "tst_filewatcher.moc"
