/*
 * Checks against the real kernel and real temporary folders that the watcher reports relevant
 * changes, one signal for each batch, and stays quiet otherwise. A test typically prepares files,
 * calls watch(), changes something on disk and then calls expectSignals(), which runs the event
 * loop and compares the number of signals the spy has recorded since init(). That count is a
 * running total, so later steps in one test expect the earlier signals as well. Watches and
 * inotify instances are counted through /proc/self, which ties the tests to Linux.
 */
#include "InotifyFileWatcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

// Longer than one batch, so a signal that is still to come would have arrived.
constexpr int quietPeriodMs = 600;

// create and save perform the same write; they differ in whether the file exists before the watch
// starts.
enum class Change
{
    create,
    save,
    remove,
    changeMode,
    renameAway,
    replaceThroughTemp
};

// In the first two cases the folder exists when watch() is called and goes away afterwards; in the
// last two it does not exist yet at that point.
enum class Absence
{
    removed,
    movedAway,
    missingAtStart,
    parentMissingAtStart
};

// Writes in place, without a temporary file or a rename. The file is closed on return, so the
// whole write is over before the caller's next step.
bool writeFile(const QString& path, const QByteArray& text = QByteArrayLiteral("A=1\n"))
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Uses std::rename because it replaces an existing target in one step; QFile::rename refuses to
// overwrite.
bool renameOnto(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Points the symbolic link `link` at `target` in one step, as a mount would change the folder
// found at a path: nothing happens inside a watched folder.
bool retarget(const QString& link, const QString& target)
{
    // QFile::link does not replace an existing name, so the new link is made beside the old one
    // and renamed over it. At no moment is the path without a link.
    const QString next = link + QStringLiteral(".next");
    return QFile::link(target, next) && renameOnto(next, link);
}

// Lists the descriptor numbers of this process that are inotify instances. Entries of
// /proc/self/fd are symbolic links, and those of inotify point at no real file, which is why
// QDir::System is needed to have them listed. Qt returns the link target as an absolute path, so
// only its end is compared.
QStringList inotifyDescriptors()
{
    QStringList descriptors;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(entry)).endsWith(u"anon_inode:inotify")) {
            descriptors.append(entry);
        }
    }
    return descriptors;
}

int inotifyInstances()
{
    return static_cast<int>(inotifyDescriptors().size());
}

// The kernel lists one line per watch of an inotify instance.
int inotifyWatches()
{
    // Adds up the watches of all inotify instances in the process, not just those of one watcher.
    // If a descriptor's details cannot be read the result is -1, which no caller expects, so the
    // comparison fails instead of passing on a partial count.
    int count = 0;
    for (const QString& descriptor : inotifyDescriptors()) {
        QFile info(QStringLiteral("/proc/self/fdinfo/") + descriptor);
        if (!info.open(QIODevice::ReadOnly)) {
            return -1;
        }
        for (const QByteArray& line : info.readAll().split('\n')) {
            count += line.startsWith("inotify wd:") ? 1 : 0;
        }
    }
    return count;
}

} // namespace

// Lets the two enums be stored as values in test data columns.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Absence)

class InotifyFileWatcherTest : public QObject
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
    void oneWatchPerFolder_data();
    void oneWatchPerFolder();
    void folderComesBack_data();
    void folderComesBack();
    void rewatchingTheSameList_data();
    void rewatchingTheSameList();
    void rewatchingKeepsTheBatch_data();
    void rewatchingKeepsTheBatch();
    void droppedFolderGoesQuietAtOnce_data();
    void droppedFolderGoesQuietAtOnce();
    void droppedFolderStaysQuietWhenCreated_data();
    void droppedFolderStaysQuietWhenCreated();

private:
    QString inA(const QString& name) const { return m_a->filePath(name); }
    QStringList inA(const QStringList& names) const
    {
        QStringList paths;
        for (const QString& name : names) {
            paths.append(inA(name));
        }
        return paths;
    }
    QString inB(const QString& name) const { return m_b->filePath(name); }
    // Waits for `expected` signals in total, then for a quiet period with no further one.
    void expectSignals(int expected);

    // The order of declaration counts if cleanup() is not reached: members are destroyed in
    // reverse, so the spy and the watcher still go before the folders.
    std::unique_ptr<QTemporaryDir> m_a;
    std::unique_ptr<QTemporaryDir> m_b;
    std::unique_ptr<InotifyFileWatcher> m_watcher;
    std::unique_ptr<QSignalSpy> m_spy;
};

// Qt Test runs this before each test function and again for each data row, so signal counts start
// at zero and the folders start empty.
void InotifyFileWatcherTest::init()
{
    m_a = std::make_unique<QTemporaryDir>();
    m_b = std::make_unique<QTemporaryDir>();
    QVERIFY(m_a->isValid() && m_b->isValid());
    m_watcher = std::make_unique<InotifyFileWatcher>();
    m_spy = std::make_unique<QSignalSpy>(m_watcher.get(), &FileWatcher::changed);
}

// The watcher goes before the folders, so that deleting them is not something it could still react
// to.
void InotifyFileWatcherTest::cleanup()
{
    m_spy.reset();
    m_watcher.reset();
    m_a.reset();
    m_b.reset();
}

// A failed check in here returns only from this helper. Callers that go on afterwards must ask
// QTest::currentTestFailed() and return themselves, or they would continue from a state that is
// already wrong.
void InotifyFileWatcherTest::expectSignals(int expected)
{
    // With none expected there is nothing to wait for, and the quiet period alone has to show that
    // no signal arrives.
    if (expected > 0) {
        QTRY_COMPARE_WITH_TIMEOUT(m_spy->count(), expected, 3000);
    }
    QTest::qWait(quietPeriodMs);
    // The first wait ends as soon as the expected count is reached; this second comparison catches
    // a surplus signal that comes later.
    QCOMPARE(m_spy->count(), expected);
}

// `tempName` matters only to the rows that replace a file through a temporary one. The names on
// either side of the filter are close on purpose: `.env.local` counts and `.gitignore` counts, but
// `.gitignore_global` and `gitignore` do not.
void InotifyFileWatcherTest::changeInFolder_data()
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
    // Here the temporary name begins with `.env.` like a relevant file, so both the write and the
    // rename may count, yet one signal is expected.
    QTest::addRow("atomic replace of .env")
        << ".env" << Change::replaceThroughTemp << ".env.quorvel-x" << true;
    // The temporary name has no dotenv form, so it is the name renamed onto that has to be
    // noticed.
    QTest::addRow("editor temp file renamed onto .env")
        << ".env" << Change::replaceThroughTemp << ".#edit-4913" << true;
    QTest::addRow("atomic replace of README.md")
        << "README.md" << Change::replaceThroughTemp << "README.md.tmp" << false;
}

void InotifyFileWatcherTest::changeInFolder()
{
    QFETCH(QString, name);
    QFETCH(Change, change);
    QFETCH(QString, tempName);
    QFETCH(bool, fires);

    const QString path = inA(name);
    // Except for create, the file must be there before watch(), so that its first appearance is
    // not mistaken for the change under test.
    if (change != Change::create) {
        QVERIFY(writeFile(path, QByteArrayLiteral("OLD=1\n")));
    }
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
        // The new name `backup` is not a relevant one, so the signal has to come from the name
        // that disappears.
        QVERIFY(QFile::rename(path, inA(QStringLiteral("backup"))));
        break;
    case Change::replaceThroughTemp:
        QVERIFY(writeFile(inA(tempName)));
        QVERIFY(renameOnto(inA(tempName), path));
        break;
    }
    expectSignals(fires ? 1 : 0);
}

// Twenty writes, in ten rounds with a 5 ms wait after each, have to end in a single signal.
void InotifyFileWatcherTest::burstGivesOneSignal()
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
    // A burst that takes longer may rightly be split into two batches, which would make the
    // expected count of one meaningless, so the test is skipped instead of failing.
    if (clock.elapsed() > 250) {
        QSKIP("The burst took longer than one batch; this machine is too slow for the check");
    }
    expectSignals(1);
}

// The subfolder is made before watch(), so its own creation plays no part; only the relevant names
// written inside it could give a signal.
void InotifyFileWatcherTest::subfolderIsNotWatched()
{
    QVERIFY(QDir(m_a->path()).mkdir(QStringLiteral("sub")));
    m_watcher->watch({m_a->path()});

    QVERIFY(writeFile(inA(QStringLiteral("sub/.env"))));
    QVERIFY(writeFile(inA(QStringLiteral("sub/.gitignore"))));
    expectSignals(0);
}

// The folders are changed one after the other, with a check between, so the total of 2 proves that
// the second folder gives a signal of its own. Changing both at once would fall into one batch and
// hide a folder that is not watched.
void InotifyFileWatcherTest::everyFolderOfTheListIsWatched()
{
    m_watcher->watch({m_a->path(), m_b->path()});

    QVERIFY(writeFile(inA(QStringLiteral(".env"))));
    expectSignals(1);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(writeFile(inB(QStringLiteral(".env"))));
    expectSignals(2);
}

// The unusable entries, a missing folder and a plain file, come first in the list, so giving up at
// either of them would leave the last folder unwatched and the test would fail.
void InotifyFileWatcherTest::missingFolderIsSkipped()
{
    QVERIFY(writeFile(inB(QStringLiteral("plain-file"))));
    m_watcher->watch(
        {inB(QStringLiteral("does-not-exist")), inB(QStringLiteral("plain-file")), m_a->path()});

    QVERIFY(writeFile(inA(QStringLiteral(".env"))));
    expectSignals(1);
}

// The silence after the write to the first folder is only meaningful together with the second
// write, which shows that the watcher is still working.
void InotifyFileWatcherTest::repointingDropsTheOldFolder()
{
    m_watcher->watch({m_a->path()});
    m_watcher->watch({m_b->path()});

    QVERIFY(writeFile(inA(QStringLiteral(".env"))));
    expectSignals(0);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(writeFile(inB(QStringLiteral(".env"))));
    expectSignals(1);
}

void InotifyFileWatcherTest::emptyListWatchesNothing()
{
    m_watcher->watch({m_a->path()});
    m_watcher->watch({});

    QVERIFY(writeFile(inA(QStringLiteral(".env"))));
    expectSignals(0);
}

void InotifyFileWatcherTest::inotifyInstanceExistsOnlyWhileWatching()
{
    // Measured relative to the start, as the process may hold inotify instances of its own that
    // have nothing to do with the watcher.
    const int before = inotifyInstances();

    m_watcher->watch({m_a->path()});
    QCOMPARE(inotifyInstances(), before + 1);
    m_watcher->watch({m_a->path(), m_b->path()});
    QCOMPARE(inotifyInstances(), before + 1);
    // A missing folder is followed through its parent until it appears.
    m_watcher->watch({inA(QStringLiteral("does-not-exist"))});
    QCOMPARE(inotifyInstances(), before + 1);
    m_watcher->watch({m_b->path()});
    m_watcher->watch({});
    QCOMPARE(inotifyInstances(), before);
    // Watching starts again from the empty state, so that the destructor has an instance to
    // release.
    m_watcher->watch({m_b->path()});
    m_watcher.reset();
    QCOMPARE(inotifyInstances(), before);
}

// When the kernel's event queue is full, further events are dropped and one overflow event is
// queued. Which names changed is then unknown, so the watcher is expected to report a change
// although only irrelevant files were written.
void InotifyFileWatcherTest::queueOverflowCountsAsChange()
{
    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    if (!limitFile.open(QIODevice::ReadOnly)) {
        QSKIP("The inotify queue limit is not readable");
    }
    const int limit = limitFile.readAll().trimmed().toInt();
    if (limit <= 0 || limit > 1'000'000) {
        QSKIP("The inotify queue limit is unknown or too large to overflow quickly");
    }

    m_watcher->watch({m_a->path()});
    // Writes to names the filter ignores; alternating two files keeps the kernel from merging
    // consecutive identical events, so the queue overflows before the watcher reads it.
    const int first = ::open(QFile::encodeName(inA(QStringLiteral("one.log"))).constData(),
                             O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int second = ::open(QFile::encodeName(inA(QStringLiteral("two.log"))).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(first >= 0 && second >= 0);
    bool written = true;
    // With a limit of 16384, for example, this makes 16448 writes, 64 more than fit. No event loop
    // runs in between, so the watcher gets no turn to empty the queue.
    for (int i = 0; i < limit + 64; ++i) {
        // The write stands before `written` in the condition, so one failure does not stop the
        // remaining writes and is still remembered for the check below.
        written = ::write(i % 2 == 0 ? first : second, "x", 1) == 1 && written;
    }
    ::close(first);
    ::close(second);
    QVERIFY(written);
    expectSignals(1);
}

// `watches` is the number of distinct existing folders that have to be watched, not the number of
// listed paths. For `x` and `x/missing` it is 1, since x is also the nearest existing folder of
// the missing one. For `gone/lost/proj` it is 1 as well, since the search goes up to the temporary
// folder itself.
void InotifyFileWatcherTest::oneWatchPerFolder_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("watches");

    const auto names = [](std::initializer_list<const char*> list) {
        QStringList result;
        for (const char* name : list) {
            result.append(QString::fromUtf8(name));
        }
        return result;
    };
    QTest::addRow("a folder") << names({"x"}) << 1;
    QTest::addRow("two folders") << names({"x", "y"}) << 2;
    QTest::addRow("one folder under three paths") << names({"x", "x/", "link-to-x"}) << 1;
    QTest::addRow("a folder and a missing one inside it") << names({"x", "x/missing"}) << 1;
    QTest::addRow("two missing folders in one parent") << names({"gone", "lost"}) << 1;
    QTest::addRow("a folder below missing ones") << names({"gone/lost/proj"}) << 1;
}

void InotifyFileWatcherTest::oneWatchPerFolder()
{
    QFETCH(QStringList, listed);
    QFETCH(int, watches);

    QVERIFY(QDir().mkpath(inA(QStringLiteral("x"))));
    QVERIFY(QDir().mkpath(inA(QStringLiteral("y"))));
    QVERIFY(QFile::link(inA(QStringLiteral("x")), inA(QStringLiteral("link-to-x"))));
    // The later checks compare absolute counts, so they hold only if nothing else in the process
    // has a watch at this point.
    QCOMPARE(inotifyWatches(), 0);
    m_watcher->watch(inA(listed));
    QCOMPARE(inotifyWatches(), watches);
    // Watching the same list a second time must not add watches.
    m_watcher->watch(inA(listed));
    QCOMPARE(inotifyWatches(), watches);
    // What is no longer listed loses its watch, whatever it was watched for.
    m_watcher->watch({m_b->path()});
    QCOMPARE(inotifyWatches(), 1);
}

void InotifyFileWatcherTest::folderComesBack_data()
{
    QTest::addColumn<Absence>("absence");
    QTest::addColumn<bool>("writeAtOnce");

    const std::pair<const char*, Absence> absences[] = {
        {"removed", Absence::removed},
        {"moved away", Absence::movedAway},
        {"missing at start", Absence::missingAtStart},
        {"parent missing at start", Absence::parentMissingAtStart},
    };
    // Each kind of absence is run twice, which gives eight rows.
    for (const auto& [label, absence] : absences) {
        QTest::addRow("%s, back step by step", label) << absence << false;
        QTest::addRow("%s, back with its .env at once", label) << absence << true;
    }
}

// Follows one folder through absence and return, keeping the running total in `expected`. For a
// removed folder that comes back step by step the total goes from 1 after the removal to 2 after
// the return and 3 after the write. When it comes back with its `.env` at once, it goes from 1
// straight to 2. For a folder missing at the start both sequences begin at 0.
void InotifyFileWatcherTest::folderComesBack()
{
    QFETCH(Absence, absence);
    QFETCH(bool, writeAtOnce);

    const bool existsAtFirst = absence == Absence::removed || absence == Absence::movedAway;
    const QString parent =
        absence == Absence::parentMissingAtStart ? inA(QStringLiteral("parent")) : m_a->path();
    const QString folder = parent + QStringLiteral("/proj");
    const QString movedTo = inB(QStringLiteral("moved"));
    if (existsAtFirst) {
        QVERIFY(QDir().mkpath(folder));
        // An irrelevant file, so its removal along with the folder cannot be what causes the
        // signal.
        QVERIFY(writeFile(folder + QStringLiteral("/README.md")));
    }
    m_watcher->watch({folder});

    // A dotenv file would go with the folder, so the folder going away is itself one change,
    // though no relevant name is seen.
    if (absence == Absence::removed) {
        QVERIFY(QDir(folder).removeRecursively());
    } else if (absence == Absence::movedAway) {
        QVERIFY(renameOnto(folder, movedTo));
    }
    int expected = existsAtFirst ? 1 : 0;
    expectSignals(expected);
    if (QTest::currentTestFailed()) {
        return;
    }

    if (absence == Absence::parentMissingAtStart && !writeAtOnce) {
        // Brings the folder closer, but is no change of it.
        QVERIFY(QDir().mkpath(parent));
        expectSignals(expected);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    // While it is away, neither the folder watched in its stead nor the place it was moved to
    // counts.
    if (QFileInfo::exists(parent)) {
        QVERIFY(writeFile(parent + QStringLiteral("/.env")));
    }
    QVERIFY(writeFile(inA(QStringLiteral(".gitignore"))));
    if (absence == Absence::movedAway) {
        QVERIFY(writeFile(movedTo + QStringLiteral("/.env")));
    }
    expectSignals(expected);
    if (QTest::currentTestFailed()) {
        return;
    }

    // A folder moved back brings along the `.env` written while it was away; in the other cases a
    // new, empty folder is created.
    if (absence == Absence::movedAway) {
        QVERIFY(renameOnto(movedTo, folder));
    } else {
        QVERIFY(QDir().mkpath(folder));
    }
    if (!writeAtOnce) {
        // Its files may have been written before its new watch was in place.
        expectSignals(++expected);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    // At once, the write is done before the event loop runs, so it precedes the new watch and
    // only the change reported on re-watching covers it: one signal in all.
    QVERIFY(writeFile(folder + QStringLiteral("/.env")));
    expectSignals(++expected);
}

// `listed` and `newTarget` are names inside the first temporary folder, where `link` points at
// `one` to begin with. Only `two` holds a `proj`, so `link/proj` is missing until the link is
// pointed at `two`.
void InotifyFileWatcherTest::rewatchingTheSameList_data()
{
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("newTarget");
    QTest::addColumn<int>("changesOnRewatch");

    QTest::addRow("nothing changed") << "link" << QString() << 0;
    QTest::addRow("folder replaced without an event") << "link"
                                                      << "two" << 1;
    QTest::addRow("folder appeared without an event") << "link/proj"
                                                      << "two" << 1;
}

// Calling watch() again with an unchanged list has to look up the paths afresh. Pointing the link
// elsewhere gives no signal by itself; only the second call can find that the path now leads to
// another folder, and it reports that as one change.
void InotifyFileWatcherTest::rewatchingTheSameList()
{
    QFETCH(QString, listed);
    QFETCH(QString, newTarget);
    QFETCH(int, changesOnRewatch);

    QVERIFY(QDir().mkpath(inA(QStringLiteral("one"))));
    QVERIFY(QDir().mkpath(inA(QStringLiteral("two/proj"))));
    QVERIFY(QFile::link(inA(QStringLiteral("one")), inA(QStringLiteral("link"))));
    const QString folder = inA(listed);
    m_watcher->watch({folder});

    if (!newTarget.isEmpty()) {
        QVERIFY(retarget(inA(QStringLiteral("link")), inA(newTarget)));
    }
    expectSignals(0);
    if (QTest::currentTestFailed()) {
        return;
    }

    // The same list as before, so any signal from here on comes from what the path now leads to
    // and not from a difference between the lists.
    m_watcher->watch({folder});
    expectSignals(changesOnRewatch);
    if (QTest::currentTestFailed()) {
        return;
    }
    if (!newTarget.isEmpty()) {
        // The folder that used to be found at the path is no longer watched.
        QVERIFY(writeFile(inA(QStringLiteral("one/.env"))));
        expectSignals(changesOnRewatch);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    QVERIFY(writeFile(folder + QStringLiteral("/.env")));
    expectSignals(changesOnRewatch + 1);
}

// The rows differ in how far the first write has got when watch() is called again: still unread in
// the kernel's queue, or already read with its batch running.
void InotifyFileWatcherTest::rewatchingKeepsTheBatch_data()
{
    QTest::addColumn<bool>("readBeforeRewatch");
    QTest::addColumn<bool>("writeAfterRewatch");

    QTest::addRow("events not read yet") << false << false;
    QTest::addRow("events not read yet, more after") << false << true;
    QTest::addRow("batch running, more after") << true << true;
}

void InotifyFileWatcherTest::rewatchingKeepsTheBatch()
{
    QFETCH(bool, readBeforeRewatch);
    QFETCH(bool, writeAfterRewatch);

    // The missing second entry makes the watcher also follow a parent folder, so both kinds of
    // watch are present when the list is set again.
    const QStringList folders{m_a->path(), inB(QStringLiteral("missing"))};
    m_watcher->watch(folders);
    QVERIFY(writeFile(inA(QStringLiteral(".env"))));
    if (readBeforeRewatch) {
        // Gives the watcher one chance to read the pending events, without waiting for the batch
        // to end.
        QCoreApplication::processEvents();
    }
    m_watcher->watch(folders);
    if (writeAfterRewatch) {
        QVERIFY(writeFile(inA(QStringLiteral(".env.local"))));
    }
    // One signal in total means the change before the second call was not lost, and that changes
    // on both sides of it were not reported separately.
    expectSignals(1);
}

void InotifyFileWatcherTest::droppedFolderGoesQuietAtOnce_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");

    const QString x = QStringLiteral("x");
    const QString y = QStringLiteral("y");
    const QString missing = QStringLiteral("x/missing");
    QTest::addRow("dropped folder") << QStringList{x, y} << QStringList{y};
    // x stays watched, as the nearest existing folder of x/missing.
    QTest::addRow("dropped folder still followed for a missing one")
        << QStringList{x, missing} << QStringList{missing};
}

// An event that is already queued for a folder must not be reported once that folder has left the
// list, even if the folder keeps its watch for another entry.
void InotifyFileWatcherTest::droppedFolderGoesQuietAtOnce()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);

    QVERIFY(QDir().mkpath(inA(QStringLiteral("x"))));
    QVERIFY(QDir().mkpath(inA(QStringLiteral("y"))));
    m_watcher->watch(inA(first));
    // Not read yet when the list changes.
    QVERIFY(writeFile(inA(QStringLiteral("x/.env"))));
    m_watcher->watch(inA(second));
    expectSignals(0);
    if (QTest::currentTestFailed()) {
        return;
    }

    // The last entry is either `y`, which exists and is left as it is, or `x/missing`, which is
    // created here. Creation and write happen before the event loop runs, so both rows expect one
    // signal.
    const QString kept = inA(second.constLast());
    QVERIFY(QDir().mkpath(kept));
    QVERIFY(writeFile(kept + QStringLiteral("/.env")));
    expectSignals(1);
}

void InotifyFileWatcherTest::droppedFolderStaysQuietWhenCreated_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("existsAtFirst");

    QTest::addRow("missing at start") << "proj" << false;
    QTest::addRow("removed") << "proj" << true;
    QTest::addRow("parent missing at start") << "parent/proj" << false;
}

// A folder that is absent is followed through an existing one above it. Once it is dropped from
// the list, that following has to end too, so creating it later and writing a relevant file into
// it must leave the count unchanged.
void InotifyFileWatcherTest::droppedFolderStaysQuietWhenCreated()
{
    QFETCH(QString, folder);
    QFETCH(bool, existsAtFirst);

    const QString path = inA(folder);
    if (existsAtFirst) {
        QVERIFY(QDir().mkpath(path));
    }
    m_watcher->watch({path, m_b->path()});
    // The removal happens while the folder is still listed, so it counts as one change and stays
    // in each total that follows.
    const int removals = existsAtFirst ? 1 : 0;
    if (existsAtFirst) {
        QVERIFY(QDir(path).removeRecursively());
    }
    expectSignals(removals);
    if (QTest::currentTestFailed()) {
        return;
    }

    m_watcher->watch({m_b->path()});
    QVERIFY(QDir().mkpath(path));
    expectSignals(removals);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(writeFile(path + QStringLiteral("/.env")));
    expectSignals(removals);
    if (QTest::currentTestFailed()) {
        return;
    }

    // The folder still listed gives its signal, so the silence before was not that of a watcher
    // that had stopped.
    QVERIFY(writeFile(inB(QStringLiteral(".env"))));
    expectSignals(removals + 1);
}

// Starts the tests with a QCoreApplication, which supplies the event loop the signals depend on
// without needing a display.
QTEST_GUILESS_MAIN(InotifyFileWatcherTest)
#include "tst_filewatcher.moc"
