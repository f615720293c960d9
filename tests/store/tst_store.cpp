// The store against real parts: folders and files in a temporary directory, git repositories
// made here, the keyring of a private session, inotify, and PAM through pam_wrapper (the
// password of the current user is "correct-horse").
#include "EnvFile.h"
#include "LibsecretSecretStore.h"
#include "PamPasswordCheck.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"
#include "TypingConversation.h"
#include "XdgPreferenceStore.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

// Drives a Store through its public calls and checks the results from outside it: bytes and modes
// on disk, keyring items read through a second LibsecretSecretStore, git repositories made on the
// spot, and the project list loaded again from the config folder. init gives a test run its own
// temporary directory and a Store on it, and cleanup drops the store before that directory. Tests
// that need other services call makeStore again or build a Store by hand. Functions ending in
// _data fill the table of rows for the test they are named after. The helpers in the unnamed
// namespace make odd files, record folders and lower the thread's file privileges. Warnings is
// declared a metatype so that it can be a column in those tables.
Q_DECLARE_METATYPE(Warnings)

namespace {

using Files = QMap<QString, QByteArray>;

// What a profile stored by another program in Latin-1 holds: bytes that are not UTF-8.
const QByteArray latin1Text("NAME=Jos\xe9\nPRICE=\xa3"
                            "5\n");

// Stands in for the person at the password dialog.
bool git(const QString& folder, const QStringList& arguments)
{
    // A git that cannot be started, runs longer than 20 seconds or exits with another code than 0
    // gives false, so callers wrap the call in QVERIFY. The -C option makes git act as if started
    // in the folder, so the test's own working directory does not matter.
    QProcess process;
    process.start(u"git"_s, QStringList{u"-C"_s, folder} + arguments);
    return process.waitForFinished(20000) && process.exitCode() == 0;
}

// Puts something other than a regular file at the path: what a hostile or unlucky folder holds.
bool makeSpecialFile(const QString& path, const QString& kind)
{
    // The POSIX calls below take the path as bytes in the file system's encoding. Keeping them in
    // a local variable keeps the pointer from constData valid for the whole function.
    const QByteArray name = QFile::encodeName(path);
    // Opening a pipe for reading waits until somebody opens it for writing, and here nobody does.
    // A store that opened it plainly would hang the test.
    if (kind == u"named pipe") {
        return ::mkfifo(name.constData(), 0600) == 0;
    }
    // /dev/zero has no end, so code that reads to the end of the file without a limit would go on
    // taking memory.
    if (kind == u"link to /dev/zero") {
        return ::symlink("/dev/zero", name.constData()) == 0;
    }
    // mkpath also succeeds when the directory is already there.
    if (kind == u"directory") {
        return QDir().mkpath(path);
    }
    if (kind == u"socket") {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // sun_path is a fixed array, 108 bytes on Linux. A name of 107 bytes fits and keeps one
        // zero from the initialiser as its end; one of 108 bytes is refused here, before memcpy
        // could leave it without an end or run past the array.
        if (name.size() >= qsizetype(sizeof address.sun_path)) {
            return false;
        }
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Binding is what creates the entry in the folder, and closing the descriptor does not
        // remove it, so the socket file stays with no listener behind it. If socket failed, fd is
        // -1, bind fails on it too, and the result is false.
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    // An unknown kind gives false, so a misspelt row fails at the caller's QVERIFY and does not
    // quietly test an ordinary folder.
    return false;
}

// Has to be called from a _data function, because addColumn and addRow work on the table of the
// test being prepared. The strings must match those makeSpecialFile compares with, and "directory"
// is also singled out by importSkipsSpecialFiles.
void addSpecialFileRows()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"named pipe", "link to /dev/zero", "directory", "socket"}) {
        QTest::addRow("%s", kind) << QString::fromLatin1(kind);
    }
}

// Truncate drops the rest of a longer old file. The file is closed when the function returns, so a
// caller can go on to change its mode, as putAtEnv does. A short write counts as failure.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Puts at the path what a .env that cannot be read as text can be.
bool putAtEnv(const QString& path, const QString& kind)
{
    const QByteArray name = QFile::encodeName(path);
    // The byte 0xff cannot occur anywhere in UTF-8, so this one byte makes the whole file
    // unreadable as text.
    if (kind == u"not UTF-8") {
        return writeBytes(path, "A=\xff\n");
    }
    // The bytes go in first and the mode comes second: an ordinary user could not open a file of
    // mode 000 to write to it.
    if (kind == u"mode 000") {
        return writeBytes(path, "A=1\n") && ::chmod(name.constData(), 0) == 0;
    }
    // The size is exact: 2 bytes for "A=", 16777214 times 'x' and 1 newline make 16777217 bytes,
    // one more than 16 MiB (16777216).
    if (kind == u"16 MiB + 1 byte") {
        return writeBytes(path, "A=" + QByteArray(16 * 1024 * 1024 - 2, 'x') + '\n');
    }
    // symlink does not check its target, so the link is made although no "nothing-here" stands
    // beside it. Looking through the link then finds no file, while the entry itself exists.
    if (kind == u"link to nothing") {
        return ::symlink("nothing-here", name.constData()) == 0;
    }
    return makeSpecialFile(path, kind);
}

// The entry at the path as a switch would change it: a replacement is a new inode.
QByteArray entryOf(const QString& path)
{
    // lstat describes the entry itself. With stat, a link to /dev/zero would be described as the
    // device, and a link to nothing would look like no entry at all.
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return "nothing";
    }
    // The mode is in octal and includes the file type: a regular file of mode 0600 gives "mode
    // 100600 inode ...", a named pipe of the same mode "mode 10600 inode ...". Tests look for the
    // prefix "mode 100600 " with its trailing space, so changing this format changes them too.
    return "mode " + QByteArray::number(status.st_mode, 8) + " inode " +
           QByteArray::number(quint64(status.st_ino)) + " size " +
           QByteArray::number(qint64(status.st_size));
}

// Tests run as root, which reads files of mode 000. While this lives, the calling thread meets
// the permission checks of an ordinary user: it lacks the two capabilities that pass them by.
// Capabilities belong to one thread, and the store reads .env on the thread that calls it.
// A person who sees the password prompt and never answers it.
class UnansweredConversation : public PasswordConversation
{
public:
    // Holds a reference, so the flag must outlive the conversation, which ends up owned by the
    // store. The test that uses it resets the store before its own flag goes out of scope.
    explicit UnansweredConversation(bool& asked) : m_asked(asked) {}
    bool start(const QString&) override { return true; }
    // The asking that waits for a reply gets no password at once, since blocking here would stop
    // the test.
    std::optional<QString> ask(const QString&, bool) override { return std::nullopt; }
    // Notes that the question has arrived and drops the Answer without using it, so the request
    // stays open as if the dialog were still on the screen.
    void askLater(const QString&, bool, Answer) override { m_asked = true; }
    void tell(const QString&, bool) override {}

private:
    bool& m_asked;
};

// Reads the thread's capability sets on construction, lowers the effective set, and puts the saved
// sets back on destruction. The permitted set is left as it was, and that is what lets the kernel
// accept raising the effective set again.
class FilePermissionsEnforced
{
public:
    FilePermissionsEnforced()
    {
        // If the sets cannot be read, m_lowered stays false and the destructor changes nothing.
        // The object gives no sign of this, so a test that depends on it has to try for itself
        // whether a file of mode 000 opens.
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) {
            return;
        }
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        // Version 3 of the interface spreads the capabilities over two 32-bit words, which is why
        // there are two structs. CAP_DAC_OVERRIDE is 1 and CAP_DAC_READ_SEARCH is 2, so both are
        // in the first word, and the mask clears the bits with the value 6.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~FilePermissionsEnforced()
    {
        // Restores just what this object lowered. After a failed capget, m_saved is all zeros, and
        // setting that would strip the thread of its capabilities.
        if (m_lowered) {
            ::syscall(SYS_capset, &m_header, m_saved);
        }
    }
    // A copy would restore the capabilities when it is destroyed, ending the enforcement while the
    // first object still lives.
    FilePermissionsEnforced(const FilePermissionsEnforced&) = delete;
    FilePermissionsEnforced& operator=(const FilePermissionsEnforced&) = delete;

private:
    // The 0 is the process id field, which here stands for the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
};

// Every file below the folder with its mode and bytes, to show that nothing changed.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden is needed because the names that matter begin with a dot. System adds what Qt does
    // not count as files or directories, such as pipes, sockets and links to nothing, so that a
    // stray one shows up as well.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // The bytes are read when isFile says so, which follows links; anything else is recorded
        // as "<dir>", so a pipe is not opened. Paths are the keys, so a file that was added,
        // removed or renamed makes two snapshots differ just as changed bytes do.
        files.insert(path, QByteArray::number(int(info.permissions())) + ':' +
                               (info.isFile() ? readFile(path) : QByteArray("<dir>")));
    }
    return files;
}

// A stored entry of a project whose folder does not exist; n from 0 to 15 makes its id.
QByteArray listEntry(int n, const QByteArray& name, const QByteArray& extraMembers = {})
{
    // n becomes the last hexadecimal digit of the id: 1 ends it in ...662D1 and 10 in ...662DA. A
    // value above 15 would add two digits and no longer form a UUID. extraMembers is pasted in
    // before the closing brace, so it has to begin with a comma.
    return "{\"id\":\"6B29FC40-CA47-1067-B31D-00DD010662D" + QByteArray::number(n, 16).toUpper() +
           "\",\"name\":\"" + name + "\",\"path\":\"/nonexistent/" + name +
           "\",\"profiles\":[\"default\"]" + extraMembers + '}';
}

// Comparing parsed objects leaves the order of members and the white space out of it, so a
// rewritten list counts as equal when it holds the same values. The brackets make the entry an
// array as the list file is.
QJsonObject parsedEntry(const QByteArray& entry)
{
    return QJsonDocument::fromJson('[' + entry + ']').array().first().toObject();
}

// Gives bare file names in name order, so callers put the folder in front before they read a copy
// or compare it with keptCopy.
QStringList unreadableCopies(const QString& folder)
{
    return QDir(folder).entryList({u"projects.json.unreadable-*"_s}, QDir::Files | QDir::Hidden,
                                  QDir::Name);
}

} // namespace

// Qt Test calls the private slots below in their order, with init and cleanup around each row of a
// table. One object serves the whole run, so whatever a test leaves in a member is still there for
// the next unless init resets it.
class StoreTest : public QObject
{
    Q_OBJECT

private:
    // Declared before m_store, so if both are still set when the object is destroyed, the store
    // goes first and its directory after it.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Store> m_store;
    // Filled by the TypingConversation that makeStore builds. Its reasons list is how tests see
    // whether a password was asked for and with which words.
    PromptLog m_prompts;
    QString m_password;
    LibsecretSecretStore m_secrets; // the same keyring, seen from outside the store

    // Builds a path below the temporary directory and creates nothing, so it also serves for
    // things that are meant not to exist.
    QString dir(const QString& relative) const { return m_root->path() + u'/' + relative; }

    // Keys may hold slashes: "config/local.env" first makes the folder config. Files that are
    // already there and not named in the map stay, so the function can be called again just to get
    // the path of an existing folder.
    QString makeFolder(const QString& relative, const QMap<QString, QByteArray>& files = {})
    {
        const QString folder = dir(relative);
        QDir().mkpath(folder);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QDir().mkpath(QFileInfo(folder + u'/' + it.key()).path());
            writeFile(folder + u'/' + it.key(), it.value());
        }
        return folder;
    }

    // Calling this again within a test acts as a restart of the program: the config folder and the
    // keyring stay, and everything the earlier store held in memory is gone. A gitProgram that
    // does not exist plays a machine without git.
    void makeStore(const QString& password = u"correct-horse"_s,
                   const QString& gitProgram = u"/usr/bin/git"_s)
    {
        // The old store goes before the list is loaded, so two stores do not work on the same
        // config folder at once.
        m_store.reset();
        m_password = password;
        StoreServices services = testStoreServices(dir(u"config"_s));
        // The check runs through real PAM, and the conversation types m_password in place of a
        // person. A wrong password is therefore turned down by PAM and not by a test double.
        services.passwordCheck = std::make_unique<PasswordCheckRunner>(
            std::make_unique<PamPasswordCheck>(),
            std::make_unique<TypingConversation>(m_password, m_prompts));
        services.gitProgram = gitProgram;
        XdgPreferenceStore preferences(dir(u"config"_s));
        // The list is read here and handed over with what was found wrong with it, so a test that
        // writes projects.json must do so before it calls makeStore.
        m_store = std::make_unique<Store>(std::move(services), loadPersistedProjects(preferences));
    }

    // Refreshes, and waits until the fresh warnings are announced.
    bool refreshed()
    {
        // The spy has to exist before the refresh starts, or an announcement made within the call
        // would be missed.
        QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);
        m_store->refreshWarnings();
        // If the signal has already come, wait would look for another one and run into its 10
        // second limit, so the list is checked first. False means that no warnings were announced
        // in time.
        return !warningsChanged.isEmpty() || warningsChanged.wait(10000);
    }

    // Returns a copy, so a test can keep the state before a change and compare it with a fresh
    // call afterwards. The index must exist, because at does not check it in a release build.
    Project project(int index = 0) const { return m_store->projects().at(index); }
    // A project without an entry gives a default Warnings, so comparing with Warnings{} also
    // passes when the store holds none for it. Tests that need fresh values wait in refreshed
    // first.
    Warnings warnings(int index = 0) const { return m_store->warnings().value(project(index).id); }

    // For profiles whose bytes are not text, such as latin1Text, where the test must see that not
    // one byte was altered.
    std::optional<QByteArray> storedBytes(const Project& project, const QString& profile)
    {
        return ProfileStorage::readProfile(m_secrets, project, profile).bytes;
    }

    QString stored(const Project& project, const QString& profile)
    {
        return ProfileStorage::readProfile(m_secrets, project, profile).text.value_or(u"<none>"_s);
    }

    // A project with the profiles default (active, "A=1\n" in .env) and staging ("A=2\n").
    Project addTwoProfileProject(const QString& relative = u"app"_s)
    {
        const QString folder =
            makeFolder(relative, {{u".env"_s, "A=1\n"}, {u".env.staging"_s, "A=2\n"}});
        // A new project is appended, so last is the one just added. The returned copy keeps the
        // state of that moment: after a switch its active profile still says "default", and tests
        // call project() for the present one. Its id stays usable throughout.
        m_store->addProject(folder);
        return m_store->projects().last();
    }

private Q_SLOTS:
    // Runs once, before any other slot. The tests write and delete keyring items and answer a
    // password check with a fixed password, so both surroundings are required before the first of
    // them starts.
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QUORVEL_REQUIRE_PAM_WRAPPER();
    }

    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        // The log is a member and would otherwise still hold the prompts of the previous test,
        // which would upset the checks that no password was asked for.
        m_prompts = {};
        // Comes after the directory is made, because the config folder that the store loads its
        // list from is a path inside it.
        makeStore();
    }

    // Also runs after a test that failed. The store goes first because it watches and writes files
    // in the directory that is deleted next.
    void cleanup()
    {
        m_store.reset();
        m_root.reset();
    }

    // A name ending in a slash is made as a directory. An empty expectedActive stands for "no
    // active profile", since the test turns a missing one into an empty string before comparing.
    void addProjectImports_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expectedProfiles");
        QTest::addColumn<QString>("expectedActive");
        QTest::addRow("usual folder")
            << QStringList{u".env"_s, u".env.local"_s, u".env.production"_s, u".env.example"_s}
            << QStringList{u"default"_s, u"local"_s, u"production"_s} << u"default"_s;
        // All four suffixes mark a file that lists keys without being a profile, so a folder with
        // nothing else gives a project with no profiles.
        QTest::addRow("example files only")
            << QStringList{u".env.example"_s, u".env.sample"_s, u".env.template"_s, u".env.dist"_s}
            << QStringList{} << QString();
        QTest::addRow("exclusion is case-sensitive")
            << QStringList{u".env.Example"_s} << QStringList{u"Example"_s} << QString();
        // ".env." leaves no name after the dot, ".env.d" would be the profile "d" were it not a
        // directory, and ".envrc" and "env" do not have the form at all.
        QTest::addRow("nothing after the dot, and a directory")
            << QStringList{u".env."_s, u".env.d/"_s, u".envrc"_s, u"env"_s} << QStringList{}
            << QString();
        // By code point, B is 0x42, _ is 0x5F, a is 0x61 and b is 0x62. An order that follows the
        // language would put a before B, and the list would differ between machines.
        QTest::addRow("code point order, upper case first")
            << QStringList{u".env.b"_s, u".env.B"_s, u".env._x"_s, u".env.a"_s}
            << QStringList{u"B"_s, u"_x"_s, u"a"_s, u"b"_s} << QString();
        // Both files map to the name "default". The test also compares the stored text, which must
        // be "FROM=.env", so it shows that .env is the one that wins.
        QTest::addRow(".env and .env.default collide: the first stays")
            << QStringList{u".env.default"_s, u".env"_s} << QStringList{u"default"_s}
            << u"default"_s;
        QTest::addRow("empty folder") << QStringList{} << QStringList{} << QString();
        QTest::addRow("editor swap, backup and auto-save files")
            << QStringList{u".env.swp"_s, u".env.swo"_s,         u".env.swn"_s,
                           u".env.swx"_s, u".env.staging.swp"_s, u".env.local.swo"_s,
                           u".env~"_s,    u".env.local~"_s,      u".env.~1~"_s,
                           u"#.env#"_s,   u".#.env"_s,           u".env.local"_s}
            << QStringList{u"local"_s} << QString();
        // Whatever follows ".env.quorvel-" is left out: a UUID, nothing at all, or another word.
        // The last row of this table shows the border: ".env.quorvel" without the dash is an
        // ordinary profile.
        QTest::addRow("temporary files of a write of .env")
            << QStringList{u".env.quorvel-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces),
                           u".env.quorvel-"_s, u".env.quorvel-partial"_s, u".env"_s}
            << QStringList{u"default"_s} << u"default"_s;
        // The ending decides, also after a profile name as in ".env.production.bak", and upper
        // case as in ".env.BACKUP" does not turn a backup into a profile.
        QTest::addRow("backups") << QStringList{u".env.bak"_s,    u".env.production.bak"_s,
                                                u".env.orig"_s,   u".env.local.old"_s,
                                                u".env.BACKUP"_s, u".env.local"_s}
                                 << QStringList{u"local"_s} << QString();
        QTest::addRow("names near those are profiles")
            << QStringList{u".env.swap"_s, u".env.sit"_s, u".env.sw"_s, u".env.quorvel"_s}
            << QStringList{u"quorvel"_s, u"sit"_s, u"sw"_s, u"swap"_s} << QString();
    }

    void addProjectImports()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expectedProfiles);
        QFETCH(QString, expectedActive);
        const QString folder = makeFolder(u"proj"_s);
        for (const QString& file : files) {
            if (file.endsWith(u'/')) {
                QDir().mkpath(folder + u'/' + file);
            } else {
                // Each file holds its own name, so the stored text later shows which file a
                // profile was read from.
                writeFile(folder + u'/' + file, "FROM=" + file.toUtf8() + '\n');
            }
        }
        const QMap<QString, QByteArray> before = snapshot(folder);
        // Created once the folder is complete and just before the call, so the count of 1 means
        // that one addProject announces itself once, however many profiles it imports.
        QSignalSpy projectsChanged(m_store.get(), &Store::projectsChanged);

        m_store->addProject(folder);

        QCOMPARE(projectsChanged.size(), 1);
        QCOMPARE(m_store->projects().size(), 1);
        const Project added = project();
        QCOMPARE(added.name, u"proj"_s);
        QCOMPARE(added.path, folder);
        QCOMPARE(added.profiles, expectedProfiles);
        QCOMPARE(added.active.value_or(QString()), expectedActive);
        QVERIFY(!added.hasProtectionChoices());
        for (const QString& profile : expectedProfiles) {
            // The mapping from file to profile in reverse: "default" comes from .env, and "local"
            // from .env.local.
            const QString file = profile == u"default" ? u".env"_s : u".env."_s + profile;
            QCOMPARE(stored(added, profile), u"FROM="_s + file + u'\n');
        }
        QCOMPARE(snapshot(folder), before); // nothing in the folder changed
        // The list was saved.
        XdgPreferenceStore preferences(dir(u"config"_s));
        // Loads the list from disk once more and compares it with the one in memory, which shows
        // that what was saved can be read back without loss.
        QCOMPARE(loadPersistedProjects(preferences).projects, m_store->projects());
    }

    // A list that could not be read whole is copied aside, and never rewritten: a change is
    // refused and undone. A whole list is rewritten with every entry whole, members unknown
    // here included.
    void damagedListKeptBeforeTheNextChange_data()
    {
        // stored is the whole content of projects.json, readableEntries are the entries that
        // should survive loading, in order, and damaged tells whether the store should report a
        // list it could not read whole.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArrayList>("readableEntries");
        QTest::addColumn<bool>("damaged");
        // Members the store does not know, with nested values and a number that is not whole. A
        // rewrite that kept just the members it knows would lose them.
        const QByteArray extras =
            ",\"colour\":\"red\",\"meta\":{\"tags\":[\"x\"],\"deep\":{\"n\":1.5}}";
        const QByteArray a = listEntry(1, "a", extras);
        const QByteArray b = listEntry(2, "b");
        const QByteArray c = listEntry(3, "c", ",\"pinned\":true");
        // The cut falls inside the id: seven characters of {"id":" and 33 of the 36 characters of
        // the UUID. The two entries before it are complete and should still be loaded.
        QTest::addRow("truncated")
            << '[' + a + ',' + b + ',' + c.left(40) << QByteArrayList{a, b} << true;
        QTest::addRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0") << QByteArrayList{} << true;
        // The bad entry has an id that is no UUID and no path or profiles. It stands in the middle
        // to show that reading goes on after it.
        QTest::addRow("one bad entry of three")
            << '[' + a + ",{\"id\":\"x\",\"name\":\"bad\"}," + c + ']' << QByteArrayList{a, c}
            << true;
        QTest::addRow("extra fields")
            << '[' + a + ',' + b + ',' + c + ']' << QByteArrayList{a, b, c} << false;
    }

    void damagedListKeptBeforeTheNextChange()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArrayList, readableEntries);
        QFETCH(bool, damaged);
        const QString folder = dir(u"config/com.quorvel.app"_s);
        const QString list = folder + u"/projects.json"_s;
        QVERIFY(QDir().mkpath(folder));
        writeFile(list, stored);

        // init has already made a store on an empty config folder. This second one is the start
        // that meets the file just written.
        makeStore();
        QCOMPARE(m_store->projects().size(), readableEntries.size());
        QCOMPARE(m_store->projectListDamage().has_value(), damaged);
        const QStringList kept = unreadableCopies(folder);
        QCOMPARE(kept.size(), damaged ? 1 : 0);
        if (damaged) {
            QCOMPARE(m_store->projectListDamage()->keptCopy, folder + u'/' + kept.first());
        }
        // Loading alone must not write: the copy is made beside the list, and the list keeps its
        // bytes.
        QCOMPARE(readFile(list), stored); // until a change, readers still find what they found

        // The result is kept and compared further down, because the right answer depends on the
        // row: true for a whole list, false for a damaged one.
        const bool added = m_store->addProject(makeFolder(u"added"_s));

        // A rewrite would drop what could not be read: the change is refused and undone.
        QCOMPARE(added, !damaged);
        QCOMPARE(m_store->projectListWriteFailure().has_value(), damaged);
        if (damaged) {
            QCOMPARE(readFile(list), stored);
            // The project that was being added is taken out of memory again, so the store does not
            // show something that is not on disk. The reported failure names the copy made at the
            // start, and no second one is made.
            QCOMPARE(m_store->projects().size(), readableEntries.size());
            QCOMPARE(m_store->projectListWriteFailure()->damage.value().keptCopy,
                     folder + u'/' + kept.first());
            QCOMPARE(unreadableCopies(folder), kept);
            return;
        }
        // From here on the list was whole. The entries must be in their old places with all their
        // members, and the new project must come last.
        const QJsonArray written = QJsonDocument::fromJson(readFile(list)).array();
        QCOMPARE(written.size(), readableEntries.size() + 1);
        for (qsizetype i = 0; i < readableEntries.size(); ++i) {
            QCOMPARE(written.at(i).toObject(), parsedEntry(readableEntries.at(i)));
        }
        QCOMPARE(written.last().toObject().value(u"name"), QJsonValue(u"added"_s));
        QCOMPARE(unreadableCopies(folder), kept);
        if (damaged) {
            QCOMPARE(readFile(folder + u'/' + kept.first()), stored);
        }

        // One more start, on the rewritten file: it must load without damage and with one project
        // more than before.
        makeStore();
        QVERIFY(!m_store->projectListDamage());
        QCOMPARE(m_store->projects().size(), readableEntries.size() + 1);
    }

    // Every damaged start keeps what it found, and an earlier copy is never replaced.
    void secondDamagedLoadKeepsTheFirstCopy()
    {
        const QString folder = dir(u"config/com.quorvel.app"_s);
        const QString list = folder + u"/projects.json"_s;
        QVERIFY(QDir().mkpath(folder));
        // Two kinds of damage with different bytes: a list that breaks off inside its second
        // entry, and a well-formed list whose second element is a number. Because the bytes
        // differ, each copy can be told by its content.
        const QByteArray cut = '[' + listEntry(1, "a") + ",{\"id";
        const QByteArray badEntry = '[' + listEntry(1, "a") + ",42]";
        writeFile(list, cut);
        makeStore();
        const QString firstCopy = m_store->projectListDamage().value().keptCopy;

        // Overwrites the list between two starts, so the next store meets other damage while the
        // first copy still lies in the folder.
        writeFile(list, badEntry);
        makeStore();
        const QString secondCopy = m_store->projectListDamage().value().keptCopy;
        QVERIFY(!firstCopy.isEmpty());
        QVERIFY(!secondCopy.isEmpty());
        QVERIFY(firstCopy != secondCopy);
        QCOMPARE(readFile(firstCopy), cut);
        QCOMPARE(readFile(secondCopy), badEntry);

        // Started again on the same damage: the copy it already has is the one named.
        makeStore();
        QCOMPARE(m_store->projectListDamage().value().keptCopy, secondCopy);
        // Three damaged starts have left two copies, because the last one found bytes that were
        // already kept. Without that check the folder would gain a file at every start.
        QCOMPARE(unreadableCopies(folder).size(), 2);
    }

    void addProjectEdgeCases()
    {
        const QString folder =
            makeFolder(u"edge"_s, {{u".env"_s, "A=\xff\xfe\n"}, {u".env.ok"_s, "B=1\n"}});
        // Both the scheme and the trailing slash must be gone from the stored path. Otherwise
        // adding the plain path below would not be recognised as the same folder and would give a
        // second project.
        m_store->addProject(u"file://"_s + folder + u'/'); // a file URL with a trailing slash
        QCOMPARE(m_store->projects().size(), 1);
        QCOMPARE(project().path, folder);
        QCOMPARE(project().profiles, QStringList{u"ok"_s}); // .env is not UTF-8
        QVERIFY(!project().active.has_value());

        m_store->addProject(folder); // the same folder again
        QCOMPARE(m_store->projects().size(), 1);

        m_store->addProject(dir(u"does-not-exist"_s)); // cannot be listed
        QCOMPARE(m_store->projects().size(), 2);
        // A folder that cannot be listed is still added, just without profiles, so adding a
        // project does not depend on the folder being there at that moment.
        QCOMPARE(project(1).profiles, QStringList{});
        QVERIFY(!project(1).active.has_value());
    }

    // Something other than a regular file in the place of a dotenv file is unreadable: it is
    // not imported, and reading it neither blocks nor exhausts memory.
    void importSkipsSpecialFiles_data() { addSpecialFileRows(); }

    // The special file stands in three places at once: as .env, as a profile and as the first
    // example file. One regular profile and one regular example file are left to show that the
    // rest of the folder is still used.
    void importSkipsSpecialFiles()
    {
        QFETCH(QString, kind);
        const QString folder = makeFolder(u"hostile"_s, {{u".env.local"_s, "A=1\n"}});
        QVERIFY(makeSpecialFile(folder + u"/.env"_s, kind));
        QVERIFY(makeSpecialFile(folder + u"/.env.staging"_s, kind));
        QVERIFY(makeSpecialFile(folder + u"/.env.example"_s, kind));
        writeFile(folder + u"/.env.sample"_s, "A=\nB=\n");

        m_store->addProject(folder);

        QCOMPARE(project().profiles, QStringList{u"local"_s});
        QVERIFY(!project().active.has_value());
        // Forced: what stands at .env is not text, so an unforced switch asks first.
        QCOMPARE(m_store->switchProfile(u"local"_s, project().id, true),
                 kind == u"directory" ? SwitchOutcome::failed : SwitchOutcome::switched);
        // The example file in the way is passed over for the next one.
        if (kind != u"directory") {
            // .env.sample asks for A and B, and the active profile "local" now holds A=1, which
            // leaves B. After a directory the switch has failed and no profile is active, so
            // nothing is compared.
            QCOMPARE(warnings().missing, QStringList{u"B"_s});
        }
    }

    // Whatever is at .env that cannot be read as text counts as edited, active profile or not:
    // a warning, and a switch asks first. A directory is left out: no switch replaces it.
    void unreadableEnvFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withActive");
        QTest::addColumn<bool>("unreadable");
        // Both loops together give 16 rows: seven unreadable kinds and the directory, once with
        // and once without an active profile.
        for (const bool withActive : {true, false}) {
            const char* active = withActive ? "active profile" : "no active profile";
            for (const char* kind : {"not UTF-8", "mode 000", "16 MiB + 1 byte", "named pipe",
                                     "socket", "link to /dev/zero", "link to nothing"}) {
                QTest::addRow("%s, %s", kind, active)
                    << QString::fromLatin1(kind) << withActive << true;
            }
            QTest::addRow("directory, %s", active) << u"directory"_s << withActive << false;
        }
    }

    void unreadableEnvFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, withActive);
        QFETCH(bool, unreadable);
        if (withActive) {
            addTwoProfileProject();
            // The import made "default" active. Removing .env now clears its place for the odd
            // entry without changing which profile is active.
            QVERIFY(QFile::remove(EnvFile::envPath(project().path)));
        } else {
            m_store->addProject(makeFolder(u"app"_s, {{u".env.staging"_s, "A=2\n"}}));
        }
        // The imported file is a warning of its own; here only .env is looked at.
        QVERIFY(QFile::remove(project().path + u"/.env.staging"_s));
        const QUuid id = project().id;
        const std::optional<QString> active = project().active;
        QCOMPARE(active.has_value(), withActive);
        const QString env = EnvFile::envPath(project().path);
        QVERIFY(putAtEnv(env, kind));
        // Taken before any call that could touch .env, to show later that a refused switch left
        // the same entry with its mode, inode and size.
        const QByteArray before = entryOf(env);
        // Root reads files of mode 000; the checks below must meet what a user meets.
        const FilePermissionsEnforced asUser;
        // The kind is tested first because opening .env plainly would hang on the row with the
        // named pipe.
        if (kind == u"mode 000" && QFile(env).open(QIODevice::ReadOnly)) {
            QSKIP("this process reads files of mode 000 even without its file capabilities");
        }

        QVERIFY(refreshed());
        QCOMPARE(warnings().unreadable, unreadable);
        QVERIFY(!warnings().edited); // one line for one file
        QCOMPARE(m_store->hasWarnings(), unreadable);
        QCOMPARE(m_store->envFileEdited(project()), unreadable);
        // There is no text that could be taken over, so the active profile must keep "A=1\n".
        // Storing an empty or broken text here would destroy the one good copy.
        m_store->saveEnvEdits(project().id); // no text to keep
        if (withActive) {
            QCOMPARE(stored(project(), *active), u"A=1\n"_s);
        }

        // An unreadable file asks first, since a switch would destroy something the user has not
        // been shown. For a directory the question would be pointless, because no answer makes the
        // switch possible.
        QCOMPARE(m_store->switchProfile(u"staging"_s, id, false),
                 unreadable ? SwitchOutcome::unsavedEdits : SwitchOutcome::failed);
        QCOMPARE(entryOf(env), before);
        QCOMPARE(project().active, active);

        const SwitchOutcome forced = m_store->switchProfile(u"staging"_s, id, true);
        if (!unreadable) {
            QCOMPARE(forced, SwitchOutcome::failed);
            return;
        }
        QCOMPARE(forced, SwitchOutcome::switched);
        // The entry is now a regular file for its owner alone, whatever stood there before. A link
        // to /dev/zero or to nothing was replaced and not written through.
        QVERIFY(entryOf(env).startsWith("mode 100600 "));
        QCOMPARE(readFile(env), QByteArray("A=2\n"));
        QCOMPARE(project().active, std::optional(u"staging"_s));
        QCOMPARE(warnings(), Warnings{});
    }

    void switching()
    {
        const Project added = addTwoProfileProject();
        const QString env = EnvFile::envPath(added.path);

        // .env still holds "A=1\n", the text of the active profile, so there is nothing to lose
        // and the unforced switch goes ahead.
        QCOMPARE(m_store->switchProfile(u"staging"_s, added.id, false), SwitchOutcome::switched);
        QCOMPARE(readFile(env), QByteArray("A=2\n"));
        QCOMPARE(project().active, std::optional(u"staging"_s));
        XdgPreferenceStore preferences(dir(u"config"_s));
        QCOMPARE(loadPersistedProjects(preferences).projects.first().active,
                 std::optional(u"staging"_s));

        // The active profile "staging" has "A=2\n", so the extra line is an edit. The unforced
        // switch must leave the file and the active profile alone; the forced one after it drops
        // the line.
        writeFile(env, "A=2\nEDIT=1\n");
        QCOMPARE(m_store->switchProfile(u"default"_s, added.id, false),
                 SwitchOutcome::unsavedEdits);
        QCOMPARE(readFile(env), QByteArray("A=2\nEDIT=1\n"));
        QCOMPARE(project().active, std::optional(u"staging"_s));

        QCOMPARE(m_store->switchProfile(u"default"_s, added.id, true), SwitchOutcome::switched);
        QCOMPARE(readFile(env), QByteArray("A=1\n"));

        // Another normalisation of the same text is other bytes for whatever reads .env.
        QVERIFY(m_store->saveProfile(u"N=caf\u00e9\n"_s, u"default"_s, project().id));
        // The stored text has the accented letter as one code point, bytes C3 A9. The file has a
        // plain e and a combining accent, bytes 65 CC 81. They look the same and are equal after
        // normalisation, so this passes only if the comparison is made on unnormalised text.
        writeFile(env, u"N=cafe\u0301\n"_s.toUtf8());
        QVERIFY(m_store->envFileEdited(project()));
        QCOMPARE(m_store->switchProfile(u"staging"_s, added.id, false),
                 SwitchOutcome::unsavedEdits);
        QCOMPARE(readFile(env), u"N=cafe\u0301\n"_s.toUtf8());
        QVERIFY(m_store->saveEnvEdits(added.id));
        QCOMPARE(stored(project(), u"default"_s), u"N=cafe\u0301\n"_s);
        // After saveEnvEdits the stored text equals .env, so the same unforced switch that was
        // refused above now goes through.
        QCOMPARE(m_store->switchProfile(u"staging"_s, added.id, false), SwitchOutcome::switched);

        // Forcing answers the question about edits and nothing else: an id that belongs to no
        // project still fails.
        QCOMPARE(m_store->switchProfile(u"staging"_s, QUuid::createUuid(), true),
                 SwitchOutcome::failed);
    }

    // With no active profile there is no text to compare .env with, so a readable file does not
    // count as edited, and even an unforced switch replaces it. An unreadable one is treated
    // otherwise, as unreadableEnvFile shows.
    void switchWithoutActiveProceeds()
    {
        const QString folder = makeFolder(u"noactive"_s, {{u".env.staging"_s, "A=2\n"}});
        m_store->addProject(folder);
        writeFile(EnvFile::envPath(folder), "whatever the file holds\n");
        QCOMPARE(m_store->switchProfile(u"staging"_s, project().id, false),
                 SwitchOutcome::switched);
        QCOMPARE(readFile(EnvFile::envPath(folder)), QByteArray("A=2\n"));
    }

    // Each row breaks another part of a switch: finding the profile's text, reading it as text,
    // putting the new file in place, and reaching the folder at all.
    void switchFailures_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addRow("keyring item vanished") << u"item"_s;
        QTest::addRow("keyring item not UTF-8") << u"latin1"_s;
        QTest::addRow(".env is a directory") << u"directory"_s;
        QTest::addRow("folder gone") << u"folder"_s;
    }

    void switchFailures()
    {
        QFETCH(QString, breakage);
        const Project added = addTwoProfileProject();
        const QString env = EnvFile::envPath(added.path);
        if (breakage == u"item") {
            // Deletes the item behind the store's back, while its list still names the profile.
            ProfileStorage::deleteProfileText(m_secrets, added.id, u"staging"_s);
        } else if (breakage == u"latin1") {
            QVERIFY(m_secrets.write(QString::fromUtf16(ProfileStorage::profileService),
                                    ProfileStorage::profileAccount(added.id, u"staging"_s),
                                    latin1Text));
        } else if (breakage == u"directory") {
            QFile::remove(env);
            // The directory gets something inside it because an empty one could be removed without
            // loss. With content, it must stay exactly as it is.
            QDir().mkpath(env + u"/inside"_s);
        } else {
            QDir(added.path).removeRecursively();
        }
        // Covers the whole temporary directory, so it catches a temporary file left behind and
        // also a project list that was rewritten for a switch that did not happen.
        const QMap<QString, QByteArray> before = snapshot(m_root->path());
        QSignalSpy projectsChanged(m_store.get(), &Store::projectsChanged);

        QCOMPARE(m_store->switchProfile(u"staging"_s, added.id, false), SwitchOutcome::failed);

        QCOMPARE(project().active, std::optional(u"default"_s));
        // Nothing changed, so nothing may be announced. A signal here would make a window redraw
        // for a switch that failed.
        QCOMPARE(projectsChanged.size(), 0);
        QCOMPARE(snapshot(m_root->path()), before); // no temporary file left behind
        if (breakage == u"latin1") {
            QCOMPARE(storedBytes(added, u"staging"_s), std::optional(latin1Text));
        }
    }

    // Edits in .env are kept only for a switch that can happen: one to bytes that are not text
    // keeps nothing, and leaves the active profile's text as it was.
    void switchToNotTextKeepsNoEdits_data()
    {
        // The three ways to treat edits in .env when switching. The expected outcome is the same
        // for all, because the text of the new profile has to be good before the edits are looked
        // at.
        QTest::addColumn<EnvEdits>("edits");
        QTest::addRow("save edits") << EnvEdits::save;
        QTest::addRow("discard edits") << EnvEdits::discard;
        QTest::addRow("refuse edits") << EnvEdits::refuse;
    }

    void switchToNotTextKeepsNoEdits()
    {
        QFETCH(EnvEdits, edits);
        const Project added = addTwoProfileProject();
        QVERIFY(m_secrets.write(QString::fromUtf16(ProfileStorage::profileService),
                                ProfileStorage::profileAccount(added.id, u"staging"_s),
                                latin1Text));
        const QString env = EnvFile::envPath(added.path);
        writeFile(env, "A=edited\n");
        // Taken after the edit, so it describes .env as it now is. The switch must then fail
        // because of the profile's bytes, and not because .env changed since it was looked at.
        const EnvBasis seen = m_store->envBasis(added.id);

        // With EnvEdits::refuse the answer is failed and not unsavedEdits, although .env is
        // edited: asking about edits makes no sense for a switch that cannot happen.
        QCOMPARE(m_store->switchProfile(u"staging"_s, added.id, edits, seen),
                 SwitchOutcome::failed);

        QCOMPARE(readFile(env), QByteArray("A=edited\n"));
        // For the row that saves edits this is the point that counts: "A=edited\n" must not have
        // replaced the text of "default" before the switch failed.
        QCOMPARE(stored(added, u"default"_s), u"A=1\n"_s);
        QCOMPARE(storedBytes(added, u"staging"_s), std::optional(latin1Text));
        QCOMPARE(project().active, std::optional(u"default"_s));
    }

    void newEnvFileIsPrivate_data()
    {
        QTest::addColumn<bool>("symbolicLink");
        QTest::addRow("old file 0644") << false;
        QTest::addRow("old file a symbolic link") << true;
    }

    // The link leads to "elsewhere.txt", which is not named as a dotenv file, so it has to be
    // replaced by a new file. envFileKeepsWhoMayRead covers links that are kept.
    void newEnvFileIsPrivate()
    {
        QFETCH(bool, symbolicLink);
        const Project added = addTwoProfileProject();
        const QString env = EnvFile::envPath(added.path);
        const QString target = dir(u"elsewhere.txt"_s);
        if (symbolicLink) {
            writeFile(target, "A=1\n");
            QFile::remove(env);
            QVERIFY(QFile::link(target, env));
        } else {
            QVERIFY(::chmod(QFile::encodeName(env).constData(), 0644) == 0);
        }

        QCOMPARE(m_store->switchProfile(u"staging"_s, added.id, false), SwitchOutcome::switched);

        // The word struct is needed because stat is also the name of a function. The braces set
        // all fields to zero.
        struct stat status
        {};
        // With lstat, a .env that is still a link shows up as one, and the check for a regular
        // file fails. stat would describe the target and hide that.
        QCOMPARE(::lstat(QFile::encodeName(env).constData(), &status), 0);
        QVERIFY(S_ISREG(status.st_mode));
        // The mask removes the file type and keeps the permission bits together with setuid,
        // setgid and sticky, so a leftover special bit would fail the comparison too.
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
        QCOMPARE(readFile(env), QByteArray("A=2\n"));
        if (symbolicLink) {
            QCOMPARE(readFile(target), QByteArray("A=1\n"));
        }
    }

    // .env is replaced whole, and keeps who may read it: a new one is its owner's alone, one
    // that was keeps its mode unless others could read it, and a link to a shared file stays a
    // link while the file it leads to takes the text.
    void envFileKeepsWhoMayRead_data()
    {
        // before says what stands at .env, mode is the mode of the file the text ends up in,
        // modeAfter the one it has after the switch, and madePrivate tells whether
        // envFileMadePrivate is expected.
        QTest::addColumn<QString>("before"); // none, file, link, relative link, chain
        QTest::addColumn<mode_t>("mode");
        QTest::addColumn<mode_t>("modeAfter");
        QTest::addColumn<bool>("madePrivate");
        QTest::addRow("no .env yet") << u"none"_s << mode_t(0) << mode_t(0600) << false;
        QTest::addRow("0600") << u"file"_s << mode_t(0600) << mode_t(0600) << false;
        QTest::addRow("0640") << u"file"_s << mode_t(0640) << mode_t(0640) << false;
        QTest::addRow("0660") << u"file"_s << mode_t(0660) << mode_t(0660) << false;
        // The owner's read and write bits are added to what was there: 0400 becomes 0600, and 0040
        // in the next row becomes 0640.
        QTest::addRow("0400, read and write for the owner")
            << u"file"_s << mode_t(0400) << mode_t(0600) << false;
        QTest::addRow("0040, read and write for the owner")
            << u"file"_s << mode_t(0040) << mode_t(0640) << false;
        QTest::addRow("0700, setuid dropped")
            << u"file"_s << mode_t(04700) << mode_t(0700) << false;
        // Once others can read the file, the mode becomes 0600, and the group loses its access
        // with them: 0644 gives 0600, not 0640. The bit 0004 decides this, so 0604 is made private
        // while 0602, which lets others write but not read, stays as it is.
        QTest::addRow("0644") << u"file"_s << mode_t(0644) << mode_t(0600) << true;
        QTest::addRow("0444") << u"file"_s << mode_t(0444) << mode_t(0600) << true;
        QTest::addRow("0604, others only") << u"file"_s << mode_t(0604) << mode_t(0600) << true;
        QTest::addRow("0602, others may write")
            << u"file"_s << mode_t(0602) << mode_t(0602) << false;
        QTest::addRow("a link to a 0644 file") << u"link"_s << mode_t(0644) << mode_t(0600) << true;
        QTest::addRow("a relative link to a 0640 file")
            << u"relative link"_s << mode_t(0640) << mode_t(0640) << false;
        QTest::addRow("a link to a link to a 0640 file")
            << u"chain"_s << mode_t(0640) << mode_t(0640) << false;
    }

    void envFileKeepsWhoMayRead()
    {
        QFETCH(QString, before);
        QFETCH(mode_t, mode);
        QFETCH(mode_t, modeAfter);
        QFETCH(bool, madePrivate);
        const Project added = addTwoProfileProject();
        const QString env = EnvFile::envPath(added.path);
        // This folder stands beside the project's folder "app", so that "../team/shared.env" leads
        // to it from .env.
        const QString shared = dir(u"team"_s);
        QVERIFY(QDir().mkpath(shared));
        const QString target = shared + u"/shared.env"_s;
        // The path of the file that should receive the text: .env itself, or for the link rows the
        // file at the end of the links.
        QString written = env;
        if (before == u"none") {
            QVERIFY(QFile::remove(env));
        } else if (before != u"file") {
            QVERIFY(QFile::remove(env));
            written = target;
            writeFile(target, "A=1\n");
            if (before == u"link") {
                QVERIFY(QFile::link(target, env));
            } else if (before == u"relative link") {
                QVERIFY(QFile::link(u"../team/shared.env"_s, env));
            } else {
                // The chain runs from .env to middle.env to shared.env. The first link is absolute
                // and the second relative to its own folder, so both forms have to be resolved on
                // the way.
                QVERIFY(QFile::link(u"shared.env"_s, shared + u"/middle.env"_s));
                QVERIFY(QFile::link(shared + u"/middle.env"_s, env));
            }
        }
        if (mode != 0) {
            // Set explicitly, because the mode of a new file depends on the umask of whoever runs
            // the tests. The row without a .env has mode 0 and skips this, as there is no file
            // yet.
            QCOMPARE(::chmod(QFile::encodeName(written).constData(), mode), 0);
        }
        QSignalSpy told(m_store.get(), &Store::envFileMadePrivate);

        QCOMPARE(m_store->switchProfile(u"staging"_s, added.id, true), SwitchOutcome::switched);

        QCOMPARE(readFile(env), QByteArray("A=2\n"));
        QCOMPARE(readFile(written), QByteArray("A=2\n"));
        // The two paths differ just in the link rows, so this asks for a link that is still a link
        // there, and for a plain file in the others.
        QCOMPARE(QFileInfo(env).isSymLink(), written != env);
        struct stat status = {};
        QCOMPARE(::lstat(QFile::encodeName(written).constData(), &status), 0);
        QVERIFY(S_ISREG(status.st_mode));
        QCOMPARE(status.st_mode & 07777, modeAfter);
        QCOMPARE(told.size(), madePrivate ? 1 : 0);
        if (madePrivate) {
            // The signal names .env even when the mode was changed on the file behind a link,
            // because .env is the path the user knows.
            QCOMPARE(told.first().first().toString(), env);
        }
        // The temporary file was written beside the file it replaced, and is gone.
        QCOMPARE(QDir(added.path).entryList({u".env*"_s}, QDir::AllEntries | QDir::Hidden),
                 (QStringList{u".env"_s, u".env.staging"_s}));
        // The folder is listed in reversed name order, so "shared.env" comes before "middle.env".
        // A temporary file left beside the target would make the list longer.
        QStringList sharedAfter{u"shared.env"_s};
        if (before == u"chain") {
            sharedAfter.append(u"middle.env"_s);
        }
        if (written == target) {
            QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::Reversed),
                     sharedAfter);
        }
        QVERIFY(QDir(shared).removeRecursively());
    }

    // The group a team reads .env as stays its group.
    void envFileKeepsItsGroup()
    {
        // Root may give a file to any group number, even one that no group has, so a number
        // different from its own is enough here.
        gid_t other = ::getegid() + 1000;
        if (::geteuid() != 0) {
            // The first getgroups call gives the number of groups, and the second fills the list.
            // An ordinary user may hand a file just to a group they are in, so a second membership
            // is looked for.
            std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
            ::getgroups(static_cast<int>(groups.size()), groups.data());
            const auto found = std::find_if(groups.cbegin(), groups.cend(),
                                            [](gid_t group) { return group != ::getegid(); });
            if (found == groups.cend()) {
                QSKIP("the user is in no second group to give .env");
            }
            other = *found;
        }
        const Project added = addTwoProfileProject();
        const QByteArray env = QFile::encodeName(EnvFile::envPath(added.path));
        // An owner of -1 tells chown to leave the owner as it is, so an ordinary user is not
        // refused for trying to change it.
        QCOMPARE(::chown(env.constData(), static_cast<uid_t>(-1), other), 0);
        QCOMPARE(::chmod(env.constData(), 0640), 0);

        QCOMPARE(m_store->switchProfile(u"staging"_s, added.id, true), SwitchOutcome::switched);

        struct stat status = {};
        QCOMPARE(::stat(env.constData(), &status), 0);
        // A new file would normally get the group of the process. Finding the other group means it
        // was set on the replacement, and with mode 0640 the team can still read .env.
        QCOMPARE(status.st_gid, other);
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
        QCOMPARE(readFile(QFile::decodeName(env)), QByteArray("A=2\n"));
    }

    // A link that does not lead to a regular dotenv file is replaced by a file, and whatever it
    // leads to is left alone: a cloned repository's .env may point anywhere.
    void envFileLinkNotWrittenThrough_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QByteArray>("file"); // what the link leads to holds, created when set
        // .env points at itself, so following it does not end at a file. A resolver without a
        // limit or a check for repeats would not return.
        QTest::addRow("a loop") << u".env"_s << QByteArray();
        // middle.env exists, but it is a link to nothing.env, which does not. The name at the end
        // looks right, and still no file may be created there.
        QTest::addRow("a chain that ends at nothing") << u"../team/middle.env"_s << QByteArray();
        QTest::addRow("into a folder that is not there") << u"gone/shared.env"_s << QByteArray();
        // An existing regular file that a plain write through the link would overwrite. Its name
        // is what keeps it from being treated as a shared dotenv file.
        QTest::addRow("a file that is not named as a dotenv file")
            << u"../team/authorized_keys"_s << QByteArray("ssh-ed25519 AAAA\n");
        QTest::addRow("a folder named as one") << u"../team/folder.env"_s << QByteArray();
    }

    void envFileLinkNotWrittenThrough()
    {
        QFETCH(QString, link);
        QFETCH(QByteArray, file);
        const Project added = addTwoProfileProject();
        const QString env = EnvFile::envPath(added.path);
        const QString team = dir(u"team"_s);
        // Both helpers are made in every row, although one row uses each. The snapshot of the
        // folder then shows that neither was touched.
        QVERIFY(QDir().mkpath(team + u"/folder.env"_s));
        QVERIFY(QFile::link(u"nothing.env"_s, team + u"/middle.env"_s));
        if (!file.isEmpty()) {
            writeFile(team + u"/authorized_keys"_s, file);
        }
        QVERIFY(QFile::remove(env));
        QVERIFY(QFile::link(link, env));
        const QMap<QString, QByteArray> teamBefore = snapshot(team);
        QSignalSpy told(m_store.get(), &Store::envFileMadePrivate);

        QCOMPARE(m_store->switchProfile(u"staging"_s, added.id, true), SwitchOutcome::switched);

        QVERIFY(!QFileInfo(env).isSymLink());
        QVERIFY(entryOf(env).startsWith("mode 100600 "));
        QCOMPARE(readFile(env), QByteArray("A=2\n"));
        QCOMPARE(snapshot(team), teamBefore);
        // No file changed from readable to private here. The link was replaced by a new file, so
        // there is nothing to tell the user.
        QCOMPARE(told.size(), 0);
        QVERIFY(QDir(team).removeRecursively());
    }

    void readersSeeWholeFiles()
    {
        // The two texts differ in their letter and their length, and they are large enough for a
        // write in several steps to be caught halfway. A mixed, cut or empty read equals neither
        // of them.
        const QByteArray first = QByteArray("A=") + QByteArray(64 * 1024, 'a') + '\n';
        const QByteArray second = QByteArray("B=") + QByteArray(96 * 1024, 'b') + '\n';
        const QString folder =
            makeFolder(u"race"_s, {{u".env"_s, first}, {u".env.other"_s, second}});
        m_store->addProject(folder);
        const QUuid id = project().id;
        const QString env = EnvFile::envPath(folder);

        // Written by this thread and read by the other one, hence atomic.
        std::atomic<bool> done = false;
        QFuture<int> torn = QtConcurrent::run([&] {
            int bad = 0;
            while (!done) {
                const QByteArray seen = readFile(env);
                // An empty result counts as torn too, so the test also catches a moment in which
                // .env is missing or truncated between two switches.
                if (seen != first && seen != second) {
                    ++bad;
                }
            }
            return bad;
        });
        // "default" is active at the start, so the first switch goes to "other" and the following
        // ones alternate. That way each of the 100 switches puts other bytes in place.
        for (int i = 0; i < 100; ++i) {
            QCOMPARE(m_store->switchProfile(i % 2 ? u"default"_s : u"other"_s, id, true),
                     SwitchOutcome::switched);
        }
        // Must come before result, which waits for the reader to end. The other way round, the two
        // would wait for each other.
        done = true;
        QCOMPARE(torn.result(), 0);
    }

    // A copy that a process which died left beside .env goes at the next write of .env; a young
    // one may belong to a write in progress, and a name that is not of that form is not ours.
    void staleTemporaryFiles_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("removed");
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The ages of 120 and 10 seconds lie on both sides of the limit without fixing it here.
        // They are far enough apart that a slow machine does not push the young file over it.
        QTest::addRow("two minutes old") << uuid << 120 << true;
        QTest::addRow("a day old, upper-case") << uuid.toUpper() << 86400 << true;
        QTest::addRow("ten seconds old") << uuid << 10 << false;
        QTest::addRow("just written") << uuid << 0 << false;
        // Old enough to go, but "notes" is no UUID, so the file may belong to somebody else and
        // stays.
        QTest::addRow("old, but no UUID") << u"notes"_s << 120 << false;
    }

    void staleTemporaryFiles()
    {
        QFETCH(QString, suffix);
        QFETCH(int, ageSeconds);
        QFETCH(bool, removed);
        const Project added = addTwoProfileProject();
        const QString copy = EnvFile::envPath(added.path) + u".quorvel-"_s + suffix;
        writeFile(copy, "A=1\n");
        // Sets the age through the file's times and not by waiting. The array holds the access
        // time first and the modification time second, and both get the same value.
        const timespec age = {::time(nullptr) - ageSeconds, 0};
        const timespec times[2] = {age, age};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);

        // The clean-up has no call of its own; it is a by-product of writing .env, so an ordinary
        // switch is what sets it off.
        QCOMPARE(m_store->switchProfile(u"staging"_s, added.id, false), SwitchOutcome::switched);

        QCOMPARE(QFileInfo::exists(copy), !removed);
        QCOMPARE(readFile(EnvFile::envPath(added.path)), QByteArray("A=2\n"));
    }

    // A file saved with a byte-order mark is written back byte for byte, counts as unedited, and
    // its first key is still a key.
    void byteOrderMarkSurvivesSwitches()
    {
        // The literal is in two parts because a hexadecimal escape takes in all the hex digits
        // that follow: written together, \xBF and the A of "A=1" would be read as one escape.
        const QByteArray marked = "\xEF\xBB\xBF"
                                  "A=1\n";
        const QString folder = makeFolder(
            u"marked"_s,
            {{u".env"_s, marked}, {u".env.staging"_s, "A=2\n"}, {u".env.example"_s, "A=\n"}});
        m_store->addProject(folder);
        const QUuid id = project().id;
        const QString account = ProfileStorage::profileAccount(id, u"default"_s);
        // Read straight from the keyring, so that it shows the mark being stored with the text. If
        // it were dropped on import, writing .env back could not restore the same bytes.
        QCOMPARE(m_secrets.read(QString::fromUtf16(ProfileStorage::profileService), account).secret,
                 std::optional(marked));

        QCOMPARE(m_store->switchProfile(u"staging"_s, id, false), SwitchOutcome::switched);
        QCOMPARE(m_store->switchProfile(u"default"_s, id, false), SwitchOutcome::switched);

        QCOMPARE(readFile(EnvFile::envPath(folder)), marked);
        QVERIFY(!m_store->envFileEdited(project()));
        QVERIFY(!warnings().edited);
        // The example file asks for A. If the mark were taken as part of the first key, A would be
        // reported as missing although it is there.
        QCOMPARE(warnings().missing, QStringList{});
    }

    void saveProfile()
    {
        const Project added = addTwoProfileProject();
        QSignalSpy revision(m_store.get(), &Store::revisionChanged);
        QSignalSpy projectsChanged(m_store.get(), &Store::projectsChanged);

        QVERIFY(m_store->saveProfile(u"A=3\n"_s, u"staging"_s, added.id)); // inactive: text only
        // The revision starts at 0 and goes up by one with each successful save, for an inactive
        // profile too, so views of its text know that they must read again.
        QCOMPARE(m_store->revision(), 1);
        QCOMPARE(projectsChanged.size(), 0);
        QCOMPARE(stored(added, u"staging"_s), u"A=3\n"_s);
        QCOMPARE(readFile(EnvFile::envPath(added.path)), QByteArray("A=1\n"));

        QVERIFY(m_store->saveProfile(u"NEW=1\n"_s, u"preview"_s, added.id)); // a new profile
        QCOMPARE(m_store->revision(), 2);
        QCOMPARE(projectsChanged.size(), 1);
        // A new profile goes to the end of the list, so "preview" comes after "staging" and the
        // list is not sorted again as it was on import.
        QCOMPARE(project().profiles, (QStringList{u"default"_s, u"staging"_s, u"preview"_s}));

        // When the active profile is saved, .env is written along with the keyring. Otherwise the
        // file would differ from its profile and count as edited.
        QVERIFY(m_store->saveProfile(u"A=10\n"_s, u"default"_s, added.id)); // active: .env too
        QCOMPARE(readFile(EnvFile::envPath(added.path)), QByteArray("A=10\n"));
        QVERIFY(!warnings().edited);
        QCOMPARE(revision.size(), 3);

        Project gone = added;
        // A random id belongs to no project. The save must be refused before the keyring is
        // written, or an item would remain that no project leads to.
        gone.id = QUuid::createUuid();
        QVERIFY(!m_store->saveProfile(u"X=1\n"_s, u"default"_s, gone.id));
        QCOMPARE(m_store->revision(), 3);
        // Nothing is left in the keyring for a project that is not there.
        QCOMPARE(stored(gone, u"default"_s), u"<none>"_s);
    }

    void saveEnvEdits()
    {
        const Project added = addTwoProfileProject();
        writeFile(EnvFile::envPath(added.path), "A=1\nEDITED=yes\n");
        // The file was changed from outside, so the warnings have to be computed again before they
        // can show it.
        QVERIFY(refreshed());
        QVERIFY(warnings().edited);
        m_store->saveEnvEdits(added.id);
        QCOMPARE(stored(added, u"default"_s), u"A=1\nEDITED=yes\n"_s);
        // No refresh is asked for in between: saveEnvEdits itself takes the warning away before it
        // returns.
        QVERIFY(!warnings().edited);
    }

    void warningsOfOneProject_data()
    {
        // The expected values list the first three members of Warnings in order: edited, missing
        // and notIgnored. The others keep their defaults.
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("activeText"); // "<none>": the keyring item is gone
        QTest::addColumn<bool>("gitRepository");
        QTest::addColumn<QByteArray>("gitignore");
        QTest::addColumn<Warnings>("expected");
        QTest::addRow("clean, ignored") << Files{{u".env"_s, "A=1\n"}, {u".env.example"_s, "A=\n"}}
                                        << u"A=1\n"_s << true << QByteArray(".env\n") << Warnings{};
        QTest::addRow("trailing newline is an edit")
            << Files{{u".env"_s, "A=1\n\n"}} << u"A=1\n"_s << false << QByteArray()
            << Warnings{true, {}, false};
        // The example names C, B and A, and the profile has B. The answer is A and C in sorted
        // order, not in the order of the example.
        QTest::addRow("missing keys sorted")
            << Files{{u".env"_s, "B=1\n"}, {u".env.example"_s, "C=\nB=\nA=\n"}} << u"B=1\n"_s
            << false << QByteArray() << Warnings{false, {u"A"_s, u"C"_s}, false};
        QTest::addRow("sample used when example is not UTF-8")
            << Files{{u".env"_s, "B=1\n"},
                     {u".env.example"_s, "X=\xff\n"},
                     {u".env.sample"_s, "S=\nB=\n"}}
            << u"B=1\n"_s << false << QByteArray() << Warnings{false, {u"S"_s}, false};
        // With the item gone, the profile counts as having no text. .env then differs from it, and
        // both keys are missing although .env holds A=1: missing keys are looked up in the stored
        // text, not in the file.
        QTest::addRow("item gone, .env not empty")
            << Files{{u".env"_s, "A=1\n"}, {u".env.example"_s, "A=\nB=\n"}} << u"<none>"_s << false
            << QByteArray() << Warnings{true, {u"A"_s, u"B"_s}, false};
        // A missing text and an empty file count as equal, so there is nothing to warn about.
        QTest::addRow("item gone, .env empty")
            << Files{{u".env"_s, ""}} << u"<none>"_s << false << QByteArray() << Warnings{};
        QTest::addRow("not ignored in a work tree")
            << Files{{u".env"_s, "A=1\n"}} << u"A=1\n"_s << true << QByteArray()
            << Warnings{false, {}, true};
        QTest::addRow("outside any work tree")
            << Files{{u".env"_s, "A=1\n"}} << u"A=1\n"_s << false << QByteArray() << Warnings{};
    }

    void warningsOfOneProject()
    {
        QFETCH(Files, files);
        QFETCH(QString, activeText);
        QFETCH(bool, gitRepository);
        QFETCH(QByteArray, gitignore);
        QFETCH(Warnings, expected);
        const QString folder = makeFolder(u"w"_s, files);
        if (gitRepository) {
            QVERIFY(git(folder, {u"init"_s, u"-q"_s}));
            if (!gitignore.isEmpty()) {
                writeFile(folder + u"/.gitignore"_s, gitignore);
            }
        }
        m_store->addProject(folder);
        QCOMPARE(project().active, std::optional(u"default"_s));
        // The import has stored the text of .env, so the keyring item is now deleted or
        // overwritten from outside to bring about the state the row describes.
        if (activeText == u"<none>") {
            ProfileStorage::deleteProfileText(m_secrets, project().id, u"default"_s);
        } else {
            QVERIFY(m_secrets.write(QString::fromUtf16(ProfileStorage::profileService),
                                    ProfileStorage::profileAccount(project().id, u"default"_s),
                                    activeText.toUtf8()));
        }
        QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);
        m_store->refreshWarnings();
        QVERIFY(warningsChanged.wait(10000));
        // One refresh gives one announcement, although edits, missing keys and the answer from git
        // are worked out for it.
        QCOMPARE(warningsChanged.size(), 1);
        QCOMPARE(warnings(), expected);
        QCOMPARE(m_store->hasWarnings(), !expected.isEmpty());
    }

    void warningsWithoutActiveOrEnv()
    {
        const QString folder =
            makeFolder(u"w"_s, {{u".env.staging"_s, "A=1\n"}, {u".env.example"_s, "A=\nB=\n"}});
        QVERIFY(git(folder, {u"init"_s, u"-q"_s}));
        m_store->addProject(folder);
        // The imported file is a warning of its own; here only .env is looked at.
        QVERIFY(QFile::remove(folder + u"/.env.staging"_s));
        QVERIFY(refreshed());
        QCOMPARE(warnings(), Warnings{}); // no active profile, no .env
        writeFile(EnvFile::envPath(folder), "anything\n");
        QVERIFY(refreshed());
        // notIgnored is still computed; the text is no profile's.
        Warnings expected;
        // Git is asked about .env even without an active profile, and "anything\n" is a text no
        // profile has. Edited stays false, since that word is about an active profile.
        expected.notIgnored = true;
        expected.envNotKept = true;
        QCOMPARE(warnings(), expected);
    }

    void envNotKept_data()
    {
        QTest::addColumn<QString>("deleted"); // the profile deleted before the refresh
        // Null and empty differ here: QByteArray() means that .env is removed, and QByteArray("")
        // that it exists with no bytes. The test tells them apart with isNull.
        QTest::addColumn<QByteArray>("env");  // .env's bytes then; empty: no .env
        QTest::addColumn<bool>("envNotKept");
        QTest::addColumn<bool>("edited");
        QTest::addRow("active deleted, .env holds its text")
            << u"default"_s << QByteArray("A=1\n") << true << false;
        // "S=1\n" is the text of "staging", which is still in the keyring, so replacing the file
        // loses nothing and no warning is due.
        QTest::addRow("active deleted, .env holds another profile's text")
            << u"default"_s << QByteArray("S=1\n") << false << false;
        QTest::addRow("active deleted, .env empty")
            << u"default"_s << QByteArray("") << false << false;
        QTest::addRow("active deleted, no .env") << u"default"_s << QByteArray() << false << false;
        // "default" stays active because another profile was deleted, so the changed file counts
        // as an edit and not as a text nobody keeps.
        QTest::addRow("another deleted, .env edited")
            << u"staging"_s << QByteArray("A=2\n") << false << true;
    }

    // After the active profile is deleted, a .env whose text no profile has is the one warning
    // that tells the next switch would lose it; an active profile's edits stay "edited".
    void envNotKept()
    {
        QFETCH(QString, deleted);
        QFETCH(QByteArray, env);
        QFETCH(bool, envNotKept);
        QFETCH(bool, edited);
        const QString folder =
            makeFolder(u"w"_s, {{u".env"_s, "A=1\n"}, {u".env.staging"_s, "S=1\n"}});
        m_store->addProject(folder);
        // An imported file left in the folder is a warning of its own and would make hasWarnings
        // true in every row.
        QVERIFY(QFile::remove(folder + u"/.env.staging"_s));
        QVERIFY(m_store->deleteProfile(deleted, project().id));
        if (env.isNull()) {
            QVERIFY(QFile::remove(EnvFile::envPath(folder)));
        } else {
            writeFile(EnvFile::envPath(folder), env);
        }
        QVERIFY(refreshed());
        QCOMPARE(warnings().envNotKept, envNotKept);
        QCOMPARE(warnings().edited, edited);
        QCOMPARE(m_store->hasWarnings(), envNotKept || edited);
    }

    void keepEnvAsProfile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before"); // what happens between the look and the keep
        QTest::addColumn<int>("refusal");    // a StoreRefusal; -1: kept
        // The column is an int so that -1 can stand for "kept"; the refusals are converted to the
        // same type to share it.
        const auto refused = [](StoreRefusal refusal) { return static_cast<int>(refusal); };
        QTest::addRow("kept") << u"kept"_s << QString() << -1;
        QTest::addRow("name taken")
            << u"staging"_s << QString() << refused(StoreRefusal::nameTaken);
        QTest::addRow("two dots") << u".."_s << QString() << refused(StoreRefusal::invalidName);
        QTest::addRow(".env changed meanwhile")
            << u"kept"_s << u"edit .env"_s << refused(StoreRefusal::envChanged);
        QTest::addRow("a profile made active meanwhile")
            << u"kept"_s << u"switch"_s << refused(StoreRefusal::activeProfile);
    }

    // .env's text, which no profile has, becomes a new active profile only as the user saw it
    // and only while no profile is active.
    void keepEnvAsProfile()
    {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(int, refusal);
        const QString folder =
            makeFolder(u"w"_s, {{u".env"_s, "A=1\n"}, {u".env.staging"_s, "S=1\n"}});
        m_store->addProject(folder);
        QVERIFY(m_store->deleteProfile(u"default"_s, project().id));
        // Stands for what the user was looking at when they decided. Whatever happens below comes
        // after it, so the store can notice that .env is no longer the same.
        const QByteArray seen = m_store->envFileFingerprint(project().id);
        if (before == u"edit .env") {
            writeFile(EnvFile::envPath(folder), "A=1\nMORE=1\n");
        } else if (before == u"switch") {
            // Here .env changes and a profile becomes active at the same time. The expected
            // refusal is activeProfile, so that is checked before the fingerprint.
            QCOMPARE(m_store->switchProfile(u"staging"_s, project().id, true),
                     SwitchOutcome::switched);
        }
        const Project was = project();

        QCOMPARE(m_store->keepEnvAsProfile(name, project().id, seen), refusal < 0);
        // A missing refusal is turned into -1, the same value the table uses for "kept", so one
        // comparison covers both results.
        QCOMPARE(m_store->lastRefusal() ? static_cast<int>(*m_store->lastRefusal()) : -1, refusal);
        if (refusal >= 0) {
            QCOMPARE(project(), was);
            // After a refusal the name has a text just if it was a profile before, as "staging" is
            // in the row with the name that is taken. No new item may remain in the keyring.
            QCOMPARE(m_store->readProfile(was.id, name).text.has_value(),
                     was.profiles.contains(name));
            return;
        }
        QCOMPARE(project().profiles, (QStringList{u"staging"_s, name}));
        // The kept profile becomes active at once. Its text is what .env holds, so the file needs
        // no change and the warning ends.
        QCOMPARE(project().active, std::optional(name));
        QCOMPARE(m_store->readProfile(was.id, name).text, std::optional(u"A=1\n"_s));
        QCOMPARE(readFile(EnvFile::envPath(folder)), QByteArray("A=1\n"));
        QVERIFY(refreshed());
        QVERIFY(!warnings().envNotKept && !warnings().edited);
    }

    // check-ignore calls a tracked .env "not ignored" whatever .gitignore says; the warning
    // names what is so.
    void gitWarnings_data()
    {
        QTest::addColumn<bool>("gitRepository");
        QTest::addColumn<QByteArray>("gitignore");
        QTest::addColumn<QString>("tracking"); // "", "staged" or "committed"
        QTest::addColumn<bool>("notIgnored");
        QTest::addColumn<bool>("tracked");
        QTest::addRow("ignored") << true << QByteArray(".env\n") << QString() << false << false;
        QTest::addRow("not ignored") << true << QByteArray() << QString() << true << false;
        // A rule in .gitignore has no effect on a file git already tracks. Saying "not ignored"
        // would send the user to a file that already has the line, so just tracked is expected.
        QTest::addRow("committed, listed in .gitignore")
            << true << QByteArray(".env\n") << u"committed"_s << false << true;
        QTest::addRow("committed, not listed")
            << true << QByteArray() << u"committed"_s << false << true;
        QTest::addRow("staged, listed in .gitignore")
            << true << QByteArray(".env\n") << u"staged"_s << false << true;
        QTest::addRow("outside any work tree")
            << false << QByteArray() << QString() << false << false;
    }

    void gitWarnings()
    {
        QFETCH(bool, gitRepository);
        QFETCH(QByteArray, gitignore);
        QFETCH(QString, tracking);
        QFETCH(bool, notIgnored);
        QFETCH(bool, tracked);
        const QString folder = makeFolder(u"g"_s, {{u".env"_s, "A=1\n"}});
        if (gitRepository) {
            QVERIFY(git(folder, {u"init"_s, u"-q"_s}));
        }
        if (!tracking.isEmpty()) {
            // Staged before .gitignore is written, because git refuses to add an ignored file
            // unless it is forced.
            QVERIFY(git(folder, {u"add"_s, u".env"_s}));
        }
        if (tracking == u"committed") {
            // The identity is given on the command line, so the commit works on a machine where
            // git has not been set up.
            QVERIFY(git(folder, {u"-c"_s, u"user.name=T"_s, u"-c"_s, u"user.email=t@example.com"_s,
                                 u"commit"_s, u"-q"_s, u"-m"_s, u"env"_s}));
        }
        if (!gitignore.isEmpty()) {
            writeFile(folder + u"/.gitignore"_s, gitignore);
        }

        m_store->addProject(folder);

        // No refresh is needed here: when addProject returns, the warnings of the new project are
        // already there, with the answer from git included.
        QCOMPARE(warnings().notIgnored, notIgnored);
        QCOMPARE(warnings().tracked, tracked);
        QCOMPARE(m_store->hasWarnings(), notIgnored || tracked);
    }

    void gitMissingMeansNoWarning()
    {
        // The store gets a path where no program is. The git helper of this file still finds the
        // real one, so the folder is a true repository that the store cannot ask about.
        makeStore(u"correct-horse"_s, dir(u"no-git-here"_s));
        const QString folder = makeFolder(u"w"_s, {{u".env"_s, "A=1\n"}});
        QVERIFY(git(folder, {u"init"_s, u"-q"_s}));
        m_store->addProject(folder);
        QVERIFY(!warnings().notIgnored);
        // An answer that cannot be had counts as "ignored". Warning without knowing would alarm
        // everybody who has no git.
        QVERIFY(m_store->envIgnoredByGit(project()));
    }

    // Projects that share a repository are answered together, each as if asked alone. Steps:
    // "init F" makes F a repository, "init F apart G" one whose git directory is G, with a .git
    // file in F as a submodule or linked worktree has; "ignore F" lists .env in F/.gitignore;
    // "track F" stages F/.env; "pass F" makes an empty F/.git, which git passes over for the
    // repository above. Every project's .env exists.
    void gitWarningsOfSeveralProjects_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("projects");
        QTest::addColumn<QStringList>("expected"); // "ignored", "not ignored" or "tracked" each
        QTest::addColumn<bool>("gitMissing");
        QTest::addRow("two projects in one repository, one ignored")
            << QStringList{u"init mono"_s, u"ignore mono/a"_s}
            << QStringList{u"mono/a"_s, u"mono/b"_s} << QStringList{u"ignored"_s, u"not ignored"_s}
            << false;
        // Covers a repository whose top folder is itself a project, together with a folder two
        // levels down. Answers have to be matched to their own project although they come from the
        // same repository.
        QTest::addRow("the repository's own folder and its subfolders")
            << QStringList{u"init mono"_s, u"ignore mono/c"_s, u"track mono/a"_s}
            << QStringList{u"mono"_s, u"mono/a"_s, u"mono/b/deep"_s, u"mono/c"_s}
            << QStringList{u"not ignored"_s, u"tracked"_s, u"not ignored"_s, u"ignored"_s} << false;
        // The rule in outer/.gitignore holds for outer/app, but not for outer/inner/app, because
        // git does not look beyond the top of the nested repository.
        QTest::addRow("a project inside a nested repository")
            << QStringList{u"init outer"_s, u"init outer/inner"_s, u"ignore outer"_s}
            << QStringList{u"outer/app"_s, u"outer/inner/app"_s}
            << QStringList{u"ignored"_s, u"not ignored"_s} << false;
        QTest::addRow("a nested repository whose .git is a file")
            << QStringList{u"init outer"_s, u"init outer/inner apart modules/inner"_s,
                           u"track outer/inner/app"_s}
            << QStringList{u"outer/app"_s, u"outer/inner/app"_s, u"outer/inner/other"_s}
            << QStringList{u"not ignored"_s, u"tracked"_s, u"not ignored"_s} << false;
        QTest::addRow("an empty .git folder inside a repository")
            << QStringList{u"init outer"_s, u"pass outer/sub"_s, u"ignore outer/sub/api"_s,
                           u"track outer/sub/web"_s}
            << QStringList{u"outer/sub/api"_s, u"outer/sub/web"_s, u"outer/sub/docs"_s}
            << QStringList{u"ignored"_s, u"tracked"_s, u"not ignored"_s} << false;
        // A project outside any repository has neither warning, which the test words as "ignored".
        QTest::addRow("a project outside any repository")
            << QStringList{u"init repo"_s} << QStringList{u"repo/app"_s, u"loose"_s}
            << QStringList{u"not ignored"_s, u"ignored"_s} << false;
        QTest::addRow("projects in repositories of their own")
            << QStringList{u"init one"_s, u"init two"_s, u"ignore two"_s, u"init three"_s,
                           u"track three"_s}
            << QStringList{u"one"_s, u"two"_s, u"three"_s}
            << QStringList{u"not ignored"_s, u"ignored"_s, u"tracked"_s} << false;
        QTest::addRow("git missing") << QStringList{u"init mono"_s, u"track mono/a"_s}
                                     << QStringList{u"mono/a"_s, u"mono/b"_s}
                                     << QStringList{u"ignored"_s, u"ignored"_s} << true;
    }

    void gitWarningsOfSeveralProjects()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, projects);
        QFETCH(QStringList, expected);
        QFETCH(bool, gitMissing);
        if (gitMissing) {
            makeStore(u"correct-horse"_s, dir(u"no-git-here"_s));
        }
        for (const QString& project : std::as_const(projects)) {
            // The .env files come first, because the steps that follow may stage them.
            makeFolder(project, {{u".env"_s, "A=1\n"}});
        }
        for (const QString& step : std::as_const(steps)) {
            const QStringList words = step.split(u' ');
            const QString folder = makeFolder(words[1]);
            // Four words mean "init F apart G". Git creates G itself, but the folder above it has
            // to exist.
            if (words.size() == 4) {
                QDir().mkpath(QFileInfo(dir(words[3])).path());
            }
            if (words[0] == u"init" && words.size() == 4) {
                QVERIFY(git(folder, {u"init"_s, u"-q"_s, u"--separate-git-dir"_s, dir(words[3])}));
            } else if (words[0] == u"init") {
                QVERIFY(git(folder, {u"init"_s, u"-q"_s}));
            } else if (words[0] == u"ignore") {
                writeFile(folder + u"/.gitignore"_s, ".env\n");
            } else if (words[0] == u"track") {
                // Forced, so a row may list .env in .gitignore and track it in whichever order it
                // likes.
                QVERIFY(git(folder, {u"add"_s, u"-f"_s, u".env"_s}));
            } else if (words[0] == u"pass") {
                QVERIFY(QDir(folder).mkdir(u".git"_s));
            }
        }
        for (const QString& project : std::as_const(projects)) {
            // Added after all the steps, so the store sees finished repositories and not one that
            // is changing under it.
            QVERIFY(m_store->addProject(dir(project)));
        }

        QVERIFY(refreshed());
        QCOMPARE(m_store->projects().size(), projects.size());
        for (qsizetype i = 0; i < projects.size(); ++i) {
            // project returns a temporary; binding it to a const reference keeps it alive until
            // the end of this pass of the loop.
            const Project& added = project(static_cast<int>(i));
            QVERIFY(added.path.endsWith(u'/' + projects[i]));
            const Warnings found = warnings(static_cast<int>(i));
            // Both flags are turned into one word, with tracked looked at first. The comparison
            // then shows the answer in plain words when it fails.
            const QString answer = found.tracked      ? u"tracked"_s
                                   : found.notIgnored ? u"not ignored"_s
                                                      : u"ignored"_s;
            QCOMPARE(answer, expected[i]);
            // The question put for one project alone must agree with the answer found for all of
            // them together. Tracked counts as not ignored here.
            QCOMPARE(m_store->envIgnoredByGit(added), expected[i] == u"ignored");
        }
    }

    void watcherRefreshesWarnings()
    {
        const QString folder =
            makeFolder(u"w"_s, {{u".env"_s, "A=1\n"}, {u".gitignore"_s, ".env\n"}});
        QVERIFY(git(folder, {u"init"_s, u"-q"_s}));
        m_store->addProject(folder);
        QCOMPARE(warnings(), Warnings{});
        QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);

        writeFile(folder + u"/README.md"_s, "not watched\n");
        // Proving that nothing happens takes a fixed wait. It has to be longer than the store's
        // own delay after a change, or the test would pass before a refresh had its chance.
        QTest::qWait(600);
        QCOMPARE(warningsChanged.size(), 0);

        writeFile(folder + u"/.gitignore"_s, "node_modules\n");
        QTRY_COMPARE_WITH_TIMEOUT(warningsChanged.size(), 1, 3000);
        // .gitignore now names another folder, so the rule for .env is gone. The watcher has to
        // follow this file too, not just .env.
        QVERIFY(warnings().notIgnored);

        for (int i = 0; i < 20; ++i) {
            writeFile(EnvFile::envPath(folder), "A=" + QByteArray::number(i) + '\n');
        }
        QTRY_COMPARE_WITH_TIMEOUT(warningsChanged.size(), 2, 3000);
        // Waits again after the expected signal, since a burst of writes that was split over two
        // refreshes would announce the second one a little later.
        QTest::qWait(600);
        QCOMPARE(warningsChanged.size(), 2); // one refresh for the burst
        QVERIFY(warnings().edited);
    }

    void watcherFollowsProjects()
    {
        const Project first = addTwoProfileProject(u"one"_s);
        QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);
        // None of the two profiles is protected, so the removal needs no password, and waitFor
        // runs the event loop until it is done.
        QCoro::waitFor(m_store->removeProject(first.id));
        QCOMPARE(m_store->projects().size(), 0);
        // The removal itself may announce warnings. Clearing the list makes sure that just signals
        // caused by the write below are counted.
        warningsChanged.clear();
        writeFile(EnvFile::envPath(first.path), "changed after removal\n");
        QTest::qWait(600);
        QCOMPARE(warningsChanged.size(), 0);

        const Project second = addTwoProfileProject(u"two"_s);
        warningsChanged.clear();
        writeFile(EnvFile::envPath(second.path), "changed\n");
        // A project added after another was removed must be watched as well, so dropping the first
        // must not have stopped the watcher as a whole.
        QTRY_COMPARE_WITH_TIMEOUT(warningsChanged.size(), 1, 3000);
    }

    void renameProfile()
    {
        const QString folder =
            makeFolder(u"r"_s, {{u".env"_s, "A=1\n"}, {u".env.production"_s, "P=1\n"}});
        m_store->addProject(folder);
        const Project added = project();
        QVERIFY(!added.hasProtectionChoices());

        QVERIFY(m_store->renameProfile(u"default"_s, u"base"_s, added.id));
        const Project renamed = project();
        QCOMPARE(renamed.profiles, (QStringList{u"base"_s, u"production"_s}));
        QCOMPARE(renamed.active, std::optional(u"base"_s));
        // "production" is protected by the rule for names with "prod" in them, without a choice
        // stored for it. The renamed "base" was not protected and stays so.
        QCOMPARE(renamed.effectiveProtected(), QSet<QString>{u"production"_s});
        // Renaming an unprotected profile is no choice about protection.
        QVERIFY(!renamed.hasProtectionChoices());
        QCOMPARE(stored(renamed, u"base"_s), u"A=1\n"_s);
        // The text has moved: the item under the old name is gone from the keyring. If it stayed,
        // a later profile called "default" could meet an old text.
        QCOMPARE(stored(renamed, u"default"_s), u"<none>"_s);
        QCOMPARE(readFile(EnvFile::envPath(folder)), QByteArray("A=1\n"));
        QVERIFY(!warnings().edited);

        // The "prod" rule goes on holding for a profile made after the rename.
        QVERIFY(m_store->saveProfile(u"X=1\n"_s, u"prod-2"_s, renamed.id));
        QVERIFY(project().isProtected(u"prod-2"_s));

        // A protected profile stays protected under its new name, and the rule still holds.
        QVERIFY(m_store->renameProfile(u"production"_s, u"base-2"_s, project().id));
        QCOMPARE(project().effectiveProtected(), (QSet<QString>{u"base-2"_s, u"prod-2"_s}));
        XdgPreferenceStore preferences(dir(u"config"_s));
        QCOMPARE(loadPersistedProjects(preferences).projects.first(), project());
    }

    void renameRefusals_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addRow("to an existing name") << u"default"_s << u"staging"_s;
        QTest::addRow("to the empty name") << u"default"_s << QString();
        QTest::addRow("to a name with a slash") << u"default"_s << u"a/b"_s;
        // The new name is a good one, so the refusal has to come from the old name, which the
        // project does not have.
        QTest::addRow("from an unknown name") << u"nope"_s << u"fresh"_s;
        QTest::addRow("to a look-alike with a zero-width space")
            << u"default"_s << u"stag\u200bing"_s;
        QTest::addRow("to a look-alike with a direction mark")
            << u"default"_s << u"\u200fstaging"_s;
        QTest::addRow("to a look-alike with a byte order mark")
            << u"default"_s << u"staging\ufeff"_s;
    }

    void renameRefusals()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        const Project added = addTwoProfileProject();
        QVERIFY(!m_store->renameProfile(oldName, newName, added.id));
        // Compares the whole project, so a refused rename may not have changed the list, the
        // active profile or the protection.
        QCOMPARE(project(), added);
    }

    // A name that reads the same as one the project has, differing in Unicode normalisation or
    // in an invisible character, is refused for a new profile as the very same name is.
    void lookalikeNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::addRow("a new name") << u"qa"_s << true;
        QTest::addRow("the same name") << u"staging"_s << false;
        QTest::addRow("a zero-width space more") << u"staging\u200b"_s << false;
        QTest::addRow("a word joiner more") << u"stag\u2060ing"_s << false;
        QTest::addRow("an override more") << u"\u202estaging"_s << false;
        // The stored name has the accent composed, and this one has it as a separate character.
        // The next row is the same the other way round, so normalising just one side would let one
        // of the two pass.
        QTest::addRow("decomposed accent") << u"cafe\u0301"_s << false;
        QTest::addRow("composed where the stored name is not") << u"na\u00efve"_s << false;
        // Removing the accent makes a name that can be told apart by eye, so it is allowed. The
        // check must not go so far as to ignore accents.
        QTest::addRow("a visible difference") << u"cafe"_s << true;
    }

    void lookalikeNamesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        const Project added = addTwoProfileProject();
        // One name is stored composed and the other decomposed, which shows that names are kept as
        // typed and brought to one form just for comparing.
        QVERIFY(m_store->saveProfile(u"C=1\n"_s, u"caf\u00e9"_s, added.id));
        QVERIFY(m_store->saveProfile(u"N=1\n"_s, u"nai\u0308ve"_s, added.id));
        QCOMPARE(m_store->isValidProfileName(name, added.id), valid);
    }

    // Renamed to a look-alike of another profile: refused as a name that is taken. A profile may
    // leave its own look-alike, and keeps the name as typed.
    void renameToALookalike()
    {
        const Project added = addTwoProfileProject();
        QVERIFY(!m_store->renameProfile(u"default"_s, u"staging\u200b"_s, added.id));
        QCOMPARE(m_store->lastRefusal(), std::optional(StoreRefusal::nameTaken));
        QCOMPARE(project(), added);

        // The look-alike found here is the profile's own old name, which the rename frees. The
        // check therefore has to leave out the profile being renamed.
        QVERIFY(m_store->renameProfile(u"staging"_s, u"stag\u200ding"_s, added.id));
        QCOMPARE(project().profiles, (QStringList{u"default"_s, u"stag\u200ding"_s}));
        QVERIFY(m_store->renameProfile(u"stag\u200ding"_s, u"staging"_s, added.id));
        QCOMPARE(project().profiles, (QStringList{u"default"_s, u"staging"_s}));
        // The text must have followed through both renames. Both projects have the same id, so
        // this compares the same keyring item before and after by its present value, which must
        // not be missing on one side.
        QCOMPARE(stored(project(), u"staging"_s), stored(added, u"staging"_s));
    }

    void deleteProfile()
    {
        const Project added = addTwoProfileProject();
        // Makes a stored choice for a profile the rule would leave unprotected. It has to go
        // together with the profile, or a later one with that name would inherit it.
        m_store->setProtected(true, u"default"_s, added.id);
        m_store->deleteProfile(u"default"_s, project().id);
        const Project after = project();
        QCOMPARE(after.profiles, QStringList{u"staging"_s});
        QVERIFY(!after.active.has_value());
        QVERIFY(!after.hasProtectionChoices());
        QCOMPARE(stored(after, u"default"_s), u"<none>"_s);

        // A prod profile turned off and deleted: one made later under its name is protected.
        QVERIFY(m_store->saveProfile(u"P=1\n"_s, u"production"_s, added.id));
        QVERIFY(m_store->setProtected(false, u"production"_s, added.id));
        QVERIFY(m_store->deleteProfile(u"production"_s, added.id));
        QVERIFY(m_store->saveProfile(u"P=2\n"_s, u"production"_s, added.id));
        QVERIFY(project().isProtected(u"production"_s));
        QVERIFY(m_store->deleteProfile(u"production"_s, added.id));
        // Deleting the active profile leaves .env alone, so a program that reads the file goes on
        // working.
        QCOMPARE(readFile(EnvFile::envPath(after.path)), QByteArray("A=1\n"));
        QVERIFY(!warnings().edited);
    }

    void setProtected()
    {
        const Project added = addTwoProfileProject();
        QSignalSpy warningsChanged(m_store.get(), &Store::warningsChanged);
        m_store->setProtected(true, u"staging"_s, added.id);
        QCOMPARE(project().effectiveProtected(), QSet<QString>{u"staging"_s});
        m_store->setProtected(false, u"staging"_s, project().id);
        QCOMPARE(project().effectiveProtected(), QSet<QString>{});
        // Protection has no part in the warnings, so changing it must not announce new ones.
        QCOMPARE(warningsChanged.size(), 0);
        XdgPreferenceStore preferences(dir(u"config"_s));
        QCOMPARE(loadPersistedProjects(preferences).projects.first(), project());

        // Turned off, a prod profile stays off; one made later is protected by the rule.
        QVERIFY(m_store->saveProfile(u"P=1\n"_s, u"production"_s, added.id));
        QVERIFY(project().isProtected(u"production"_s));
        QVERIFY(m_store->setProtected(false, u"production"_s, added.id));
        QVERIFY(m_store->saveProfile(u"P=2\n"_s, u"prod-eu"_s, added.id));
        QVERIFY(!project().isProtected(u"production"_s));
        QVERIFY(project().isProtected(u"prod-eu"_s));
        QCOMPARE(loadPersistedProjects(preferences).projects.first(), project());
        // Protected again, the rule is all that protects it.
        QVERIFY(m_store->setProtected(true, u"production"_s, added.id));
        QVERIFY(!project().hasProtectionChoices());
    }

    void launchAtLogin()
    {
        QVERIFY(!m_store->launchAtLogin());
        QSignalSpy changed(m_store.get(), &Store::launchAtLoginChanged);
        m_store->setLaunchAtLogin(true);
        QVERIFY(m_store->launchAtLogin());
        // The setting is a desktop file in the autostart folder, not an entry in the store's own
        // list, so its existence is the state itself.
        QVERIFY(QFile::exists(dir(u"config/autostart/com.quorvel.app.desktop"_s)));
        m_store->setLaunchAtLogin(true);
        QCOMPARE(changed.size(), 1); // the same value again notifies nobody

        makeStore(); // read back at construction
        QVERIFY(m_store->launchAtLogin());
        m_store->setLaunchAtLogin(false);
        QVERIFY(!m_store->launchAtLogin());
        QVERIFY(!QFile::exists(dir(u"config/autostart/com.quorvel.app.desktop"_s)));
    }

    void passwordGuardedOperations_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("verified");
        QTest::addRow("right password") << u"correct-horse"_s << true;
        // This password is wrong for the user of the PAM wrapper, so the operation has to stop
        // there and leave everything as it was.
        QTest::addRow("wrong password") << u"battery-staple"_s << false;
    }

    // The window may close, and its store go, while the password prompt is still open: the
    // answer that comes back then authorizes and removes nothing, and touches nothing gone.
    void storeGoneWhileThePasswordIsAsked_data()
    {
        QTest::addColumn<bool>("removal");
        QTest::addRow("showing a protected profile") << false;
        QTest::addRow("removing a project with a protected profile") << true;
    }

    void storeGoneWhileThePasswordIsAsked()
    {
        QFETCH(bool, removal);
        // The conversation keeps a reference to this flag. It lives until the end of the function,
        // and the store that owns the conversation is reset before that.
        bool asked = false;
        StoreServices services = testStoreServices(dir(u"config"_s));
        services.passwordCheck = std::make_unique<PasswordCheckRunner>(
            std::make_unique<PamPasswordCheck>(), std::make_unique<UnansweredConversation>(asked));
        XdgPreferenceStore preferences(dir(u"config"_s));
        m_store = std::make_unique<Store>(std::move(services), loadPersistedProjects(preferences));
        const QString folder = makeFolder(u"asked"_s, {{u".env.production"_s, "P=1\n"}});
        m_store->addProject(folder);
        const Project added = project();
        const QUuid id = added.id;

        // Both operations give the same type of task, so one test can follow either.
        // ".env.production" is protected by its name, which is why both of them ask.
        QCoro::Task<bool> answer = removal
                                       ? m_store->removeProject(id)
                                       : m_store->authorizeProfile(u"production"_s, id, u"show"_s);
        // Waits until the question is really open. Resetting the store earlier would test a
        // request that had not yet reached the prompt.
        QTRY_VERIFY(asked);
        m_store.reset();
        // The task has to end although nobody ever answers. If the store just dropped it, code
        // waiting for the result would wait for good.
        QTRY_VERIFY(answer.isReady());
        QCOMPARE(QCoro::waitFor(answer), false);
        // The store is gone, so the text is read through the separate view of the keyring, with
        // the copy of the project taken before.
        QCOMPARE(stored(added, u"production"_s), u"P=1\n"_s);
    }

    void passwordGuardedOperations()
    {
        QFETCH(QString, password);
        QFETCH(bool, verified);
        // Replaces the store from init with one whose conversation types the password of this row.
        makeStore(password);
        const QString folder =
            makeFolder(u"p"_s, {{u".env"_s, "A=1\n"}, {u".env.production"_s, "P=1\n"}});
        m_store->addProject(folder);
        const Project added = project();

        QCOMPARE(QCoro::waitFor(m_store->authorizeProfile(u"default"_s, added.id, u"show"_s)),
                 true);
        QVERIFY(m_prompts.reasons.isEmpty()); // unprotected: no prompt
        QCOMPARE(QCoro::waitFor(
                     m_store->authorizeProfile(u"production"_s, added.id, u"switch p/.env to"_s)),
                 verified);
        // The prompt is built from the words the caller gives, the profile in quotation marks and
        // the project's name. takeFirst empties the log, so the comparison after the removal sees
        // just the next prompt.
        QCOMPARE(m_prompts.reasons.takeFirst(), u"switch p/.env to \u201Cproduction\u201D of p"_s);

        QCoro::waitFor(m_store->removeProject(added.id));
        QCOMPARE(m_prompts.reasons, QStringList{u"remove p and its protected profiles"_s});
        // With the wrong password the project stays in the list and its text in the keyring; with
        // the right one both are gone. Nothing in between is allowed.
        QCOMPARE(m_store->projects().isEmpty(), verified);
        QCOMPARE(stored(added, u"production"_s), verified ? u"<none>"_s : u"P=1\n"_s);
        QCOMPARE(readFile(EnvFile::envPath(folder)), QByteArray("A=1\n")); // files stay
    }

    void removeWithoutProtectedProfileDoesNotPrompt()
    {
        // Any prompt would be answered wrongly with this password, so the removal can succeed just
        // if none is needed.
        makeStore(u"wrong"_s);
        const Project added = addTwoProfileProject();
        QCoro::waitFor(m_store->removeProject(added.id));
        QVERIFY(m_prompts.reasons.isEmpty());
        QVERIFY(m_store->projects().isEmpty());
        QCOMPARE(m_store->warnings().size(), 0);
    }

    // A link is imported only when what it leads to is inside the folder; the text of a link
    // that leads out is never copied into the keyring.
    void importLeavesOutLinksOutside()
    {
        const QString outside = makeFolder(u"elsewhere"_s, {{u"shared.env"_s, "S=outside\n"}});
        const QString folder =
            makeFolder(u"linked"_s, {{u".env"_s, "A=1\n"}, {u"config/local.env"_s, "A=local\n"}});
        // The first link is absolute and the second relative, and both lead to the folder beside
        // the project. The third stays inside. The decision must be made on the resolved path,
        // since the text of a link alone does not show where it ends.
        QVERIFY(QFile::link(outside + u"/shared.env"_s, folder + u"/.env.shared"_s));
        QVERIFY(QFile::link(u"../elsewhere/shared.env"_s, folder + u"/.env.relative"_s));
        QVERIFY(QFile::link(u"config/local.env"_s, folder + u"/.env.local"_s));
        QVERIFY(m_store->addProject(folder));
        QCOMPARE(project().profiles, (QStringList{u"default"_s, u"local"_s}));
        QCOMPARE(stored(project(), u"local"_s), u"A=local\n"_s);
        QCOMPARE(stored(project(), u"shared"_s), u"<none>"_s);
        QCOMPARE(stored(project(), u"relative"_s), u"<none>"_s);
    }

    // The imported files stay where they were, and each project names those still there.
    void profileFilesLeftOnDisk()
    {
        const QString folder = makeFolder(u"left"_s, {{u".env"_s, "A=1\n"},
                                                      {u".env.production"_s, "A=prod\n"},
                                                      {u".env.staging"_s, "A=2\n"},
                                                      {u".env.example"_s, "A=\n"}});
        QVERIFY(m_store->addProject(folder));
        QVERIFY(refreshed());
        const QList<ProfileFileOnDisk> files = warnings().filesOnDisk;
        // Four files are in the folder, but .env is the file in use and .env.example is not a
        // profile, which leaves two. They come in name order.
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].fileName, u".env.production"_s);
        QCOMPARE(files[0].text, ProfileFileOnDisk::Text::copy);
        QCOMPARE(files[1].fileName, u".env.staging"_s);
        QCOMPARE(files[1].text, ProfileFileOnDisk::Text::copy);
        QVERIFY(m_store->hasWarnings());

        writeFile(folder + u"/.env.staging"_s, "A=edited\n");
        QVERIFY(refreshed());
        // The file no longer matches the profile's text in the keyring, so it is not a mere copy:
        // throwing it away would lose something.
        QCOMPARE(warnings().filesOnDisk.value(1).text, ProfileFileOnDisk::Text::differs);
        QVERIFY(QFile::remove(folder + u"/.env.production"_s));
        QVERIFY(QFile::remove(folder + u"/.env.staging"_s));
        QVERIFY(refreshed());
        QVERIFY(warnings().filesOnDisk.isEmpty());
        QVERIFY(!m_store->hasWarnings());
    }

    // They go to the trash of the private data folder, with the record a file manager reads to
    // put them back; .env stays, and the protected profile's file asks for no password.
    void trashMovesTheFilesAskedAbout()
    {
        const QString trash = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + u"/Trash"_s;
        // Guards the recursive removal below. section drops the last part of the home path, so
        // with a home of /tmp/x/home the trash has to be below /tmp/x. If XDG_DATA_HOME were not
        // set, the path would be "/Trash" and the test would stop here.
        QVERIFY2(trash.startsWith(QDir::homePath().section(u'/', 0, -2)),
                 "the trash must be the test's own");
        // Starts from an empty trash, because a file of the same name already in it would make the
        // new one arrive under another name.
        QDir(trash).removeRecursively();
        const QString folder = makeFolder(u"tidy"_s, {{u".env"_s, "A=1\n"},
                                                      {u".env.production"_s, "A=prod\n"},
                                                      {u".env.staging"_s, "A=2\n"}});
        QVERIFY(m_store->addProject(folder));
        QVERIFY(refreshed());
        // The list is what the user is asked about. It is handed back to trashProfileFiles
        // unchanged, so the answer can be checked against what was shown.
        const QList<ProfileFileOnDisk> asked = warnings().filesOnDisk;
        QCOMPARE(asked.size(), 2);

        const TrashedProfileFiles trashed = m_store->trashProfileFiles(project().id, asked);
        QCOMPARE(trashed.result, TrashedProfileFiles::Result::done);
        QCOMPARE(trashed.moved, (QStringList{u".env.production"_s, u".env.staging"_s}));
        QVERIFY(trashed.changed.isEmpty());
        QVERIFY(trashed.failed.isEmpty());
        QVERIFY(m_prompts.reasons.isEmpty());
        QVERIFY(!QFileInfo::exists(folder + u"/.env.production"_s));
        QCOMPARE(readFile(folder + u"/.env"_s), QByteArray("A=1\n"));
        QCOMPARE(readFile(trash + u"/files/.env.production"_s), QByteArray("A=prod\n"));
        const QByteArray info = readFile(trash + u"/info/.env.production.trashinfo"_s);
        QVERIFY2(info.startsWith("[Trash Info]\n"), info.constData());
        // The record holds the old path in percent encoding with the slashes left as they are.
        // This is the form the trash specification of the desktop sets, and file managers read it
        // to restore the file.
        QVERIFY2(info.contains("\nPath=" +
                               QUrl::toPercentEncoding(folder + u"/.env.production"_s, "/") + '\n'),
                 info.constData());
        QVERIFY(warnings().filesOnDisk.isEmpty());
        // Moving the file leaves the profile's text in the keyring, so the profile still works
        // after its file has gone.
        QCOMPARE(stored(project(), u"production"_s), u"A=prod\n"_s);
    }

    void trashLeavesWhatChangedSinceTheQuestion_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addRow("edited") << u"edited"_s;
        QTest::addRow("replaced by a link") << u"replaced by a link"_s;
        QTest::addRow("gone") << u"gone"_s;
        QTest::addRow("profile removed from the list") << u"profile deleted"_s;
    }

    // An answer is about the files as they were named: one that changed meanwhile stays.
    void trashLeavesWhatChangedSinceTheQuestion()
    {
        QFETCH(QString, change);
        const QString folder = makeFolder(
            u"moved"_s,
            {{u".env"_s, "A=1\n"}, {u".env.local"_s, "A=local\n"}, {u".env.staging"_s, "A=2\n"}});
        QVERIFY(m_store->addProject(folder));
        QVERIFY(refreshed());
        const QList<ProfileFileOnDisk> asked = warnings().filesOnDisk;
        QCOMPARE(asked.size(), 2);
        const QString staging = folder + u"/.env.staging"_s;
        if (change == u"edited") {
            writeFile(staging, "A=2\nB=3\n");
        } else if (change == u"replaced by a link") {
            // The link leads to a file with the same text as before, so comparing contents alone
            // would find no change. It is the kind of entry that differs.
            writeFile(folder + u"/other.env"_s, "A=2\n");
            QVERIFY(QFile::remove(staging));
            QVERIFY(QFile::link(u"other.env"_s, staging));
        } else if (change == u"gone") {
            QVERIFY(QFile::remove(staging));
        } else {
            // The file itself is as it was, but its profile has been deleted along with the text,
            // so the file may now be the last copy.
            QVERIFY(m_store->deleteProfile(u"staging"_s, project().id));
        }

        const TrashedProfileFiles trashed = m_store->trashProfileFiles(project().id, asked);
        QCOMPARE(trashed.result, TrashedProfileFiles::Result::done);
        // One changed file does not stop the others: .env.local is still moved, and the result
        // stays done.
        QCOMPARE(trashed.moved, QStringList{u".env.local"_s});
        QCOMPARE(trashed.changed, QStringList{u".env.staging"_s});
        // exists follows links, so isSymLink is asked as well, to count a link as present whatever
        // it leads to.
        QCOMPARE(QFileInfo::exists(staging) || QFileInfo(staging).isSymLink(), change != u"gone");
    }

    // A link goes to the trash as a link; what it leads to stays where it is.
    void trashMovesALinkNotItsTarget()
    {
        const QString folder = makeFolder(
            u"links"_s, {{u".env"_s, "A=1\n"}, {u"config/staging.env"_s, "A=staging\n"}});
        QVERIFY(QFile::link(u"config/staging.env"_s, folder + u"/.env.staging"_s));
        QVERIFY(m_store->addProject(folder));
        QVERIFY(refreshed());
        const QList<ProfileFileOnDisk> asked = warnings().filesOnDisk;
        QCOMPARE(asked.size(), 1);
        // The list marks the entry as a link, so the question to the user can say what would be
        // moved.
        QVERIFY(asked[0].isLink);
        const TrashedProfileFiles trashed = m_store->trashProfileFiles(project().id, asked);
        QCOMPARE(trashed.moved, QStringList{u".env.staging"_s});
        // Asks for the link itself, because its target is still there and says nothing about
        // whether the link was moved.
        QVERIFY(!QFileInfo(folder + u"/.env.staging"_s).isSymLink());
        QCOMPARE(readFile(folder + u"/config/staging.env"_s), QByteArray("A=staging\n"));
    }

    // Without a trash to move them to, the files stay, and each says why.
    void withoutATrashNothingMoves()
    {
        const QString folder =
            makeFolder(u"kept"_s, {{u".env"_s, "A=1\n"}, {u".env.staging"_s, "A=2\n"}});
        m_store.reset();
        StoreServices services = testStoreServices(dir(u"config"_s));
        // The trash service is optional. With an empty pointer the store has to report each file
        // as failed and must not fall back on deleting it.
        services.trash.reset();
        XdgPreferenceStore preferences(dir(u"config"_s));
        m_store = std::make_unique<Store>(std::move(services), loadPersistedProjects(preferences));
        QVERIFY(m_store->addProject(folder));
        QVERIFY(refreshed());
        const TrashedProfileFiles trashed =
            m_store->trashProfileFiles(project().id, warnings().filesOnDisk);
        QVERIFY(trashed.moved.isEmpty());
        QCOMPARE(trashed.failed.size(), 1);
        // Each failure is a pair that begins with the file name, so the user can be told which
        // file stayed.
        QCOMPARE(trashed.failed[0].first, u".env.staging"_s);
        QCOMPARE(readFile(folder + u"/.env.staging"_s), QByteArray("A=2\n"));
    }
};

// Runs the slots under a core application without a display. The event loop is still needed, since
// refreshes, the file watcher and the password tasks finish through it. The include after it
// brings in the moc code, which a Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(StoreTest)
#include "tst_store.moc"
