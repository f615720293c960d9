// Which files of a folder become profiles, and which of the imported ones are still on disk:
// real files and links in a temporary folder.
#include "ProfileFiles.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets the enum travel through a QVariant as a test column. It has to stand outside any namespace
// and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(ProfileFileOnDisk::Text)

namespace {

// The stored texts of the profiles as a keyring that is open would give them; a profile
// missing from the map has no stored text.
ProfileFiles::StoredText openKeyring(const QHash<QString, QString>& texts)
{
    // The map is captured by copy, since callers pass temporaries that are gone before the
    // returned function is called.
    return [texts](const QString& profile) {
        if (!texts.contains(profile)) {
            return ProfileRead{KeyringState::open, std::nullopt, std::nullopt};
        }
        return ProfileRead{KeyringState::open, texts.value(profile), texts.value(profile).toUtf8()};
    };
}

ProfileFiles::StoredText lockedKeyring()
{
    // Every profile gets the same answer, whatever its name: no text, and a state that tells this
    // from a text that was never stored.
    return [](const QString&) {
        return ProfileRead{KeyringState::locked, std::nullopt, std::nullopt};
    };
}

// A link to nothing has no resolved path; it is compared as it is.
QString canonicalOrAsIs(const QString& path)
{
    // Both sides of a comparison go through here, so a link and the file it leads to count as
    // equal, and a temporary folder that itself lies behind a link makes no difference.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// A relative target is kept as given and resolved from the link's own folder, not from the working
// directory. An existing file at the path is not replaced; the call returns false.
bool link(const QString& target, const QString& path)
{
    return QFile::link(target, path);
}

} // namespace

// All cases share one temporary root. Qt Test calls init() before each test function and each data
// row, which empties the project folder "p" and its neighbour "elsewhere", so a case finds no
// files left there by the one before.
class ProfileFilesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_folder;

    // The profiles are just names: nothing checks that they have files or stored texts, so a case
    // can list one whose file is missing or leads elsewhere.
    Project projectWith(const QStringList& profiles) const
    {
        Project project;
        project.id = QUuid::createUuid();
        project.name = u"p"_s;
        project.path = m_folder;
        project.profiles = profiles;
        return project;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_root.isValid());
        m_folder = m_root.path() + u"/p"_s;
        QDir(m_folder).removeRecursively();
        QDir(m_root.path() + u"/elsewhere"_s).removeRecursively();
        // Link targets in "config" lie inside the project folder, those in "elsewhere" beside it
        // and so outside.
        QVERIFY(QDir().mkpath(m_folder + u"/config"_s));
        QVERIFY(QDir().mkpath(m_root.path() + u"/elsewhere"_s));
    }

    void profileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("profile"); // empty: not a profile
        QTest::addRow(".env") << u".env"_s << u"default"_s;
        QTest::addRow("named") << u".env.production"_s << u"production"_s;
        QTest::addRow("backup") << u".env.bak"_s << QString();
        QTest::addRow("backup of a profile") << u".env.production.bak"_s << QString();
        QTest::addRow("backup in capitals") << u".env.BAK"_s << QString();
        QTest::addRow("long backup") << u".env.backup"_s << QString();
        QTest::addRow("old copy") << u".env.local.old"_s << QString();
        QTest::addRow("patch original") << u".env.orig"_s << QString();
        QTest::addRow("patch reject") << u".env.staging.rej"_s << QString();
        QTest::addRow("nano's save") << u".env.save"_s << QString();
        QTest::addRow("package manager's copy") << u".env.dpkg-old"_s << QString();
        QTest::addRow("swap file") << u".env.swp"_s << QString();
        QTest::addRow("editor backup") << u".env.local~"_s << QString();
        QTest::addRow("example") << u".env.example"_s << QString();
        // Only the whole last part of a name marks a backup: "bakery" merely begins with bak, and
        // in "bak.staging" the last part is staging.
        QTest::addRow("a name that holds bak") << u".env.bakery"_s << u"bakery"_s;
        QTest::addRow("bak inside a name") << u".env.bak.staging"_s << u"bak.staging"_s;
    }

    void profileName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, profile);
        // A file that is no profile gives no value, which becomes the empty string the rows use
        // for it.
        const std::optional<QString> name = ProfileFiles::profileName(fileName);
        QCOMPARE(name.value_or(QString()), profile);
    }

    void links_data()
    {
        QTest::addColumn<QString>("target"); // relative to the folder; empty: a regular file
        QTest::addColumn<bool>("outside");
        QTest::addColumn<QString>("readFrom"); // relative to the root; empty: none
        QTest::addRow("regular file") << QString() << false << u"p/.env.x"_s;
        QTest::addRow("link into a subfolder") << u"config/x.env"_s << false << u"p/config/x.env"_s;
        QTest::addRow("link to another file beside it") << u".env"_s << false << u"p/.env"_s;
        QTest::addRow("link outside by a relative path")
            << u"../elsewhere/x.env"_s << true << QString();
        // ROOT is replaced by the path of the temporary root in links().
        QTest::addRow("link outside by an absolute path")
            << u"ROOT/elsewhere/x.env"_s << true << QString();
        // As plain strings the path of "p-other" starts with that of "p", so the check has to
        // compare whole folder names.
        QTest::addRow("link into a folder that only starts like this one")
            << u"../p-other/x.env"_s << true << QString();
        // A link to nothing does not count as leading outside, and its own path is what importPath
        // returns. filesOnDisk, by contrast, leaves such a link out.
        QTest::addRow("link to nothing") << u"nothing-here"_s << false << u"p/.env.x"_s;
    }

    // A link is followed for its text only when what it leads to lies inside the folder.
    void links()
    {
        QFETCH(QString, target);
        QFETCH(bool, outside);
        QFETCH(QString, readFrom);
        QVERIFY(QDir().mkpath(m_root.path() + u"/p-other"_s));
        // Every possible target exists in every row, so only the place a link leads to can change
        // the result.
        for (const QString& file :
             {u"p/.env"_s, u"p/config/x.env"_s, u"elsewhere/x.env"_s, u"p-other/x.env"_s}) {
            writeFile(m_root.path() + u'/' + file, "A=1\n");
        }
        const QString path = m_folder + u"/.env.x"_s;
        QFile::remove(path);
        if (target.isEmpty()) {
            writeFile(path, "A=1\n");
        } else {
            // Only the row with the absolute path holds ROOT; the other targets pass through
            // unchanged.
            QVERIFY(link(QString(target).replace(u"ROOT"_s, m_root.path()), path));
        }

        QCOMPARE(ProfileFiles::leadsOutside(m_folder, u".env.x"_s), outside);
        const std::optional<QString> read = ProfileFiles::importPath(m_folder, u".env.x"_s);
        QCOMPARE(read.has_value(), !readFrom.isEmpty());
        if (read) {
            // For the link into the subfolder, either p/.env.x or p/config/x.env would pass, as
            // both resolve to the same file.
            QCOMPARE(canonicalOrAsIs(*read), canonicalOrAsIs(m_root.path() + u'/' + readFrom));
        }
    }

    void filesOnDisk_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("storedAtAll");
        QTest::addColumn<bool>("keyringOpen");
        QTest::addColumn<ProfileFileOnDisk::Text>("text");
        QTest::addRow("a copy") << QByteArray("A=prod\n") << true << true
                                << ProfileFileOnDisk::Text::copy;
        // The stored text is "A=prod\n" in the rows that have one. The comparison is exact, so a
        // single extra newline already makes the file differ.
        QTest::addRow("one more newline")
            << QByteArray("A=prod\n\n") << true << true << ProfileFileOnDisk::Text::differs;
        // The byte 0xff never occurs in UTF-8, so these bytes can't be the encoding of a stored
        // text.
        QTest::addRow("not UTF-8")
            << QByteArray("A=\xff\n") << true << true << ProfileFileOnDisk::Text::differs;
        QTest::addRow("no stored text: the file may be the only copy")
            << QByteArray("A=prod\n") << false << true << ProfileFileOnDisk::Text::differs;
        // The bytes are those of the first row. With the keyring locked there is nothing to
        // compare them with, so the answer is neither copy nor differs.
        QTest::addRow("keyring locked")
            << QByteArray("A=prod\n") << true << false << ProfileFileOnDisk::Text::unknown;
    }

    // The imported files beside the project, .env left out, told apart from the stored text.
    void filesOnDisk()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, storedAtAll);
        QFETCH(bool, keyringOpen);
        QFETCH(ProfileFileOnDisk::Text, text);
        writeFile(m_folder + u"/.env"_s, "A=1\n");
        writeFile(m_folder + u"/.env.production"_s, bytes);
        // The project does not list this profile, and the .bak file below is no profile at all, so
        // neither may show up in the result.
        writeFile(m_folder + u"/.env.unlisted"_s, "A=2\n");
        writeFile(m_folder + u"/.env.bak"_s, "A=1\n");
        QHash<QString, QString> texts{{u"default"_s, u"A=1\n"_s}};
        if (storedAtAll) {
            texts.insert(u"production"_s, u"A=prod\n"_s);
        }

        const QList<ProfileFileOnDisk> files =
            ProfileFiles::filesOnDisk(projectWith({u"default"_s, u"production"_s}),
                                      keyringOpen ? openKeyring(texts) : lockedKeyring());
        // A failed comparison leaves the function at once, so files[0] is not reached on an empty
        // list.
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].fileName, u".env.production"_s);
        QCOMPARE(files[0].profile, u"production"_s);
        QCOMPARE(files[0].text, text);
        QVERIFY(!files[0].isLink);
    }

    // A link is named as what it is; one that leads outside, or to nothing, is none of the
    // project's files.
    void linksOnDisk()
    {
        writeFile(m_folder + u"/config/staging.env"_s, "A=staging\n");
        writeFile(m_root.path() + u"/elsewhere/shared.env"_s, "A=shared\n");
        QVERIFY(link(u"config/staging.env"_s, m_folder + u"/.env.staging"_s));
        // The stored text for this profile equals the file's, so the link is left out for where it
        // leads and not for what it holds.
        QVERIFY(link(m_root.path() + u"/elsewhere/shared.env"_s, m_folder + u"/.env.shared"_s));
        QVERIFY(link(u"nothing-here"_s, m_folder + u"/.env.gone"_s));
        const QList<ProfileFileOnDisk> files = ProfileFiles::filesOnDisk(
            projectWith({u"staging"_s, u"shared"_s, u"gone"_s}),
            openKeyring({{u"staging"_s, u"A=staging\n"_s}, {u"shared"_s, u"A=shared\n"_s}}));
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].fileName, u".env.staging"_s);
        QVERIFY(files[0].isLink);
        // The text is read through the link: the target's content is what matches the stored one.
        QCOMPARE(files[0].text, ProfileFileOnDisk::Text::copy);
    }

    // What an answer was given about is told from what replaced it.
    void fingerprintFollowsTheFile()
    {
        writeFile(m_folder + u"/.env.production"_s, "A=1\n");
        const Project project = projectWith({u"production"_s});
        const ProfileFiles::StoredText stored = openKeyring({{u"production"_s, u"A=1\n"_s}});
        // value(0) gives a default entry when the list is empty, so a file that was not found
        // shows up as an empty fingerprint below instead of a crash.
        const QByteArray before = ProfileFiles::filesOnDisk(project, stored).value(0).fingerprint;
        // The new text is as long as the old one, so size alone could not tell the two apart.
        writeFile(m_folder + u"/.env.production"_s, "A=2\n");
        const QByteArray changed = ProfileFiles::filesOnDisk(project, stored).value(0).fingerprint;
        QVERIFY(QFile::remove(m_folder + u"/.env.production"_s));
        writeFile(m_folder + u"/config/p.env"_s, "A=2\n");
        QVERIFY(link(u"config/p.env"_s, m_folder + u"/.env.production"_s));
        // The link leads to the same "A=2\n" the regular file held, so the fingerprint must take
        // in more than the content.
        const QByteArray linked = ProfileFiles::filesOnDisk(project, stored).value(0).fingerprint;
        QVERIFY(!before.isEmpty());
        QVERIFY(before != changed);
        QVERIFY(changed != linked);
    }
};

// Runs the cases with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(ProfileFilesTest)
#include "tst_profilefiles.moc"
