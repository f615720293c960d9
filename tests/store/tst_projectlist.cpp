// The project record, its stored form, the fallback order of the stored list, and the facts
// derived from profile names.
#include "ProductionProfile.h"
#include "ProfileTint.h"
#include "ProjectList.h"
#include "RegularFile.h"
#include "TestFiles.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Follows a project list from stored bytes to Project records and back, then checks what profile
// names alone decide. Reading cases put raw bytes in place with store() or hand them to
// ProjectList::decode(), and compare the projects, the damage report and the protection; writing
// cases go through saveProjects() or ProjectList::encode() and inspect the JSON. Cases that use
// files share one config directory, which init() empties before each row. Tint, production and
// ranking tests need no files. The metatype declarations let Project and ProfileTint be table
// columns.
Q_DECLARE_METATYPE(Project)
Q_DECLARE_METATYPE(ProfileTint)

namespace {

// Folder names below the config directory, in the order in which they are read. Saving writes to
// the first one only.
const QString ownId = u"com.quorvel.app"_s;
const QString olderId = u"dev.merrowby.Quorvel"_s;
const QString oldestId = u"dev.merrowby.Kembrix"_s;

// Every entry made here has the same id. The name goes in unescaped, and extraMembers is pasted
// before the closing brace, so it has to begin with a comma.
QByteArray projectJson(const QString& name, const QString& extraMembers = {})
{
    return (uR"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":")"_s + name +
            uR"(","path":"/w/)"_s + name + uR"(","profiles":["default","staging"])"_s +
            extraMembers + u'}')
        .toUtf8();
}

std::optional<QStringList> stringsOf(const QJsonValue& value)
{
    if (!value.isArray()) {
        return std::nullopt;
    }
    QStringList result;
    for (const QJsonValue& element : value.toArray()) {
        // An element that is not a string becomes an empty one, so a wrong type shows up as a
        // wrong name in the comparison.
        result.append(element.toString());
    }
    return result;
}

// What the naming rule protects by itself, leaving out any choice of the user.
QSet<QString> byRuleOf(const QStringList& profiles)
{
    QSet<QString> result;
    for (const QString& profile : profiles) {
        if (Project::isProtectedByName(profile)) {
            result.insert(profile);
        }
    }
    return result;
}

// An entry with its own id (n from 0 to 15) and a path of its name.
QByteArray entry(int n, const QByteArray& name, const QByteArray& extraMembers = {})
{
    // With n = 12 the id ends in 950c and the path is /w/p12; a second hex digit would make the
    // last group too long for a UUID. The name is pasted as raw JSON text, so callers can pass
    // escapes or broken bytes.
    return R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950)" + QByteArray::number(n, 16) +
           R"(","name":")" + name + R"(","path":"/w/p)" + QByteArray::number(n) +
           R"(","profiles":["default"])" + extraMembers + '}';
}

Project sampleProject()
{
    Project project;
    project.id = QUuid::fromString(u"7d444840-9dc0-11d1-b245-5ffdce74fad2"_s);
    project.name = u"api"_s;
    project.path = u"/Users/dev/code/api"_s;
    // Of these three the rule protects only "production". Tests that turn protection on or off
    // count on that, and on no profile being active.
    project.profiles = {u"default"_s, u"staging"_s, u"production"_s};
    return project;
}

QStringList names(const QList<Project>& projects)
{
    QStringList names;
    for (const Project& project : projects) {
        names.append(project.name);
    }
    return names;
}

} // namespace

class ProjectListTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_config;

    // Writes the bytes as they are, without going through ProjectList, so that damaged lists can
    // be set up too.
    void store(const QString& identifier, const QByteArray& data)
    {
        QDir().mkpath(m_config.path() + u'/' + identifier);
        QFile file(m_config.path() + u'/' + identifier + u"/projects.json"_s);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the files of the one before.
    void init()
    {
        QDir(m_config.path()).removeRecursively();
        QDir().mkpath(m_config.path());
    }

    void fallbackOrder_data()
    {
        QTest::addColumn<QByteArray>("own");
        QTest::addColumn<QByteArray>("older");
        QTest::addColumn<QByteArray>("oldest");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::addColumn<bool>("ownDamaged");
        // A null array, which isNull() in fallbackOrder() tells from an empty one; for such a
        // column no folder is made either.
        const QByteArray none; // no file at all
        const QByteArray a = '[' + projectJson(u"a"_s) + ']';
        const QByteArray b = '[' + projectJson(u"b"_s) + ']';
        const QByteArray c = '[' + projectJson(u"c"_s) + ']';
        QTest::addRow("nothing stored") << none << none << none << QStringList{} << false;
        QTest::addRow("own wins") << a << b << c << QStringList{u"a"_s} << false;
        // An empty array is a readable list of no projects. Falling back here would bring back
        // projects that the user had removed.
        QTest::addRow("own empty array wins")
            << QByteArray("[]") << b << c << QStringList{} << false;
        QTest::addRow("older when own missing") << none << b << c << QStringList{u"b"_s} << false;
        QTest::addRow("oldest last") << none << none << c << QStringList{u"c"_s} << false;
        // The entry lacks "profiles". With no readable entry left, the older list is used, and the
        // damage is still reported.
        QTest::addRow("own unreadable element")
            << QByteArray(
                   R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"x","path":"/x"}])")
            << b << c << QStringList{u"b"_s} << true;
        QTest::addRow("own a string, not an array")
            << QByteArray(R"("projects")") << b << c << QStringList{u"b"_s} << true;
        QTest::addRow("own not JSON")
            << QByteArray("\xff\xfe garbage") << none << c << QStringList{u"c"_s} << true;
        QTest::addRow("own cut before its first entry ended")
            << QByteArray("[{\"id\":\"0F8F") << b << c << QStringList{u"b"_s} << true;
        // One readable entry is enough to stay with the own list, because the older one could be
        // out of date.
        QTest::addRow("own partly readable wins") << '[' + entry(1, "a") + R"(,{"name":"broken"}])"
                                                  << b << c << QStringList{u"a"_s} << true;
        QTest::addRow("all unreadable")
            << QByteArray("{}") << QByteArray("[1]") << QByteArray("null") << QStringList{} << true;
    }

    void fallbackOrder()
    {
        QFETCH(QByteArray, own);
        QFETCH(QByteArray, older);
        QFETCH(QByteArray, oldest);
        QFETCH(QStringList, expectedNames);
        QFETCH(bool, ownDamaged);
        if (!own.isNull()) {
            store(ownId, own);
        }
        if (!older.isNull()) {
            store(olderId, older);
        }
        if (!oldest.isNull()) {
            store(oldestId, oldest);
        }

        const XdgPreferenceStore preferences(m_config.path());
        // The store is constant here: loading needs no write access to the preferences.
        const PersistedProjects persisted = loadPersistedProjects(preferences);
        QCOMPARE(names(persisted.projects), expectedNames);
        // Only the own value is ever rewritten, so only its damage is told.
        QCOMPARE(persisted.damage.has_value(), ownDamaged);
    }

    // Each entry is read on its own: what can be read is used, what cannot is counted.
    void damagedList_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::addColumn<bool>("readWhole");
        // True only when no array begins at all. A list that starts as an array and breaks off
        // later is damaged but not wholly unreadable.
        QTest::addColumn<bool>("whollyUnreadable");
        QTest::addColumn<int>("skipped");
        const QByteArray a = entry(1, "a"), b = entry(2, "b"), c = entry(3, "c");
        const QStringList ab{u"a"_s, u"b"_s}, ac{u"a"_s, u"c"_s};
        QTest::addRow("whole, with blanks") << " [ " + a + " ,\n\t" + b + " ]\n"
                                            << ab << true << false << 0;
        QTest::addRow("empty array") << QByteArray(" [ ] ") << QStringList{} << true << false << 0;
        // The id is well formed; the entry fails because members such as "profiles" are missing.
        // The entry after it is still read.
        QTest::addRow("one bad entry of three")
            << '[' + a + R"(,{"id":"0F8FAD5B-D9CB-469F-A165-709999999999","name":"x"},)" + c + ']'
            << ac << false << false << 1;
        // The number, the string, the null and the inner array make four skipped elements. The
        // entry inside the inner array is not dug out.
        QTest::addRow("elements that are not entries")
            << '[' + a + R"(,42,"text",null,[)" + b + "]," + c + ']' << ac << false << false << 4;
        // Half an entry counts as skipped, since something that had begun was lost.
        QTest::addRow("cut inside the third entry")
            << '[' + a + ',' + b + ',' + c.left(c.size() / 2) << ab << false << false << 1;
        // The text ends in a single backslash, inside both a string and an escape, so a scan for
        // the end of the entry must stop at the end of the data.
        QTest::addRow("cut inside a string of the third entry")
            << '[' + a + ',' + b +
                   ",{\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950C\",\"name\":\"c\\"
            << ab << false << false << 1;
        // No third entry had begun, so nothing counts as skipped, yet the missing end still marks
        // the list as damaged.
        QTest::addRow("cut after a comma") << '[' + a + ',' + b + ',' << ab << false << false << 0;
        QTest::addRow("cut before the closing bracket")
            << '[' + a + ',' + b << ab << false << false << 0;
        // The array had begun, which makes this damaged but not wholly unreadable, even though it
        // yields no project.
        QTest::addRow("nothing after the bracket")
            << QByteArray("[") << QStringList{} << false << false << 0;
        QTest::addRow("brackets, commas, quotes and escapes inside strings")
            << '[' + entry(1, "q\\\"],[{\\\\") + ',' + b + ']'
            << QStringList{u"q\"],[{\\"_s, u"b"_s} << true << false << 0;
        // JSON does not allow this, so the list is not whole, but there is no element between the
        // commas to count.
        QTest::addRow("two commas meet") << '[' + a + ",," + b + ']' << ab << false << false << 0;
        QTest::addRow("text after the array")
            << '[' + a + ',' + b + "] trailing" << ab << false << false << 0;
        // Broken bytes cost only the entry they stand in. Decoding the file as one JSON document
        // would lose all three.
        QTest::addRow("not UTF-8 inside one entry")
            << '[' + a + ',' + entry(4, "\xff\xfe") + ',' + b + ']' << ab << false << false << 1;
        // A bracket further on does not count: the array has to be the first thing after any
        // blanks.
        QTest::addRow("garbage") << QByteArray("\x01\xff garbage [") << QStringList{} << false
                                 << true << 0;
        QTest::addRow("an object holding the array")
            << R"({"projects":[)" + a + "]}" << QStringList{} << false << true << 0;
        // A file of no bytes is damage, whereas a missing file is not, as "nothing stored" in
        // fallbackOrder_data() shows.
        QTest::addRow("empty file") << QByteArray("") << QStringList{} << false << true << 0;
    }

    void damagedList()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, expectedNames);
        QFETCH(bool, readWhole);
        QFETCH(bool, whollyUnreadable);
        QFETCH(int, skipped);
        store(ownId, stored);

        const XdgPreferenceStore preferences(m_config.path());
        const PersistedProjects persisted = loadPersistedProjects(preferences);
        QCOMPARE(names(persisted.projects), expectedNames);
        QCOMPARE(persisted.damage.has_value(), !readWhole);
        if (persisted.damage) {
            QCOMPARE(persisted.damage->isWhollyUnreadable, whollyUnreadable);
            QCOMPARE(persisted.damage->skippedEntries, skipped);
            QVERIFY(persisted.damage->keptCopy.isEmpty()); // reading never writes
        }
        // Lists hidden files too, so a copy or a temporary file left behind by reading would be
        // noticed.
        QCOMPARE(QDir(m_config.path() + u'/' + ownId).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"projects.json"_s});
    }

    // Members that a newer version or a hand edit added go back into their entry, nested
    // values whole; a known member is never taken from them.
    void unknownMembersSurviveARewrite()
    {
        const QByteArray extras =
            R"("colour":"red","pinned":true,"order":3,"note":null,)"
            R"("meta":{"tags":["x","y"],"nested":{"deep":[1.5,{"k":null}],"s":"caf\u00e9"}})";
        // "active" is a known member, so its null must not be carried along with the unknown ones.
        store(ownId,
              '[' + entry(1, "a", ',' + extras + R"(,"active":null)") + ',' + entry(2, "b") + ']');
        XdgPreferenceStore preferences(m_config.path());
        PersistedProjects persisted = loadPersistedProjects(preferences);
        QVERIFY(!persisted.damage);
        QCOMPARE(persisted.projects.size(), 2);

        Project renamed = persisted.projects.takeFirst();
        renamed.name = u"renamed"_s;
        renamed.chooseProtection(u"default"_s, true);
        const Project added = sampleProject();
        // The order has changed, one project is new and one has another name. The extras can reach
        // the right entry only by its id, not by position or name.
        saveProjects(preferences, {added, persisted.projects.first(), renamed},
                     persisted.unknownMembers);

        const QJsonArray written =
            QJsonDocument::fromJson(readFile(m_config.path() + u'/' + ownId + u"/projects.json"_s))
                .array();
        QCOMPARE(written.size(), 3);
        const QJsonObject expectedExtras = QJsonDocument::fromJson('{' + extras + '}').object();
        const QJsonObject rewritten = written.at(2).toObject();
        for (auto it = expectedExtras.begin(); it != expectedExtras.end(); ++it) {
            QCOMPARE(rewritten.value(it.key()), it.value());
        }
        QCOMPARE(rewritten.value(u"name").toString(), u"renamed"_s);
        QCOMPARE(rewritten.value(u"protected"), QJsonValue(QJsonArray{u"default"_s}));
        QVERIFY(!rewritten.contains(u"active"));
        // The five others are id, name, path, profiles and protected.
        QCOMPARE(rewritten.size(), expectedExtras.size() + 5);
        // The others get none of them.
        QCOMPARE(written.at(0).toObject().size(), 4);
        QCOMPARE(written.at(1).toObject().size(), 4);
    }

    // The copy of a damaged list, kept before anything replaces it.
    void keptCopy()
    {
        XdgPreferenceStore preferences(m_config.path());
        QCOMPARE(ProjectList::keepUnreadableCopy(preferences), std::nullopt); // nothing stored

        const QString folder = m_config.path() + u'/' + ownId;
        // One whole entry and the start of a second: part of the list can still be read, and a
        // copy is kept all the same.
        const QByteArray cut = '[' + entry(1, "a") + ",{\"id\":\"0F";
        store(ownId, cut);
        const std::optional<QString> first = ProjectList::keepUnreadableCopy(preferences);
        QVERIFY(first);
        QCOMPARE(QFileInfo(*first).path(), folder);
        QVERIFY2(QFileInfo(*first).fileName().startsWith(u"projects.json.unreadable-20"),
                 qPrintable(*first));
        QCOMPARE(readFile(*first), cut);
        // In Qt's permission flags 0x0077 covers group and others, so the result must be empty:
        // the copy is for the owner alone.
        QCOMPARE(QFileInfo(*first).permissions() & 0x0077, QFileDevice::Permissions{});
        QCOMPARE(readFile(folder + u"/projects.json"_s), cut); // the original stays in place

        // Still damaged at the next start: the copy there is answered, no second one made.
        QCOMPARE(ProjectList::keepUnreadableCopy(preferences), first);

        // Damaged otherwise, within the same second or not: a copy of its own.
        store(ownId, "garbage");
        const std::optional<QString> second = ProjectList::keepUnreadableCopy(preferences);
        QVERIFY(second);
        QVERIFY(*second != *first);
        QCOMPARE(readFile(*first), cut);
        QCOMPARE(readFile(*second), QByteArray("garbage"));
        // The damaged list itself and its two copies.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    // Whatever stands in place of the own list file, reading returns at once and goes on with
    // the older identifier.
    void ownListFileNotRegular_data()
    {
        QTest::addColumn<QString>("kind");
        // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
        // plain open would hang the start.
        QTest::addRow("named pipe") << u"fifo"_s;
        // This link leads to endless data, which a reader waiting for the end of the file would
        // never finish.
        QTest::addRow("link to /dev/zero") << u"zero"_s;
        QTest::addRow("directory") << u"directory"_s;
        QTest::addRow("larger than any list") << u"huge"_s;
    }

    void ownListFileNotRegular()
    {
        QFETCH(QString, kind);
        // The list to fall back on holds "b", and the oversized own list holds "a", so the name
        // loaded tells which of them was used.
        store(olderId, '[' + projectJson(u"b"_s) + ']');
        const QString folder = m_config.path() + u'/' + ownId;
        QVERIFY(QDir().mkpath(folder));
        // The system calls below take bytes, so the path is converted with the file name encoding.
        const QByteArray file = QFile::encodeName(folder + u"/projects.json"_s);
        if (kind == u"fifo"_s) {
            QCOMPARE(::mkfifo(file.constData(), 0600), 0);
        } else if (kind == u"zero"_s) {
            QCOMPARE(::symlink("/dev/zero", file.constData()), 0);
        } else if (kind == u"directory"_s) {
            QVERIFY(QDir().mkpath(QFile::decodeName(file)));
        } else {
            // A valid list padded with blanks beyond the size limit: refused, not parsed.
            QByteArray padded = '[' + projectJson(u"a"_s) + ']';
            // The padding alone is as long as the limit, so the list in front of it takes the file
            // past it. Blanks are valid JSON, which leaves the size as the only reason to refuse.
            padded.append(RegularFile::sizeLimit, ' ');
            store(ownId, padded);
        }

        const XdgPreferenceStore preferences(m_config.path());
        const PersistedProjects persisted = loadPersistedProjects(preferences);
        QCOMPARE(persisted.projects.size(), 1);
        QCOMPARE(persisted.projects.first().name, u"b"_s);
    }

    void decodeMembers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        // An invalid QVariant tells a missing value from an empty string, which a QString column
        // could not do.
        QTest::addColumn<QVariant>("active");         // QString, or invalid for none
        QTest::addColumn<QVariant>("protectedNames"); // QStringList; invalid for none protected
        const QVariant none;
        QTest::addRow("minimal") << projectJson(u"p"_s) << true << none << none;
        // For the optional members null means the same as leaving them out.
        QTest::addRow("active null")
            << projectJson(u"p"_s, uR"(,"active":null)"_s) << true << none << none;
        QTest::addRow("active set") << projectJson(u"p"_s, uR"(,"active":"staging")"_s) << true
                                    << QVariant(u"staging"_s) << none;
        QTest::addRow("protected null")
            << projectJson(u"p"_s, uR"(,"protected":null)"_s) << true << none << none;
        QTest::addRow("protected empty")
            << projectJson(u"p"_s, uR"(,"protected":[])"_s) << true << none << none;
        QTest::addRow("protected lists a name")
            << projectJson(u"p"_s, uR"(,"protected":["staging"])"_s) << true << none
            << QVariant(QStringList{u"staging"_s});
        QTest::addRow("unprotected null")
            << projectJson(u"p"_s, uR"(,"unprotected":null)"_s) << true << none << none;
        // A member of the wrong type makes the whole entry unreadable, instead of passing as no
        // choice and changing what is protected.
        QTest::addRow("unprotected wrong type")
            << projectJson(u"p"_s, uR"(,"unprotected":"production")"_s) << false << none << none;
        QTest::addRow("unprotected element wrong type")
            << projectJson(u"p"_s, uR"(,"unprotected":[true])"_s) << false << none << none;
        QTest::addRow("unknown member ignored")
            << projectJson(u"p"_s, uR"(,"colour":"red","extra":{"a":1})"_s) << true << none << none;
        // Either case is read, although encode() writes upper case.
        QTest::addRow("lower-case id")
            << QByteArray(
                   R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"p","path":"/p","profiles":[]})")
            << true << none << none;
        QTest::addRow("active wrong type")
            << projectJson(u"p"_s, uR"(,"active":3)"_s) << false << none << none;
        QTest::addRow("protected element wrong type")
            << projectJson(u"p"_s, uR"(,"protected":["a",1])"_s) << false << none << none;
        QTest::addRow("profiles not strings")
            << QByteArray(
                   R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"p","path":"/p","profiles":[1]})")
            << false << none << none;
        QTest::addRow("id not a UUID")
            << QByteArray(R"({"id":"not-a-uuid","name":"p","path":"/p","profiles":[]})") << false
            << none << none;
        // QUuid::fromString() would accept the braces, so refusing them takes a check of the text
        // itself.
        QTest::addRow("id in braces")
            << QByteArray(
                   R"({"id":"{0F8FAD5B-D9CB-469F-A165-70867728950E}","name":"p","path":"/p","profiles":[]})")
            << false << none << none;
        QTest::addRow("path empty")
            << QByteArray(
                   R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"p","path":"","profiles":[]})")
            << false << none << none;
        // Only absolute paths are accepted; a relative one would mean another folder for each
        // working directory.
        QTest::addRow("path dot")
            << QByteArray(
                   R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"p","path":".","profiles":[]})")
            << false << none << none;
        QTest::addRow("path relative")
            << QByteArray(
                   R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"p","path":"code/p","profiles":[]})")
            << false << none << none;
        QTest::addRow("name missing")
            << QByteArray(
                   R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","path":"/p","profiles":[]})")
            << false << none << none;
    }

    void decodeMembers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(QVariant, active);
        QFETCH(QVariant, protectedNames);
        // decode() takes a list, so the single entry is wrapped in brackets. No file is involved.
        const PersistedProjects persisted = ProjectList::decode('[' + json + ']');
        QCOMPARE(persisted.damage.has_value(), !readable);
        if (!readable) {
            QVERIFY(persisted.projects.isEmpty());
            // An entry that cannot be read is counted once, however many of its members are wrong.
            QCOMPARE(persisted.damage->skippedEntries, 1);
            return;
        }
        QCOMPARE(persisted.projects.size(), 1);
        const Project& project = persisted.projects.first();
        QCOMPARE(project.id, QUuid::fromString(u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s));
        QCOMPARE(project.active.has_value(), active.isValid());
        if (active.isValid()) {
            QCOMPARE(*project.active, active.toString());
        }
        // An invalid QVariant gives an empty list. The rule protects neither "default" nor
        // "staging", so the effective set is just what the entry lists.
        const QStringList names = protectedNames.toStringList();
        QCOMPARE(project.effectiveProtected(), QSet<QString>(names.begin(), names.end()));
    }

    void roundTrip_data()
    {
        QTest::addColumn<Project>("project");
        Project plain = sampleProject();
        QTest::addRow("no active, no protected") << plain;
        // The later projects are built from earlier ones, so this "staging" also stays active in
        // the row for protection turned on.
        Project active = plain;
        active.active = u"staging"_s;
        QTest::addRow("active") << active;
        Project turnedOn = active;
        turnedOn.chooseProtection(u"staging"_s, true);
        turnedOn.chooseProtection(u"default"_s, true);
        QTest::addRow("protection turned on") << turnedOn;
        Project turnedOff = plain;
        turnedOff.chooseProtection(u"production"_s, false);
        QTest::addRow("protection turned off") << turnedOff;
        Project both = turnedOff;
        both.chooseProtection(u"staging"_s, true);
        QTest::addRow("turned on and off") << both;
        // Neither name is among the profiles. Both choices must still survive saving, or they
        // would be lost for a profile that comes back.
        Project gone = plain;
        gone.chooseProtection(u"prod-old"_s, false);
        gone.chooseProtection(u"old"_s, true);
        QTest::addRow("choices for names no longer listed") << gone;
        Project unicode = plain;
        unicode.name = u"caf\u00e9 \U0001F600"_s;
        // The quotation marks in the path have to be escaped on writing and restored on reading.
        unicode.path = u"/w/caf\u00e9 \"quoted\""_s;
        unicode.profiles = {};
        QTest::addRow("unicode, no profiles") << unicode;
    }

    void roundTrip()
    {
        QFETCH(Project, project);
        XdgPreferenceStore preferences(m_config.path());
        // Both records have the same id, as each row starts from sampleProject(). Loading must
        // keep both and their order, without merging them.
        saveProjects(preferences, {project, sampleProject()});
        const QList<Project> loaded = loadPersistedProjects(preferences).projects;
        QCOMPARE(loaded.size(), 2);
        QVERIFY(loaded.first() == project);
        // Records that compare equal must also have equal hashes, or lookups in a QHash or QSet
        // would miss them.
        QCOMPARE(qHash(loaded.first()), qHash(project));
    }

    void storedForm()
    {
        Project project = sampleProject();
        project.active = u"staging"_s;
        const QByteArray data = ProjectList::encode({project});
        QVERIFY(!data.contains('\n'));
        // No value in this project holds a blank, so one in the data could only come from indented
        // or spaced output.
        QVERIFY(!data.contains(' '));
        const QJsonObject object = QJsonDocument::fromJson(data).array().first().toObject();
        // QJsonObject returns its keys sorted. Neither protection member is written, since the
        // user chose nothing for this project.
        QCOMPARE(object.keys(),
                 (QStringList{u"active"_s, u"id"_s, u"name"_s, u"path"_s, u"profiles"_s}));
        QCOMPARE(object.value(u"id").toString(), u"7D444840-9DC0-11D1-B245-5FFDCE74FAD2"_s);
    }

    // What a list says about protection, whichever version wrote it. Older versions wrote the
    // whole protected set, also where the user chose nothing (a rename wrote it): a name it
    // lists stays protected, and a name with "prod" is protected unless the list says the
    // user turned it off.
    void protectionFromStoredForm_data()
    {
        QTest::addColumn<QString>("members");
        QTest::addColumn<QStringList>("expected");
        // The names the rule protects among the four profiles that every row shares.
        const QStringList byRule{u"production"_s, u"prod-eu"_s};
        QTest::addRow("no member: the rule") << QString() << byRule;
        QTest::addRow("older empty list: the rule still protects")
            << uR"(,"protected":[])"_s << byRule;
        // An older list could not know of "prod-eu". Taking it as the whole set would leave that
        // profile unprotected.
        QTest::addRow("older list from a rename: a later prod name is protected")
            << uR"(,"protected":["production"])"_s << byRule;
        QTest::addRow("older list naming another: it and the rule")
            << uR"(,"protected":["staging","production"])"_s << byRule + QStringList{u"staging"_s};
        // Only an entry in "unprotected" switches the rule off for a name; being absent from
        // "protected" does not.
        QTest::addRow("turned off") << uR"(,"protected":["prod-eu"],"unprotected":["production"])"_s
                                    << QStringList{u"prod-eu"_s};
        // When the two members contradict each other, the protected side wins.
        QTest::addRow("listed both ways: protected")
            << uR"(,"protected":["production"],"unprotected":["production"])"_s << byRule;
        QTest::addRow("turned off where the rule does not protect: nothing to turn off")
            << uR"(,"protected":["staging"],"unprotected":["staging"])"_s
            << byRule + QStringList{u"staging"_s};
    }

    void protectionFromStoredForm()
    {
        QFETCH(QString, members);
        QFETCH(QStringList, expected);
        const QByteArray json =
            (uR"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"p","path":"/w/p",)"_s
             uR"("profiles":["default","staging","production","prod-eu"])"_s +
             members + u"}]"_s)
                .toUtf8();
        const PersistedProjects read = ProjectList::decode(json);
        QVERIFY(!read.damage);
        const Project project = read.projects.first();
        const QSet<QString> protectedNames(expected.begin(), expected.end());
        QCOMPARE(project.effectiveProtected(), protectedNames);

        // Written back, a reader of this version finds the same, and an older reader, which
        // takes "protected" as the whole set, protects the same names.
        const QByteArray written = ProjectList::encode({project});
        // Decoding what was just written must give an equal record, so a rewrite adds no choices
        // and drops none.
        const Project again = ProjectList::decode(written).projects.first();
        QCOMPARE(again, project);
        const QJsonObject object = QJsonDocument::fromJson(written).array().first().toObject();
        if (object.contains(u"protected")) {
            // The written member holds the whole effective set, names protected by the rule
            // included. With "staging" turned on, it lists "staging", "production" and "prod-eu".
            const QStringList listed = *stringsOf(object.value(u"protected"));
            QCOMPARE(QSet<QString>(listed.begin(), listed.end()), protectedNames);
        } else {
            // Without the member an older reader applies the rule alone, so leaving it out is
            // right only if the effective set equals the rule's.
            QCOMPARE(protectedNames, QSet<QString>(byRuleOf(project.profiles)));
        }
    }

    // A choice made here, and a profile made later by this version or by an older one.
    void writtenChoicesKeepTheRule()
    {
        Project project = sampleProject();
        project.chooseProtection(u"production"_s, false);
        project.chooseProtection(u"staging"_s, true);
        const QJsonObject object =
            QJsonDocument::fromJson(ProjectList::encode({project})).array().first().toObject();
        // "production" is missing here because it was turned off, so this is again the complete
        // set that an older reader should protect.
        QCOMPARE(object.value(u"protected"), QJsonValue(QJsonArray{u"staging"_s}));
        QCOMPARE(object.value(u"unprotected"), QJsonValue(QJsonArray{u"production"_s}));

        Project read = ProjectList::decode(ProjectList::encode({project})).projects.first();
        // Added after the choices were written, so "protected" does not name it; the rule has to
        // cover it even though the list has a "protected" member.
        read.profiles.append(u"prod-eu"_s);
        QVERIFY(read.isProtected(u"prod-eu"_s));
        QVERIFY(read.isProtected(u"staging"_s));
        QVERIFY(!read.isProtected(u"production"_s));
        QVERIFY(!read.isProtected(u"default"_s));
    }

    // A rename keeps a profile's protection as it was; a name the user chose nothing for
    // follows the rule under its new name.
    void renameKeepsProtection_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("turnOff");
        QTest::addColumn<bool>("expected");
        // The rule does not cover "live", so the rename has to record a choice to keep the
        // protection.
        QTest::addRow("protected by the rule, to a plain name")
            << u"production"_s << u"live"_s << false << true;
        QTest::addRow("turned on, to a plain name") << u"staging"_s << u"qa"_s << false << true;
        // No choice was made for "default", so there is nothing to carry over and the new name
        // falls under the rule.
        QTest::addRow("unprotected, to a prod name")
            << u"default"_s << u"prod-eu"_s << false << true;
        QTest::addRow("unprotected, to a plain name")
            << u"default"_s << u"base"_s << false << false;
        // The rule would protect "prod-old", so the user's decision to turn protection off has to
        // move along with the name.
        QTest::addRow("turned off, to another prod name")
            << u"production"_s << u"prod-old"_s << true << false;
    }

    void renameKeepsProtection()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, turnOff);
        QFETCH(bool, expected);
        Project project = sampleProject();
        // Done for each row, though only the one that renames "staging" depends on it.
        project.chooseProtection(u"staging"_s, true);
        if (turnOff) {
            project.chooseProtection(from, false);
        }
        // Moves only the choices and leaves the list of profiles alone, which is why the next line
        // can still find the old name and replace it.
        project.renameProtection(from, to);
        project.profiles.replace(project.profiles.indexOf(from), to);
        QCOMPARE(project.isProtected(to), expected);
        QVERIFY(!project.protectedProfiles.contains(from));
        QVERIFY(!project.unprotectedProfiles.contains(from));
        // A profile of the old name made later starts from the rule.
        project.profiles.append(from);
        QCOMPARE(project.isProtected(from), Project::isProtectedByName(from));
    }

    void savedFileIsPrivateAndOnlyUnderOwnIdentifier()
    {
        XdgPreferenceStore preferences(m_config.path());
        saveProjects(preferences, {sampleProject()});
        const QFileInfo file(m_config.path() + u"/com.quorvel.app/projects.json"_s);
        QVERIFY(file.exists());
        QCOMPARE(file.permissions() & 0x0077, QFileDevice::Permissions{});
        // The folder is closed to group and others as well as the file.
        QCOMPARE(QFileInfo(file.path()).permissions() & 0x0077, QFileDevice::Permissions{});
        QVERIFY(!QFileInfo::exists(m_config.path() + u'/' + olderId));
        // Hidden files are included, so a temporary file left over from saving would fail this.
        QCOMPARE(QDir(file.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"projects.json"_s});
    }

    void equality()
    {
        const Project base = sampleProject();
        Project other = base;
        QVERIFY(base == other);
        other.profiles = {u"staging"_s, u"default"_s, u"production"_s};
        QVERIFY(!(base == other)); // order of profiles counts
        other = base;
        // The optional now holds an empty string, which is different from holding nothing.
        other.active = QString();
        QVERIFY(!(base == other)); // an empty name is not none
        other = base;
        other.chooseProtection(u"staging"_s, true);
        QVERIFY(!(base == other)); // a choice counts
        other = base;
        other.chooseProtection(u"production"_s, false);
        QVERIFY(!(base == other));
        other = base;
        other.chooseProtection(u"production"_s, true);
        QVERIFY(base == other); // the rule protects it anyway: no choice made
        other.chooseProtection(u"staging"_s, true);
        other.chooseProtection(u"staging"_s, false);
        QVERIFY(base == other); // turned on and off again: as the rule has it
    }

    void effectiveProtected_data()
    {
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<QStringList>("turnedOn");
        QTest::addColumn<QStringList>("turnedOff");
        QTest::addColumn<QStringList>("expected");
        // Mixed on purpose: "prod" counts in any case and anywhere in a name, while "prd" lacks
        // the word.
        const QStringList names{u"default"_s, u"Production"_s, u"preprod"_s, u"staging"_s,
                                u"nonprod"_s, u"prd"_s,        u"PROD-EU"_s};
        const QStringList byRule{u"Production"_s, u"preprod"_s, u"nonprod"_s, u"PROD-EU"_s};
        QTest::addRow("default rule") << names << QStringList{} << QStringList{} << byRule;
        // A choice is made for all seven names, those the rule leaves alone included; turning
        // these off must change nothing.
        QTest::addRow("every name turned off") << names << QStringList{} << names << QStringList{};
        QTest::addRow("one turned on, the rule still holds")
            << names << QStringList{u"staging"_s} << QStringList{}
            << byRule + QStringList{u"staging"_s};
        QTest::addRow("one turned off, the rule holds for the others")
            << names << QStringList{} << QStringList{u"preprod"_s}
            << QStringList{u"Production"_s, u"nonprod"_s, u"PROD-EU"_s};
    }

    void effectiveProtected()
    {
        QFETCH(QStringList, profiles);
        QFETCH(QStringList, turnedOn);
        QFETCH(QStringList, turnedOff);
        QFETCH(QStringList, expected);
        Project project = sampleProject();
        project.profiles = profiles;
        // Turning on comes first and turning off second, so a name given in both columns would end
        // up unprotected.
        for (const QString& profile : turnedOn) {
            project.chooseProtection(profile, true);
        }
        for (const QString& profile : turnedOff) {
            project.chooseProtection(profile, false);
        }
        QCOMPARE(project.effectiveProtected(), QSet<QString>(expected.begin(), expected.end()));
        for (const QString& profile : profiles) {
            // The answer for a single name has to agree with the set, for each profile and not
            // just the protected ones.
            QCOMPARE(project.isProtected(profile), expected.contains(profile));
        }
    }

    void tint_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<ProfileTint>("expected");
        const ProfileTint red{1.00, 0.35, 0.37}, orange{0.96, 0.65, 0.14}, green{0.20, 0.78, 0.48},
            palette0{0.36, 0.89, 1.00}, palette1{0.44, 0.48, 1.00}, palette2{0.71, 0.36, 1.00};
        QTest::addRow("Dev") << u"Dev"_s << green;
        // Words are matched anywhere in the name, so "latest" gets the colour of "test".
        QTest::addRow("latest has test") << u"latest"_s << orange;
        QTest::addRow("staging") << u"staging"_s << orange;
        QTest::addRow("master") << u"master"_s << red;
        // Both "prod" and "qa" have a colour of their own; red is decided first, so the more
        // serious one wins.
        QTest::addRow("prod-qa red first") << u"prod-qa"_s << red;
        QTest::addRow("LIVE upper case") << u"LIVE"_s << red;
        // A name without a known word takes a palette colour that fits the sum of its character
        // codes modulo three: 120 gives 0, 421 and 748 give 1, 122 gives 2. The same name
        // therefore keeps its colour.
        QTest::addRow("x sum 120") << u"x"_s << palette0;
        QTest::addRow("main sum 421") << u"main"_s << palette1;
        QTest::addRow("feature sum 748") << u"feature"_s << palette1;
        QTest::addRow("z sum 122") << u"z"_s << palette2;
    }

    void tint()
    {
        QFETCH(QString, profile);
        QFETCH(ProfileTint, expected);
        QCOMPARE(profileTint(profile), expected);
    }

    // The red of production and the protection given unasked read different words in a name:
    // each row says what the name gets from the tint, the default protection and the ranking.
    void productionNames_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("drawnAsProduction");
        QTest::addColumn<bool>("protectedUnasked");
        QTest::addRow("production") << u"production"_s << true << true;
        QTest::addRow("Prod-EU mixed case") << u"Prod-EU"_s << true << true;
        QTest::addRow("preprod") << u"preprod"_s << true << true;
        QTest::addRow("nonprod") << u"nonprod"_s << true << true;
        QTest::addRow("prod-qa") << u"prod-qa"_s << true << true;
        QTest::addRow("PRODUCTION upper case") << u"PRODUCTION"_s << true << true;
        // Neither red nor protected: abbreviations of the word are not recognised.
        QTest::addRow("prd lacks the word") << u"prd"_s << false << false;
        QTest::addRow("live, red only") << u"live"_s << true << false;
        QTest::addRow("LIVE upper case, red only") << u"LIVE"_s << true << false;
        QTest::addRow("golive, red only") << u"golive"_s << true << false;
        // The match is inside the word, de-live-ry. It brings the red colour but no protection, as
        // only "prod" gives that unasked.
        QTest::addRow("delivery holds live, red only") << u"delivery"_s << true << false;
        QTest::addRow("master, red only") << u"master"_s << true << false;
        QTest::addRow("Master-EU, red only") << u"Master-EU"_s << true << false;
        QTest::addRow("staging") << u"staging"_s << false << false;
        QTest::addRow("main") << u"main"_s << false << false;
        QTest::addRow("empty name") << QString() << false << false;
    }

    void productionNames()
    {
        QFETCH(QString, profile);
        QFETCH(bool, drawnAsProduction);
        QFETCH(bool, protectedUnasked);
        QCOMPARE(isProductionProfileName(profile), drawnAsProduction);
        // Compared in both directions: a production name must have this tint, and any other name
        // must not.
        QCOMPARE(profileTint(profile) == productionTint(), drawnAsProduction);
        // Beside a staging profile, only a production name ranks higher.
        QCOMPARE(mostSevereProfile({u"staging"_s, profile}),
                 std::optional(drawnAsProduction ? profile : u"staging"_s));
        // The free function and both Project methods are asked in turn, so they cannot drift apart
        // unnoticed.
        QCOMPARE(isProtectedByDefaultName(profile), protectedUnasked);
        Project project = sampleProject();
        project.profiles = {u"default"_s, profile};
        QCOMPARE(project.isProtected(profile), protectedUnasked);
        QCOMPARE(Project::isProtectedByName(profile), protectedUnasked);
    }

    void mostSevere_data()
    {
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<QVariant>("expected");
        QTest::addRow("production wins")
            << QStringList{u"default"_s, u"staging"_s, u"production"_s, u"qa"_s}
            << QVariant(u"production"_s);
        // Both names are orange and neither outranks the other, so the order in the list decides.
        QTest::addRow("equal severity, first wins")
            << QStringList{u"qa"_s, u"staging"_s} << QVariant(u"qa"_s);
        // A palette colour ranks above green, so a name without a known word is taken more
        // seriously than "default".
        QTest::addRow("palette beats green")
            << QStringList{u"default"_s, u"main"_s} << QVariant(u"main"_s);
        // With no profiles there is nothing to rank, and the result is nullopt, not an empty name.
        QTest::addRow("empty") << QStringList{} << QVariant();
    }

    void mostSevere()
    {
        QFETCH(QStringList, profiles);
        QFETCH(QVariant, expected);
        const std::optional<QString> result = mostSevereProfile(profiles);
        QCOMPARE(result.has_value(), expected.isValid());
        if (result) {
            QCOMPARE(*result, expected.toString());
        }
    }
};

QTEST_GUILESS_MAIN(ProjectListTest)
#include "tst_projectlist.moc"
