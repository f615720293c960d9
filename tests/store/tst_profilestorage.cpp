// Profile texts in the real Secret Service of a private session: byte-exact storage, the
// legacy move, deletion under both services, and items made by secret-tool.
#include "LibsecretSecretStore.h"
#include "ProfileStorage.h"
#include "Project.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace ProfileStorage;

namespace {

// Stores, reads, moves and deletes profile texts through the ProfileStorage functions and checks
// the outcome in a running Secret Service. Items go in or are looked at either through
// LibsecretSecretStore or through the secret-tool process, so the two clients check each other.
// Nothing is cleaned up between tests: each takes a project with a new random id, and since
// account names begin with that id, leftovers of one test are not met by the next. initTestCase()
// asks for a private keyring before the first item is written.
const QString currentService = QString::fromUtf16(profileService);
const QString legacyService = QString::fromUtf16(legacyProfileService);

// Only the id differs from one call to the next. Tests also read profile names that are not in
// this list, such as "old", and storage answers for them too.
Project freshProject()
{
    Project project;
    project.id = QUuid::createUuid();
    project.name = u"api"_s;
    project.path = u"/w/api"_s;
    project.profiles = {u"default"_s, u"staging"_s};
    return project;
}

// secret-tool stands in for items that other programs (or an earlier version) stored.
bool secretToolStore(const QString& service, const QString& account, const QByteArray& data)
{
    QProcess process;
    process.start(u"secret-tool"_s, {u"store"_s, u"--label=external"_s, u"service"_s, service,
                                     u"account"_s, account});
    process.write(data);
    // secret-tool reads the secret until its input ends. Without closing the channel it would keep
    // waiting and the call below would run into its ten seconds.
    process.closeWriteChannel();
    // The exit code is looked at only after the process has ended in time.
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

// Gives nullopt for a missing item as well as for a tool that did not start, did not end in time
// or failed.
std::optional<QByteArray> secretToolLookup(const QString& service, const QString& account)
{
    QProcess process;
    process.start(u"secret-tool"_s, {u"lookup"_s, u"service"_s, service, u"account"_s, account});
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        return std::nullopt;
    }
    // Taken without trimming, so that callers can compare the stored bytes exactly, a final line
    // break included.
    return process.readAllStandardOutput();
}

} // namespace

class ProfileStorageTest : public QObject
{
    Q_OBJECT

private:
    LibsecretSecretStore m_secrets;

private Q_SLOTS:
    void initTestCase() { QUORVEL_REQUIRE_PRIVATE_KEYRING(); }

    void account()
    {
        // Given in lower case on purpose: the account holds the id in upper case and without
        // braces, then a slash and the profile name.
        const QUuid id = QUuid::fromString(u"0f8fad5b-d9cb-469f-a165-70867728950e"_s);
        QCOMPARE(profileAccount(id, u"staging"_s),
                 u"0F8FAD5B-D9CB-469F-A165-70867728950E/staging"_s);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        // An empty text must come back as a value. If it were read as nothing stored, an emptied
        // profile would look like one never written.
        QTest::addRow("empty text is not none") << QString();
        QTest::addRow("dotenv text") << u"A=1\n# comment\nB='two words'\n"_s;
        QTest::addRow("non-ASCII") << u"NAME=Jos\u00e9 \U0001F680\r\nK=\u65e5\u672c\n"_s;
        // The _s literal carries its length, so all seven characters are kept, the NUL and the
        // three after it included.
        QTest::addRow("NUL inside") << u"A=1\0B=2"_s;
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        const Project project = freshProject();
        const QString account = profileAccount(project.id, u"default"_s);
        QVERIFY(keychainWrite(m_secrets, text, account));
        // Kept as an optional so that the next line can tell an empty text from none before it is
        // dereferenced.
        const std::optional<QString> read = readProfile(m_secrets, project, u"default"_s).text;
        QVERIFY(read.has_value());
        QCOMPARE(*read, text);
        // Byte-exact as seen by another client, no framing.
        QCOMPARE(m_secrets.read(currentService, account).secret, std::optional(text.toUtf8()));
    }

    void writeReplaces()
    {
        const Project project = freshProject();
        const QString account = profileAccount(project.id, u"default"_s);
        QVERIFY(keychainWrite(m_secrets, u"A=1\n"_s, account));
        QVERIFY(keychainWrite(m_secrets, u"A=2\n"_s, account));
        QCOMPARE(readProfile(m_secrets, project, u"default"_s).text, std::optional(u"A=2\n"_s));
    }

    void missingAndInvalid()
    {
        const Project project = freshProject();
        QCOMPARE(readProfile(m_secrets, project, u"default"_s).text, std::nullopt);
        const QString account = profileAccount(project.id, u"staging"_s);
        // The bytes 0xff and 0xfe occur in no UTF-8 text. The item exists, yet its text is
        // answered as nullopt, just like that of the missing one above.
        QVERIFY(secretToolStore(currentService, account, QByteArray("A=\xff\xfe\n")));
        QCOMPARE(keychainRead(m_secrets, account, currentService).text, std::nullopt);
    }

    void notTextIsToldApartFromMissing()
    {
        const Project project = freshProject();
        const ProfileRead missing = readProfile(m_secrets, project, u"default"_s);
        QCOMPARE(missing.bytes, std::nullopt);
        // isNotText() needs bytes without a text. A missing item has neither and a readable one
        // has both, so it is false for both.
        QVERIFY(!missing.isNotText());
        const QString account = profileAccount(project.id, u"default"_s);
        QVERIFY(keychainWrite(m_secrets, u"A=1\n"_s, account));
        const ProfileRead text = readProfile(m_secrets, project, u"default"_s);
        QCOMPARE(text.bytes, std::optional(QByteArray("A=1\n")));
        QVERIFY(!text.isNotText());
    }

    void notTextStaysAsStored_data()
    {
        // Says which service gets the undecodable bytes: the current one when true, the legacy one
        // when false. A legacyText that is not empty is stored in the legacy service as well.
        QTest::addColumn<bool>("inCurrent");
        QTest::addColumn<QByteArray>("legacyText");
        QTest::addColumn<bool>("prefetch");
        QTest::addRow("current service") << true << QByteArray() << false;
        QTest::addRow("current service, read among others") << true << QByteArray() << true;
        // A current item that cannot be read as text still wins. Falling back to the legacy text
        // would show old values as if they were the present ones.
        QTest::addRow("current service over a legacy text")
            << true << QByteArray("OLD=1\n") << false;
        // Unlike the readable item in legacyItemMoves(), this one has to stay in the legacy
        // service.
        QTest::addRow("legacy service only") << false << QByteArray() << false;
    }

    // Latin-1 bytes that no UTF-8 reading accepts: a name with an accent and a pound sign.
    void notTextStaysAsStored()
    {
        QFETCH(bool, inCurrent);
        QFETCH(QByteArray, legacyText);
        QFETCH(bool, prefetch);
        // The literal is split because a hex escape takes every hex digit that follows it:
        // unsplit, the 5 would be read as part of \xa3.
        const QByteArray latin1("NAME=Jos\xe9\nPRICE=\xa3"
                                "5\n");
        const Project project = freshProject();
        const QString account = profileAccount(project.id, u"staging"_s);
        const QString service = inCurrent ? currentService : legacyService;
        // Written through the store itself, since keychainWrite() takes a QString and could not
        // carry these bytes.
        QVERIFY(m_secrets.write(service, account, latin1));
        if (!legacyText.isEmpty()) {
            QVERIFY(m_secrets.write(legacyService, account, legacyText));
        }

        const QHash<QString, QByteArray> prefetched =
            prefetch ? m_secrets.readMany(currentService, {account}) : QHash<QString, QByteArray>();
        QCOMPARE(prefetched.size(), prefetch ? 1 : 0);
        // The overload with a hash must give the same result for an undecodable item as the single
        // read.
        const ProfileRead read = prefetch
                                     ? readProfile(m_secrets, project, u"staging"_s, prefetched)
                                     : readProfile(m_secrets, project, u"staging"_s);
        QCOMPARE(read.keyring, KeyringState::open);
        QVERIFY(read.isNotText());
        QCOMPARE(read.text, std::nullopt);
        QCOMPARE(read.bytes, std::optional(latin1));
        // Nothing was moved or rewritten: each service holds what it held.
        QCOMPARE(secretToolLookup(service, account), std::optional(latin1));
        if (!inCurrent) {
            QCOMPARE(secretToolLookup(currentService, account), std::nullopt);
        }
        if (!legacyText.isEmpty()) {
            QCOMPARE(secretToolLookup(legacyService, account), std::optional(legacyText));
        }
    }

    void itemsOfOtherClientsAreFound()
    {
        const Project project = freshProject();
        const QString account = profileAccount(project.id, u"staging"_s);
        QVERIFY(secretToolStore(currentService, account, "FROM=outside\n"));
        QCOMPARE(readProfile(m_secrets, project, u"staging"_s).text,
                 std::optional(u"FROM=outside\n"_s));
        // and ours are found by them
        QVERIFY(keychainWrite(m_secrets, u"FROM=us\n"_s, account));
        QCOMPARE(secretToolLookup(currentService, account), std::optional(QByteArray("FROM=us\n")));
    }

    void legacyItemMoves()
    {
        const Project project = freshProject();
        const QString account = profileAccount(project.id, u"default"_s);
        QVERIFY(secretToolStore(legacyService, account, "OLD=1\n"));

        // This read has a side effect: it finds the text in the legacy service, stores it in the
        // current one and removes the old item.
        QCOMPARE(readProfile(m_secrets, project, u"default"_s).text, std::optional(u"OLD=1\n"_s));
        QCOMPARE(secretToolLookup(currentService, account), std::optional(QByteArray("OLD=1\n")));
        QCOMPARE(secretToolLookup(legacyService, account), std::nullopt);
        // The second read is served by the current service, as the legacy item is gone by now.
        QCOMPARE(readProfile(m_secrets, project, u"default"_s).text, std::optional(u"OLD=1\n"_s));
    }

    void currentItemWinsOverLegacy()
    {
        const Project project = freshProject();
        const QString account = profileAccount(project.id, u"default"_s);
        QVERIFY(secretToolStore(legacyService, account, "OLD=1\n"));
        QVERIFY(keychainWrite(m_secrets, u"NEW=1\n"_s, account));
        QCOMPARE(readProfile(m_secrets, project, u"default"_s).text, std::optional(u"NEW=1\n"_s));
        // The move happens only when the current service has no item, so the legacy one is left
        // untouched here.
        QCOMPARE(secretToolLookup(legacyService, account), std::optional(QByteArray("OLD=1\n")));
    }

    void deleteRemovesBothServices()
    {
        const Project project = freshProject();
        const QString account = profileAccount(project.id, u"default"_s);
        QVERIFY(secretToolStore(legacyService, account, "OLD=1\n"));
        QVERIFY(keychainWrite(m_secrets, u"NEW=1\n"_s, account));
        deleteProfileText(m_secrets, project.id, u"default"_s);
        QCOMPARE(secretToolLookup(currentService, account), std::nullopt);
        QCOMPARE(secretToolLookup(legacyService, account), std::nullopt);
        // If only the current item were deleted, this read would find the legacy one and move it
        // back, and the deleted profile would return.
        QCOMPARE(readProfile(m_secrets, project, u"default"_s).text, std::nullopt);
        // Deleting what is not there is no error.
        deleteProfileText(m_secrets, project.id, u"never-stored"_s);
    }

    void readManyOfOneService()
    {
        const Project project = freshProject();
        const QString ours = profileAccount(project.id, u"default"_s);
        const QString theirs = profileAccount(project.id, u"staging"_s);
        const QString legacyOnly = profileAccount(project.id, u"old"_s);
        QVERIFY(keychainWrite(m_secrets, u"OURS=1\n"_s, ours));
        QVERIFY(secretToolStore(currentService, theirs, "THEIRS=\xc3\xa9\n"));
        QVERIFY(secretToolStore(legacyService, legacyOnly, "OLD=1\n"));

        // Four accounts are asked for, but only two have an item in this service. Accounts without
        // one are left out of the hash, not given empty values.
        const QHash<QString, QByteArray> all = m_secrets.readMany(
            currentService, {ours, theirs, legacyOnly, profileAccount(project.id, u"other"_s)});
        QCOMPARE(all.value(ours), QByteArray("OURS=1\n"));
        QCOMPARE(all.value(theirs), QByteArray("THEIRS=\xc3\xa9\n"));
        QVERIFY(!all.contains(legacyOnly));

        // What was read at once serves; the rest, the legacy move included, is read singly.
        QCOMPARE(readProfile(m_secrets, project, u"staging"_s, all).text,
                 std::optional(u"THEIRS=\u00e9\n"_s));
        // The hash lacks this account, so the read goes to the keyring by itself and moves the
        // legacy item, as the next line confirms.
        QCOMPARE(readProfile(m_secrets, project, u"old"_s, all).text, std::optional(u"OLD=1\n"_s));
        QCOMPARE(secretToolLookup(legacyService, legacyOnly), std::nullopt);
        QCOMPARE(readProfile(m_secrets, project, u"missing"_s, all).text, std::nullopt);
    }

    void accountsAreKeptApart()
    {
        // Both projects have the same name, path and profile names, so only the id in the account
        // can keep their texts apart.
        const Project first = freshProject();
        const Project second = freshProject();
        QVERIFY(keychainWrite(m_secrets, u"FIRST=1\n"_s, profileAccount(first.id, u"default"_s)));
        QVERIFY(keychainWrite(m_secrets, u"SECOND=1\n"_s, profileAccount(second.id, u"default"_s)));
        QCOMPARE(readProfile(m_secrets, first, u"default"_s).text, std::optional(u"FIRST=1\n"_s));
        QCOMPARE(readProfile(m_secrets, second, u"default"_s).text, std::optional(u"SECOND=1\n"_s));
        // The profile is listed in the project but nothing was stored for it, and being listed
        // gives it no text.
        QCOMPARE(readProfile(m_secrets, first, u"staging"_s).text, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(ProfileStorageTest)
#include "tst_profilestorage.moc"
