// The record of each project's folder kept beside the project list: its stored form, which is
// trusted whole or not at all, and what becomes of a damaged one.
#include "ProjectFolders.h"
#include "ProjectList.h"
#include "TestFiles.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QUuid firstId = QUuid::fromString(u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s);
const QUuid secondId = QUuid::fromString(u"7D444840-9DC0-11D1-B245-5FFDCE74FAD2"_s);

struct StoredRecord
{
    const char* row;
    QByteArray bytes;
    bool readable;
    int entries;
};

QList<StoredRecord> storedRecords()
{
    const QByteArray api = "\"0F8FAD5B-D9CB-469F-A165-70867728950E\":";
    return {
        {"two folders",
         "{" + api + "\"/w/api\",\"7D444840-9DC0-11D1-B245-5FFDCE74FAD2\":\"/w/web\"}", true, 2},
        {"none", "{}", true, 0},
        {"cut off", "{" + api + "\"/w/api\",\"7D44", false, 0},
        {"not JSON", "\xff\xfe", false, 0},
        {"an array", "[\"/w/api\"]", false, 0},
        {"lower-case id", "{\"0f8fad5b-d9cb-469f-a165-70867728950e\":\"/w/api\"}", false, 0},
        {"id in braces", "{\"{0F8FAD5B-D9CB-469F-A165-70867728950E}\":\"/w/api\"}", false, 0},
        {"relative path", "{" + api + "\"w/api\"}", false, 0},
        {"empty path", "{" + api + "\"\"}", false, 0},
        {"path not a string", "{" + api + "7}", false, 0},
        // One wrong entry makes the rest untrusted as well.
        {"one wrong entry among right ones", "{" + api + "\"/w/api\",\"x\":\"/w/web\"}", false, 0},
    };
}

} // namespace

class ProjectFoldersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("entries");
        for (const StoredRecord& record : storedRecords()) {
            QTest::addRow("%s", record.row) << record.bytes << record.readable << record.entries;
        }
    }

    void decode()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, readable);
        QFETCH(int, entries);
        const std::optional<ProjectFolders::Folders> folders = ProjectFolders::decode(stored);
        QCOMPARE(folders.has_value(), readable);
        if (folders) {
            QCOMPARE(folders->size(), entries);
        }
    }

    void storedFormReadsBack()
    {
        const ProjectFolders::Folders folders{{firstId, u"/w/api"_s},
                                              {secondId, u"/w/caf\u00e9 \"x\""_s}};
        QCOMPARE(ProjectFolders::decode(ProjectFolders::encode(folders)), folders);
    }

    // Every id of the exact path, in the order of their text, and none of a path that only
    // starts the same.
    void idsAt()
    {
        const ProjectFolders::Folders folders{
            {secondId, u"/w/api"_s}, {firstId, u"/w/api"_s}, {QUuid::createUuid(), u"/w/api2"_s}};
        QCOMPARE(ProjectFolders::idsAt(folders, u"/w/api"_s), (QList<QUuid>{firstId, secondId}));
        QCOMPARE(ProjectFolders::idsAt(folders, u"/w"_s), QList<QUuid>());
    }

    // A damaged record is copied aside and answered as none, and the next save replaces it.
    void damagedRecordIsKeptAsideAndReplaced()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        XdgPreferenceStore preferences(config.path());
        const QString folder = config.path() + u"/com.quorvel.app"_s;
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + u"/folders.json"_s, "{\"cut");

        const ProjectFolders::Stored stored = ProjectFolders::load(preferences);
        QVERIFY(stored.folders.isEmpty());
        QVERIFY(stored.replaceable);
        const QStringList copies =
            QDir(folder).entryList({u"folders.json.unreadable-*"_s}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(readFile(folder + u'/' + copies.first()), QByteArray("{\"cut"));

        QVERIFY(ProjectFolders::save(preferences, {{firstId, u"/w/api"_s}}));
        QCOMPARE(ProjectFolders::load(preferences).folders,
                 (ProjectFolders::Folders{{firstId, u"/w/api"_s}}));
        // Loaded again while still damaged, it leaves no second copy of the same bytes.
        writeFile(folder + u"/folders.json"_s, "{\"cut");
        QVERIFY(ProjectFolders::load(preferences).replaceable);
        QCOMPARE(QDir(folder).entryList({u"folders.json.unreadable-*"_s}, QDir::Files), copies);
    }
};

QTEST_GUILESS_MAIN(ProjectFoldersTest)
#include "tst_projectfolders.moc"
