// What every SecretStore promises, as one table run against the real keyring (libsecret and a
// gnome-keyring daemon on a private bus of this test's own) and against MemorySecretStore,
// which tests whose subject is not the keyring use instead. A row that passes for one store
// and fails for the other is a difference those tests would not see.
//
// Each row is a script of calls and the answers expected, in its own service, so that what
// an earlier row stored in the real keyring never shows in a later one.
#include "KeyringControl.h"
#include "LibsecretSecretStore.h"
#include "MemorySecretStore.h"
#include "TestEnvironment.h"

#include <QCryptographicHash>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <gio/gio.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Service
{
    main,
    other, // a second service with the same accounts
};

// One call and the answer expected from it, or a change of the keyring's state made from
// outside the store (by the person at the desktop, or the daemon going away).
struct Step
{
    enum class Call
    {
        write,
        read,
        remove,
        readMany,
        state,
        unlock,
        become,
    };
    Call call = Call::state;
    Service service = Service::main;
    QString account;
    QByteArray secret;                         // write: what is stored
    QSet<QString> accounts;                    // readMany: what is asked for
    bool done = true;                          // write, remove, unlock
    KeyringState keyring = KeyringState::open; // read, state, become
    std::optional<QByteArray> found;           // read
    QHash<QString, QByteArray> many;           // readMany
};

using Steps = QList<Step>;

Step write(const QString& account, const QByteArray& secret, bool done = true,
           Service service = Service::main)
{
    Step step;
    step.call = Step::Call::write;
    step.account = account;
    step.secret = secret;
    step.done = done;
    step.service = service;
    return step;
}

Step read(const QString& account, KeyringState keyring, std::optional<QByteArray> found,
          Service service = Service::main)
{
    Step step;
    step.call = Step::Call::read;
    step.account = account;
    step.keyring = keyring;
    step.found = std::move(found);
    step.service = service;
    return step;
}

Step found(const QString& account, const QByteArray& secret, Service service = Service::main)
{
    return read(account, KeyringState::open, secret, service);
}

Step missing(const QString& account, Service service = Service::main)
{
    return read(account, KeyringState::open, std::nullopt, service);
}

Step remove(const QString& account, bool done = true, Service service = Service::main)
{
    Step step;
    step.call = Step::Call::remove;
    step.account = account;
    step.done = done;
    step.service = service;
    return step;
}

Step readMany(const QSet<QString>& accounts, const QHash<QString, QByteArray>& many,
              Service service = Service::main)
{
    Step step;
    step.call = Step::Call::readMany;
    step.accounts = accounts;
    step.many = many;
    step.service = service;
    return step;
}

Step state(KeyringState keyring)
{
    Step step;
    step.call = Step::Call::state;
    step.keyring = keyring;
    return step;
}

Step unlock(bool open)
{
    Step step;
    step.call = Step::Call::unlock;
    step.done = open;
    return step;
}

Step become(KeyringState keyring)
{
    Step step;
    step.call = Step::Call::become;
    step.keyring = keyring;
    return step;
}

QString stateName(KeyringState state)
{
    switch (state) {
    case KeyringState::open:
        return u"open"_s;
    case KeyringState::locked:
        return u"locked"_s;
    case KeyringState::unreachable:
        return u"unreachable"_s;
    }
    return u"?"_s;
}

// Short secrets as they are, with every byte outside printable ASCII escaped; long ones by
// size, start and digest, so that a failure says what differs without pages of bytes.
QString bytesText(const QByteArray& bytes)
{
    const QByteArray shown = bytes.left(bytes.size() <= 64 ? 64 : 16);
    QString text = u"\""_s;
    for (const char byte : shown) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7F && byte != '\\' && byte != '"') {
            text += QLatin1Char(byte);
        } else {
            text += u"\\x%1"_s.arg(value, 2, 16, QChar(u'0'));
        }
    }
    text += u'"';
    if (shown.size() < bytes.size()) {
        text +=
            u"... (%1 bytes, sha256 %2)"_s.arg(bytes.size())
                .arg(QString::fromLatin1(
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16)));
    }
    return text;
}

QString readText(KeyringState keyring, const std::optional<QByteArray>& secret)
{
    return stateName(keyring) + u", "_s + (secret ? bytesText(*secret) : u"none"_s);
}

QString manyText(const QHash<QString, QByteArray>& secrets)
{
    QStringList accounts = secrets.keys();
    std::sort(accounts.begin(), accounts.end());
    QStringList items;
    for (const QString& account : std::as_const(accounts)) {
        items.append(account + u" = "_s + bytesText(secrets.value(account)));
    }
    return u"{"_s + items.join(u", "_s) + u"}"_s;
}

QString doneText(bool done)
{
    return done ? u"true"_s : u"false"_s;
}

// Every byte value, over and over: more than a keyring item usually holds.
QByteArray largeSecret()
{
    QByteArray bytes;
    for (int i = 0; i < 256 * 1024; ++i) {
        bytes.append(static_cast<char>((i * 7 + i / 256) % 256));
    }
    return bytes;
}

// A store under test, and the keyring it stands for, brought into a state from outside.
class Keyring
{
public:
    virtual ~Keyring() = default;
    virtual SecretStore& store() = 0;
    virtual bool become(KeyringState state) = 0;
};

class MemoryKeyring : public Keyring
{
public:
    SecretStore& store() override { return m_store; }
    bool become(KeyringState state) override
    {
        m_store.setState(state);
        return true;
    }

private:
    MemorySecretStore m_store;
};

// Locked and unlocked as the person at the desktop does; unreachable while its daemon is
// killed, and started again with its items when the row asks for it open.
class RealKeyring : public Keyring
{
public:
    explicit RealKeyring(KeyringControl& desk) : m_desk(desk) {}
    SecretStore& store() override { return m_store; }
    bool become(KeyringState state) override
    {
        switch (state) {
        case KeyringState::open:
            return (m_desk.isDaemonRunning() || m_desk.startDaemon()) && m_desk.unlock();
        case KeyringState::locked:
            return m_desk.lock();
        case KeyringState::unreachable:
            return m_desk.killDaemon();
        }
        return false;
    }

private:
    KeyringControl& m_desk;
    LibsecretSecretStore m_store;
};

} // namespace

Q_DECLARE_METATYPE(Steps)

class SecretStoreContractTest : public QObject
{
    Q_OBJECT

private:
    KeyringControl m_desk;
    // KeyringControl asks on the shared session connection and lets it go after each call; held
    // here, it stays one connection. Otherwise the transfer session that `unlock` opens may be
    // closed with the connection that opened it before the next call uses it.
    GDBusConnection* m_bus = nullptr;

    // The row for each store.
    static void addRows(const char* name, const Steps& steps)
    {
        for (const char* store : {"memory", "libsecret"}) {
            QTest::addRow("%s (%s)", name, store) << QString::fromLatin1(store) << steps;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        QVERIFY(m_bus);
        // Dismisses every unlock prompt: MemorySecretStore's `unlock`, too, opens nothing.
        QVERIFY(m_desk.standInForPrompter());
    }

    void cleanupTestCase()
    {
        if (m_bus) {
            g_object_unref(m_bus);
        }
    }

    // A row that failed half-way leaves the real keyring running and open for the next one.
    void cleanup() { QVERIFY(RealKeyring(m_desk).become(KeyringState::open)); }

    void contract_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<Steps>("steps");
        const auto locked = KeyringState::locked;
        const auto unreachable = KeyringState::unreachable;

        addRows("stored text reads back", {write(u"a"_s, "A=1\n"), found(u"a"_s, "A=1\n"),
                                           readMany({u"a"_s}, {{u"a"_s, "A=1\n"}})});
        addRows("an item never stored is missing",
                {state(KeyringState::open), missing(u"a"_s), readMany({u"a"_s}, {})});
        addRows("writing again replaces, leaving one item",
                {write(u"a"_s, "A=1\n"), write(u"a"_s, "A=2\n"), found(u"a"_s, "A=2\n"),
                 readMany({u"a"_s}, {{u"a"_s, "A=2\n"}}), remove(u"a"_s), missing(u"a"_s),
                 readMany({u"a"_s}, {})});
        addRows("a removed item is missing, the others stay",
                {write(u"a"_s, "A=1\n"), write(u"b"_s, "B=1\n"), remove(u"a"_s), missing(u"a"_s),
                 found(u"b"_s, "B=1\n"), readMany({u"a"_s, u"b"_s}, {{u"b"_s, "B=1\n"}})});
        addRows("removing a missing item is no failure",
                {remove(u"a"_s), write(u"b"_s, "B=1\n"), remove(u"a"_s), write(u"a"_s, "A=1\n"),
                 remove(u"a"_s), remove(u"a"_s), found(u"b"_s, "B=1\n")});

        // The text comes back byte for byte, whatever it holds.
        const QList<std::pair<const char*, QByteArray>> secrets{
            {"empty text", QByteArray("")},
            {"NUL bytes", QByteArray("A=1\0B=2\n\0", 9)},
            {"not UTF-8", QByteArray("A=\xff\xfe\x80\xc3\n")},
            {"CRLF and trailing blanks", QByteArray("A=1\r\nB=2 \t\r\n\n")},
            {"byte-order mark", QByteArray("\xef\xbb\xbf"
                                           "A=1\n")},
            {"no final line break", QByteArray("A=1")},
            {"256 KiB of every byte value", largeSecret()},
        };
        for (const auto& [name, secret] : secrets) {
            const QByteArray rowName = "byte-exact: " + QByteArray(name);
            addRows(rowName.constData(), {write(u"a"_s, secret), found(u"a"_s, secret),
                                          readMany({u"a"_s}, {{u"a"_s, secret}})});
        }
        addRows("an empty text replaces a text and is not missing",
                {write(u"a"_s, "A=1\n"), write(u"a"_s, ""), found(u"a"_s, ""),
                 readMany({u"a"_s, u"b"_s}, {{u"a"_s, ""}})});

        // Accounts are profile names under a project's id: any text, matched exactly.
        addRows("accounts match exactly",
                {write(u"ID/default"_s, "1"), write(u"ID/Default"_s, "2"),
                 write(u"ID/default.local"_s, "3"), found(u"ID/default"_s, "1"),
                 found(u"ID/Default"_s, "2"), found(u"ID/default.local"_s, "3"),
                 missing(u"ID/defaul"_s), missing(u"ID/default "_s), missing(u"id/default"_s)});
        const QString hostile = u"ID/line\nbreak \u202Eevil \u05E9\u05DC\u05D5\u05DD &"_s;
        addRows("an account with controls and any script",
                {write(hostile, "A=1\n"), found(hostile, "A=1\n"),
                 readMany({hostile}, {{hostile, "A=1\n"}}), remove(hostile), missing(hostile)});
        addRows("services keep their own items",
                {write(u"a"_s, "main"), write(u"a"_s, "other", true, Service::other),
                 found(u"a"_s, "main"), found(u"a"_s, "other", Service::other),
                 readMany({u"a"_s}, {{u"a"_s, "main"}}),
                 readMany({u"a"_s}, {{u"a"_s, "other"}}, Service::other),
                 remove(u"a"_s, true, Service::other), found(u"a"_s, "main"),
                 missing(u"a"_s, Service::other)});
        addRows("readMany answers the accounts asked for that exist",
                {write(u"a"_s, "1"), write(u"b"_s, "2"), write(u"c"_s, "3"),
                 readMany({u"a"_s, u"c"_s, u"d"_s}, {{u"a"_s, "1"}, {u"c"_s, "3"}}),
                 readMany({u"b"_s}, {{u"b"_s, "2"}}), readMany({}, {}), readMany({u"d"_s}, {})});
        addRows("unlocking an open store answers true", {unlock(true), state(KeyringState::open)});

        // A store that is not open answers for the state, never for the item, and changes
        // nothing; once open again everything is as it was.
        for (const KeyringState closed : {locked, unreachable}) {
            const QByteArray name = stateName(closed).toLatin1();
            addRows(name.constData(),
                    {write(u"a"_s, "A=1\n"), become(closed), state(closed),
                     read(u"a"_s, closed, std::nullopt), read(u"never"_s, closed, std::nullopt),
                     readMany({u"a"_s}, {}), write(u"a"_s, "A=2\n", false),
                     write(u"b"_s, "B=1\n", false), remove(u"a"_s, false), unlock(false),
                     state(closed), become(KeyringState::open), state(KeyringState::open),
                     found(u"a"_s, "A=1\n"), missing(u"b"_s)});
            const QByteArray missingName = name + ": deleting a missing item";
            addRows(missingName.constData(),
                    {state(KeyringState::open), become(closed), remove(u"never"_s, false)});
        }
    }

    void contract()
    {
        QFETCH(QString, store);
        QFETCH(Steps, steps);
        std::unique_ptr<Keyring> keyring;
        if (store == u"memory") {
            keyring = std::make_unique<MemoryKeyring>();
        } else {
            keyring = std::make_unique<RealKeyring>(m_desk);
        }
        SecretStore& secrets = keyring->store();
        const QString row = QUuid::createUuid().toString(QUuid::WithoutBraces);

        for (qsizetype i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            const QString service = (step.service == Service::main ? u"com.quorvel.contract."_s
                                                                   : u"com.quorvel.other."_s) +
                                    row;
            QString call;
            QString answer;
            QString expected;
            switch (step.call) {
            case Step::Call::write:
                call = u"write %1 %2"_s.arg(step.account, bytesText(step.secret));
                answer = doneText(secrets.write(service, step.account, step.secret));
                expected = doneText(step.done);
                break;
            case Step::Call::read: {
                call = u"read "_s + step.account;
                const SecretRead read = secrets.read(service, step.account);
                answer = readText(read.keyring, read.secret);
                expected = readText(step.keyring, step.found);
                break;
            }
            case Step::Call::remove:
                call = u"remove "_s + step.account;
                answer = doneText(secrets.remove(service, step.account));
                expected = doneText(step.done);
                break;
            case Step::Call::readMany: {
                QStringList asked = step.accounts.values();
                std::sort(asked.begin(), asked.end());
                call = u"readMany "_s + asked.join(u',');
                answer = manyText(secrets.readMany(service, step.accounts));
                expected = manyText(step.many);
                break;
            }
            case Step::Call::state:
                call = u"state"_s;
                answer = stateName(secrets.state());
                expected = stateName(step.keyring);
                break;
            case Step::Call::unlock:
                call = u"unlock"_s;
                answer = doneText(secrets.unlock());
                expected = doneText(step.done);
                break;
            case Step::Call::become:
                call = u"the keyring becomes "_s + stateName(step.keyring);
                answer = doneText(keyring->become(step.keyring));
                expected = doneText(true);
                break;
            }
            // The step's number and call with each answer, so that a failure says which.
            const QString where = u"%1. %2: "_s.arg(i + 1).arg(call);
            QCOMPARE(where + answer, where + expected);
        }
    }
};

QTEST_GUILESS_MAIN(SecretStoreContractTest)
#include "tst_secretstorecontract.moc"
