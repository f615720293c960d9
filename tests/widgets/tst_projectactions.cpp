// The actions that wait for the user, against a real store, keyring and password check: while
// a question is open the world changes (another switch, the project removed, .env edited, the
// profile deleted or renamed), and once the user answers, no stored text and no .env differ
// from what that answer says about the world as it is then.
#include "LibsecretSecretStore.h"
#include "OpenWindow.h"
#include "PamPasswordCheck.h"
#include "ProfileStorage.h"
#include "ProjectActions.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Rows that use this value expect the real PAM check to accept it; "wrong" is the value expected
// to be refused.
const QString rightPassword = u"correct-horse"_s;

// A person at the password prompt who answers only when the test lets them.
class HeldConversation : public PasswordConversation
{
public:
    // Records the reason before anything is asked, so the length of reasons tells how often a
    // prompt was started.
    bool start(const QString& reason) override
    {
        reasons.append(reason);
        return true;
    }
    // Answers at once and leaves m_answer empty, so a check that came this way would not make
    // isAsking() true. The tests that wait for a prompt rely on askLater().
    std::optional<QString> ask(const QString&, bool) override { return rightPassword; }
    // Keeps the callback instead of calling it, which leaves the password check pending until the
    // test calls answer().
    void askLater(const QString&, bool, Answer answer) override { m_answer = std::move(answer); }
    void tell(const QString&, bool) override {}

    bool isAsking() const { return bool(m_answer); }
    // What the user was asked for, in order.
    QStringList reasons;
    // Call it while isAsking() is true, since an empty Answer cannot be called.
    void answer(const QString& password)
    {
        // The member is emptied before the callback runs. If the callback leads straight to
        // another prompt, the new Answer is stored in m_answer and is not wiped afterwards.
        Answer answer = std::exchange(m_answer, nullptr);
        answer(password);
    }

private:
    // Empty while no prompt is waiting, which is what isAsking() reads.
    Answer m_answer;
};

// What the user starts, together with the button they press later. The two unprotected switches
// make the same call and differ only in answerButton().
enum class Action
{
    switchDiscardingEdits,
    switchSavingEdits,
    switchToProtected,
    saveActive,
    deleteProfile,
    stopProtecting,
    removeProject,
};

// What happens to the project between the question and its answer; change() carries it out.
enum class Change
{
    none,
    anotherSwitch,
    projectRemoved,
    envEdited,
    profileDeleted,
    profileRenamed,
};

// Neither text equals a stored profile, so .env holding one of them counts as edited. The two also
// differ from each other, which lets a test tell edits made before the question from edits made
// while it is open.
const QByteArray handEdits = "A=1\nEDIT=1\n";
const QByteArray laterEdits = "A=1\nLATER=1\n";

} // namespace

// A data row in the main test runs in fixed steps: start() launches the action, the test waits for
// the alert or password prompt named by question(), change() alters the project behind it, the
// answer is given, and then .env, the keyring and the store are compared with the row. init() and
// cleanup() give each row its own folder, store and project.
class ProjectActionsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Store> m_store;
    // Not owned: the conversation is moved into the password check that goes into the store's
    // services. The pointer must not be used once cleanup() has reset the store.
    HeldConversation* m_person = nullptr;
    // Opened apart from the store, so storedTexts() reads what reached the keyring and not what
    // the store remembers.
    LibsecretSecretStore m_secrets;
    // Stays set after the project is removed, so that lookups can show that it is gone and that no
    // text is left under it.
    QUuid m_id;

    QString envPath() const { return m_root->path() + u"/app/.env"_s; }

    // default (active, "A=1"), staging ("A=2") and production ("A=9", protected by its name).
    void addProject()
    {
        // The three files must exist before the folder is added, because the profiles and their
        // first texts come from them: .env becomes default, .env.staging becomes staging.
        const QString folder = m_root->path() + u"/app"_s;
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.staging"_s, "A=2\n");
        writeFile(folder + u"/.env.production"_s, "A=9\n");
        m_store->addProject(folder);
        // Taking the first project is right because init() builds the store with an empty list.
        m_id = m_store->projects().first().id;
    }

    // Every profile text the keyring holds for the project, as "name:text".
    QStringList storedTexts()
    {
        // The id is the only field filled in, so the texts can still be read after the store has
        // dropped the project.
        Project project;
        project.id = m_id;
        QStringList texts;
        // The "-2" names are those Change::profileRenamed produces. A text stored under a name not
        // listed here would go unnoticed, so a new rename target has to be added.
        for (const QString& name : {u"default"_s, u"staging"_s, u"production"_s, u"default-2"_s,
                                    u"staging-2"_s, u"production-2"_s}) {
            if (const std::optional<QString> text =
                    ProfileStorage::readProfile(m_secrets, project, name).text) {
                texts << name + u':' + *text;
            }
        }
        return texts;
    }

    // The profile the action is about.
    static QString target(Action action)
    {
        switch (action) {
        case Action::switchDiscardingEdits:
        case Action::switchSavingEdits:
        case Action::deleteProfile:
        case Action::removeProject:
            return u"staging"_s;
        case Action::saveActive:
            return u"default"_s;
        case Action::switchToProtected:
        case Action::stopProtecting:
            return u"production"_s;
        }
        // Reached only by a value outside the enum. Leaving out a default lets the compiler warn
        // when a new action is not handled.
        return {};
    }

    // QCoro tasks start running when called, so the action is already on its way to its question
    // when this returns. The caller keeps the task to see when the action has ended.
    QCoro::Task<> start(Action action)
    {
        Store* store = m_store.get();
        switch (action) {
        case Action::switchDiscardingEdits:
        case Action::switchSavingEdits:
        case Action::switchToProtected:
            co_await ProjectActions::switchProfile(store, m_id, target(action),
                                                   ProjectActions::Authorization::ask);
            break;
        case Action::saveActive:
            // "A=5" differs from both the stored "A=1" and the hand edits, so the result shows
            // which of the three texts won.
            co_await ProjectActions::saveProfile(store, m_id, u"default"_s, u"A=5\n"_s);
            break;
        case Action::deleteProfile:
            co_await ProjectActions::deleteProfile(store, m_id, u"staging"_s, nullptr);
            break;
        case Action::stopProtecting:
            co_await ProjectActions::stopProtecting(store, m_id, u"production"_s);
            break;
        case Action::removeProject:
            co_await ProjectActions::removeProject(store, m_id, nullptr);
            break;
        }
    }

    // What stands open while the world changes: an alert's object name, or empty for the
    // password prompt.
    static QString question(Action action)
    {
        switch (action) {
        case Action::switchDiscardingEdits:
        case Action::switchSavingEdits:
        // Saving the active profile also writes .env, so hand edits there raise the same question
        // as a switch does.
        case Action::saveActive:
            return u"unsavedEditsAlert"_s;
        case Action::deleteProfile:
            return u"deleteProfileAlert"_s;
        case Action::removeProject:
            return u"removeProjectAlert"_s;
        case Action::switchToProtected:
        case Action::stopProtecting:
            return {};
        }
        return {};
    }

    // Object name of the button that gives the action's answer. The default covers discarding for
    // a switch and for a save; the two actions that wait at the password prompt never use the
    // result.
    static QString answerButton(Action action)
    {
        switch (action) {
        case Action::switchSavingEdits:
            return u"saveEditsButton"_s;
        case Action::deleteProfile:
            return u"deleteButton"_s;
        case Action::removeProject:
            return u"removeButton"_s;
        default:
            return u"discardEditsButton"_s;
        }
    }

    // Works on the store directly, not through ProjectActions, so the change itself opens no
    // question. A failed check in here leaves only this helper; the test records the failure and
    // goes on.
    void change(Change change, Action action)
    {
        const QString profile = target(action);
        switch (change) {
        case Change::none:
            break;
        case Change::anotherSwitch: {
            // Picks a profile other than the target: production when the action is about staging,
            // otherwise staging.
            const QString other = profile == u"staging" ? u"production"_s : u"staging"_s;
            // With true the switch goes ahead over hand edits and drops them. With staging as the
            // target, .env becomes "A=9" here before the user answers.
            QCOMPARE(m_store->switchProfile(other, m_id, true), SwitchOutcome::switched);
            break;
        }
        case Change::projectRemoved:
            // Without protected profiles the removal asks nobody; the prompt is busy.
            m_store->setProtected(false, u"production"_s, m_id);
            // waitFor runs an event loop until the removal has finished, while the action under
            // test stays held at its question.
            QVERIFY(QCoro::waitFor(m_store->removeProject(m_id)));
            break;
        case Change::envEdited:
            // Written straight to disk, as an editor would do it, so the store is not told.
            writeFile(envPath(), laterEdits);
            break;
        case Change::profileDeleted:
            QVERIFY(m_store->deleteProfile(profile, m_id));
            break;
        case Change::profileRenamed:
            // The new name is one that storedTexts() looks up, for example staging-2.
            QVERIFY(m_store->renameProfile(profile, profile + u"-2"_s, m_id));
            break;
        }
    }

private Q_SLOTS:
    // Runs once before the first init(), which already puts profile texts into the keyring.
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QUORVEL_REQUIRE_PAM_WRAPPER();
    }

    // Runs before each data row. The order matters: the folder holds the configuration, the
    // services need its path, the store takes the services, and the project is added last.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        StoreServices services = testStoreServices(m_root->path() + u"/config"_s);
        auto person = std::make_unique<HeldConversation>();
        // Taken before the move below, after which person is null.
        m_person = person.get();
        // The password check itself is the real PAM one; only the person typing is replaced.
        services.passwordCheck = std::make_unique<PasswordCheckRunner>(
            std::make_unique<PamPasswordCheck>(), std::move(person));
        m_store = std::make_unique<Store>(QList<Project>{}, std::move(services));
        addProject();
    }

    // Runs after failed rows too, so it has to cope with open alerts and with a project that may
    // or may not exist.
    void cleanup()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // The cast gives null for other widgets, and deleting null does nothing.
            delete qobject_cast<QMessageBox*>(widget);
        }
        // Removed without a prompt, so that no text is left in the shared keyring.
        if (const std::optional<Project> project = m_store->project(m_id)) {
            // The loop walks a copy of the project, so changing protection in the store does not
            // disturb it. Protection is cleared for all names because a renamed profile may carry
            // it; a prompt here would keep waitFor waiting for an answer nobody gives.
            for (const QString& profile : project->profiles) {
                m_store->setProtected(false, profile, m_id);
            }
            QVERIFY(QCoro::waitFor(m_store->removeProject(m_id)));
        }
        // The store goes before the next init() replaces m_root and with it the folder the store
        // works in.
        m_store.reset();
    }

    void answerAfterTheWorldChanged_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<Change>("change");
        // What holds once the user answered: .env, the active profile ("-" for none, "gone"
        // for a removed project), the stored texts, the protected profiles, and whether the
        // question about .env was put again.
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<QString>("active");
        // The test sorts both sides, so rows may list these in any order. The column after it is
        // compared as written, so a row with several protected names would have to list them
        // sorted.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("protectedAfter");
        QTest::addColumn<bool>("askedAgain");

        const QStringList initial{u"default:A=1\n"_s, u"staging:A=2\n"_s, u"production:A=9\n"_s};
        const QStringList prod{u"production"_s};
        // The initial texts with default's replaced, for rows where edits or a new text end up in
        // that profile.
        const auto withDefault = [&](const QString& text) {
            return QStringList{u"default:"_s + text, u"staging:A=2\n"_s, u"production:A=9\n"_s};
        };
        const QStringList withoutStaging{u"default:A=1\n"_s, u"production:A=9\n"_s};

        // Switching to staging over hand edits, answered "Discard Edits".
        QTest::addRow("switch, discard: nothing changed")
            << Action::switchDiscardingEdits << Change::none << QByteArray("A=2\n") << u"staging"_s
            << initial << prod << false;
        // The other switch has put production's "A=9" into .env, so there are no edits left to
        // discard. The switch still goes on to staging, giving "A=2".
        QTest::addRow("switch, discard: another switch dropped the edits")
            << Action::switchDiscardingEdits << Change::anotherSwitch << QByteArray("A=2\n")
            << u"staging"_s << initial << prod << false;
        QTest::addRow("switch, discard: project removed")
            << Action::switchDiscardingEdits << Change::projectRemoved << handEdits << u"gone"_s
            << QStringList() << QStringList() << false;
        // Discarding was agreed to for the earlier edits, not for these. The question is put
        // again, the test cancels it, and the later edits stay.
        QTest::addRow("switch, discard: .env edited again")
            << Action::switchDiscardingEdits << Change::envEdited << laterEdits << u"default"_s
            << initial << prod << true;
        QTest::addRow("switch, discard: profile deleted")
            << Action::switchDiscardingEdits << Change::profileDeleted << handEdits << u"default"_s
            << withoutStaging << prod << false;
        // The switch does not follow the rename: staging no longer exists, so .env and the active
        // profile stay as they were.
        QTest::addRow("switch, discard: profile renamed")
            << Action::switchDiscardingEdits << Change::profileRenamed << handEdits << u"default"_s
            << QStringList{u"default:A=1\n"_s, u"production:A=9\n"_s, u"staging-2:A=2\n"_s} << prod
            << false;

        // The same, answered "Save Edits, Then Switch".
        QTest::addRow("switch, save: nothing changed")
            << Action::switchSavingEdits << Change::none << QByteArray("A=2\n") << u"staging"_s
            << withDefault(QString::fromUtf8(handEdits)) << prod << false;
        // Saving was chosen, but the edits are no longer in .env. Default keeps "A=1"; storing
        // what .env holds by then would put production's "A=9" into it.
        QTest::addRow("switch, save: another switch dropped the edits")
            << Action::switchSavingEdits << Change::anotherSwitch << QByteArray("A=2\n")
            << u"staging"_s << initial << prod << false;
        // The later edits are not what the user agreed to save, so they reach neither default nor
        // staging before the new question is cancelled.
        QTest::addRow("switch, save: .env edited again")
            << Action::switchSavingEdits << Change::envEdited << laterEdits << u"default"_s
            << initial << prod << true;

        // Switching to production: the password prompt is open while the world changes.
        QTest::addRow("switch to protected: nothing changed")
            << Action::switchToProtected << Change::none << QByteArray("A=9\n") << u"production"_s
            << initial << prod << false;
        QTest::addRow("switch to protected: another switch")
            << Action::switchToProtected << Change::anotherSwitch << QByteArray("A=9\n")
            << u"production"_s << initial << prod << false;
        // No question about .env was open before. It appears for the first time after the password
        // is accepted, and cancelling it leaves default active.
        QTest::addRow("switch to protected: .env edited")
            << Action::switchToProtected << Change::envEdited << laterEdits << u"default"_s
            << initial << prod << true;
        QTest::addRow("switch to protected: profile deleted")
            << Action::switchToProtected << Change::profileDeleted << QByteArray("A=1\n")
            << u"default"_s << QStringList{u"default:A=1\n"_s, u"staging:A=2\n"_s} << QStringList()
            << false;
        // Protection moves with the profile to its new name, and the accepted password for
        // production does not open production-2.
        QTest::addRow("switch to protected: profile renamed")
            << Action::switchToProtected << Change::profileRenamed << QByteArray("A=1\n")
            << u"default"_s
            << QStringList{u"default:A=1\n"_s, u"staging:A=2\n"_s, u"production-2:A=9\n"_s}
            << QStringList{u"production-2"_s} << false;

        // Saving "A=5" as the active default over hand edits, answered "Discard Edits".
        QTest::addRow("save active: nothing changed")
            << Action::saveActive << Change::none << QByteArray("A=5\n") << u"default"_s
            << withDefault(u"A=5\n"_s) << prod << false;
        // Default is still saved as "A=5", but staging is active by now, so .env keeps staging's
        // "A=2".
        QTest::addRow("save active: another switch made it inactive")
            << Action::saveActive << Change::anotherSwitch << QByteArray("A=2\n") << u"staging"_s
            << withDefault(u"A=5\n"_s) << prod << false;
        QTest::addRow("save active: project removed")
            << Action::saveActive << Change::projectRemoved << handEdits << u"gone"_s
            << QStringList() << QStringList() << false;
        QTest::addRow("save active: .env edited again")
            << Action::saveActive << Change::envEdited << laterEdits << u"default"_s << initial
            << prod << true;
        // Saving does not bring the deleted profile back. With no active profile left, the hand
        // edits in .env stay.
        QTest::addRow("save active: profile deleted")
            << Action::saveActive << Change::profileDeleted << handEdits << u"-"_s
            << QStringList{u"staging:A=2\n"_s, u"production:A=9\n"_s} << prod << false;
        // The text "A=5" lands under neither name: default-2 keeps "A=1" and no new default
        // appears.
        QTest::addRow("save active: profile renamed")
            << Action::saveActive << Change::profileRenamed << handEdits << u"default-2"_s
            << QStringList{u"staging:A=2\n"_s, u"production:A=9\n"_s, u"default-2:A=1\n"_s} << prod
            << false;

        // Deleting staging, answered "Delete Profile".
        QTest::addRow("delete: nothing changed")
            << Action::deleteProfile << Change::none << QByteArray("A=1\n") << u"default"_s
            << withoutStaging << prod << false;
        QTest::addRow("delete: another switch")
            << Action::deleteProfile << Change::anotherSwitch << QByteArray("A=9\n")
            << u"production"_s << withoutStaging << prod << false;
        QTest::addRow("delete: project removed")
            << Action::deleteProfile << Change::projectRemoved << QByteArray("A=1\n") << u"gone"_s
            << QStringList() << QStringList() << false;
        // Staging is not the active profile, so deleting it neither touches .env nor asks about
        // the edits in it.
        QTest::addRow("delete: .env edited")
            << Action::deleteProfile << Change::envEdited << laterEdits << u"default"_s
            << withoutStaging << prod << false;
        QTest::addRow("delete: profile renamed")
            << Action::deleteProfile << Change::profileRenamed << QByteArray("A=1\n")
            << u"default"_s
            << QStringList{u"default:A=1\n"_s, u"production:A=9\n"_s, u"staging-2:A=2\n"_s} << prod
            << false;

        // Turning production's protection off: the password prompt is open.
        QTest::addRow("stop protecting: nothing changed")
            << Action::stopProtecting << Change::none << QByteArray("A=1\n") << u"default"_s
            << initial << QStringList() << false;
        QTest::addRow("stop protecting: another switch")
            << Action::stopProtecting << Change::anotherSwitch << QByteArray("A=2\n")
            << u"staging"_s << initial << QStringList() << false;
        QTest::addRow("stop protecting: profile deleted")
            << Action::stopProtecting << Change::profileDeleted << QByteArray("A=1\n")
            << u"default"_s << QStringList{u"default:A=1\n"_s, u"staging:A=2\n"_s} << QStringList()
            << false;
        // The answer was about production, so the renamed profile stays protected.
        QTest::addRow("stop protecting: profile renamed")
            << Action::stopProtecting << Change::profileRenamed << QByteArray("A=1\n")
            << u"default"_s
            << QStringList{u"default:A=1\n"_s, u"staging:A=2\n"_s, u"production-2:A=9\n"_s}
            << QStringList{u"production-2"_s} << false;

        // Removing the project, answered "Remove Project and Its Profiles" and the password.
        QTest::addRow("remove: nothing changed")
            << Action::removeProject << Change::none << QByteArray("A=1\n") << u"gone"_s
            << QStringList() << QStringList() << false;
        QTest::addRow("remove: project removed already")
            << Action::removeProject << Change::projectRemoved << QByteArray("A=1\n") << u"gone"_s
            << QStringList() << QStringList() << false;
        // The answer is about the whole project, so a rename does not stop it, and the text under
        // staging-2 goes as well.
        QTest::addRow("remove: profile renamed")
            << Action::removeProject << Change::profileRenamed << QByteArray("A=1\n") << u"gone"_s
            << QStringList() << QStringList() << false;
    }

    void answerAfterTheWorldChanged()
    {
        QFETCH(Action, action);
        QFETCH(Change, change);
        QFETCH(QByteArray, env);
        QFETCH(QString, active);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, protectedAfter);
        QFETCH(bool, askedAgain);
        // These actions ask about .env only if it differs from the active profile. The others
        // start from the untouched "A=1".
        if (action == Action::switchDiscardingEdits || action == Action::switchSavingEdits ||
            action == Action::saveActive) {
            writeFile(envPath(), handEdits);
        }

        QCoro::Task<> task = start(action);
        const QString asked = question(action);
        // Becomes null if the box is destroyed while the world changes, which the check before the
        // click relies on.
        QPointer<QMessageBox> alert;
        if (asked.isEmpty()) {
            QTRY_VERIFY(m_person->isAsking());
        } else {
            // The inner parentheses make the assignment a single condition, which is tried again
            // until the alert is open.
            QTRY_VERIFY((alert = openWindow<QMessageBox>(asked)));
        }

        // The local variable hides the method of the same name, hence this->.
        this->change(change, action);

        if (asked.isEmpty()) {
            m_person->answer(rightPassword);
        } else {
            QVERIFY(alert);
            alert->findChild<QAbstractButton*>(answerButton(action))->click();
            // Removing a project with a protected profile asks for the password as well.
            if (action == Action::removeProject && change != Change::projectRemoved) {
                QTRY_VERIFY(m_person->isAsking());
                m_person->answer(rightPassword);
            }
        }
        if (askedAgain) {
            QTRY_VERIFY(openWindow<QMessageBox>(u"unsavedEditsAlert"_s));
            // The second question must be a new box, not the answered one still on screen.
            QVERIFY(openWindow<QMessageBox>(u"unsavedEditsAlert"_s) != alert);
            openWindow<QMessageBox>(u"unsavedEditsAlert"_s)
                ->findChild<QAbstractButton*>(u"cancelButton"_s)
                ->click();
        }
        // Nothing below may be read before the action has ended, since .env and the keyring could
        // still change.
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), 10000);
        QVERIFY(!openWindow<QMessageBox>(u"unsavedEditsAlert"_s));

        QCOMPARE(readFile(envPath()), env);
        QStringList texts = storedTexts();
        texts.sort();
        stored.sort();
        QCOMPARE(texts, stored);
        const std::optional<Project> project = m_store->project(m_id);
        if (active == u"gone") {
            QVERIFY(!project);
            return;
        }
        QVERIFY(project);
        // "-" in a row means that the project exists but has no active profile.
        QCOMPARE(project->active.value_or(u"-"_s), active);
        QStringList protectedNames = project->effectiveProtected().values();
        protectedNames.sort();
        QCOMPARE(protectedNames, protectedAfter);
    }

    void keepingEditsInProtectedProfileAsks_data()
    {
        QTest::addColumn<bool>("bySwitch"); // else the panel's "Save to" button
        QTest::addColumn<QString>("password");
        QTest::addRow("save edits, then switch; password accepted") << true << rightPassword;
        QTest::addRow("save edits, then switch; password refused") << true << u"wrong"_s;
        QTest::addRow("save to the active profile; password accepted") << false << rightPassword;
        QTest::addRow("save to the active profile; password refused") << false << u"wrong"_s;
    }

    // Edits in .env kept in the protected active profile write into it: the user's presence
    // is asked first, and without it neither the profile nor .env changes.
    void keepingEditsInProtectedProfileAsks()
    {
        QFETCH(bool, bySwitch);
        QFETCH(QString, password);
        const bool accepted = password == rightPassword;
        // Done through the store, which asks for no password, so reasons is still empty when the
        // action starts.
        QCOMPARE(m_store->switchProfile(u"production"_s, m_id, true), SwitchOutcome::switched);
        writeFile(envPath(), handEdits);

        // The panel's button answers whether it stored the edits; a switch answers nothing.
        std::optional<bool> saved;
        // The lambda captures nothing and gets all it needs as parameters. The closure is gone
        // after this statement, while the parameters live in the coroutine's frame; captures would
        // dangle after the first wait.
        QCoro::Task<> task = [](Store* store, QUuid id, bool bySwitch,
                                std::optional<bool>* saved) -> QCoro::Task<> {
            if (!bySwitch) {
                *saved = co_await ProjectActions::saveEnvEdits(store, id);
            } else {
                co_await ProjectActions::switchProfile(store, id, u"staging"_s,
                                                       ProjectActions::Authorization::ask);
            }
        }(m_store.get(), m_id, bySwitch, &saved);
        if (bySwitch) {
            QPointer<QMessageBox> alert;
            QTRY_VERIFY((alert = openWindow<QMessageBox>(u"unsavedEditsAlert"_s)));
            QVERIFY(m_person->reasons.isEmpty()); // staging is not protected
            alert->findChild<QAbstractButton*>(u"saveEditsButton"_s)->click();
        }
        QTRY_VERIFY(m_person->isAsking());
        // The prompt names production, the profile the edits are written into, even when the
        // switch goes to staging.
        QCOMPARE(m_person->reasons,
                 QStringList{u"save app/.env into \u201Cproduction\u201D of app"_s});
        m_person->answer(password);
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), 10000);
        // A refused password is not asked for again.
        QCOMPARE(m_person->reasons.size(), 1);
        if (!bySwitch) {
            // A refusal must give false, not an empty optional, which would mean that the call
            // never returned a result.
            QCOMPARE(saved, std::optional(accepted));
        }

        const Project project = *m_store->project(m_id);
        const QStringList texts = storedTexts();
        if (!accepted) {
            QCOMPARE(readFile(envPath()), handEdits);
            QCOMPARE(project.active, std::optional(u"production"_s));
            QVERIFY(texts.contains(u"production:A=9\n"_s));
            return;
        }
        QVERIFY(texts.contains(u"production:"_s + QString::fromUtf8(handEdits)));
        // After a switch .env holds staging's "A=2"; after a plain save the edits stay in .env and
        // production stays active.
        QCOMPARE(readFile(envPath()), bySwitch ? QByteArray("A=2\n") : handEdits);
        QCOMPARE(project.active, std::optional(bySwitch ? u"staging"_s : u"production"_s));
    }

    // A second click while the question about a project's .env is open brings that question
    // forward instead of opening another; the second request ends without a change.
    void oneQuestionPerProject()
    {
        writeFile(envPath(), handEdits);
        QCoro::Task<> first = ProjectActions::switchProfile(m_store.get(), m_id, u"staging"_s,
                                                            ProjectActions::Authorization::ask);
        QTRY_VERIFY(openWindow<QMessageBox>(u"unsavedEditsAlert"_s));
        // On its own this save would ask the same question, because .env holds hand edits and
        // default is active.
        QCoro::Task<bool> save =
            ProjectActions::saveProfile(m_store.get(), m_id, u"default"_s, u"A=5\n"_s);
        QTRY_VERIFY(save.isReady());
        int open = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Adds one for each visible box with this name; hidden ones are not counted.
            open += widget->objectName() == u"unsavedEditsAlert" && widget->isVisible();
        }
        QCOMPARE(open, 1);
        openWindow<QMessageBox>(u"unsavedEditsAlert"_s)
            ->findChild<QAbstractButton*>(u"cancelButton"_s)
            ->click();
        QTRY_VERIFY(first.isReady());
        // Cancelling ends the switch with the edits still in place, and "A=5" from the second
        // request was not written either.
        QCOMPARE(readFile(envPath()), handEdits);
        QCOMPARE(m_store->project(m_id)->active, std::optional(u"default"_s));
    }

    void busyListIsToldAsSuch_data()
    {
        QTest::addColumn<QByteArray>("env");
        // "A=1" equals the active default, so this row has no edits. The other row checks that
        // edits do not hide the busy list.
        QTest::addRow("plain switch") << QByteArray("A=1\n");
        QTest::addRow("edits in .env") << handEdits;
    }

    // Another process that holds the list's turn is what the user is told of, not edits; and
    // nothing is switched.
    void busyListIsToldAsSuch()
    {
        QFETCH(QByteArray, env);
        writeFile(envPath(), env);
        const QByteArray lockPath =
            QFile::encodeName(m_root->path() + u"/config/com.quorvel.app/projects.json.lock"_s);
        // O_CREAT covers the case that the lock file does not exist yet, and O_CLOEXEC keeps child
        // processes from inheriting the descriptor and with it the lock.
        const int held = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(held >= 0);
        // A flock lock belongs to the open file description, so this descriptor blocks others even
        // within the same process. LOCK_NB makes the test fail at once instead of hanging if the
        // lock is already taken.
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        QCoro::Task<> task = ProjectActions::switchProfile(m_store.get(), m_id, u"staging"_s,
                                                           ProjectActions::Authorization::ask);
        QMessageBox* alert = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((alert = openWindow<QMessageBox>(u"listBusyAlert"_s)), 20000);
        ::close(held);
        QCOMPARE(alert->text(), u"Couldn't switch app/.env to \u201Cstaging\u201D"_s);
        QCOMPARE(alert->informativeText(),
                 u"Another Quorvel process kept the project list busy; nothing was switched."_s);
        QVERIFY(!openWindow<QMessageBox>(u"unsavedEditsAlert"_s));
        alert->findChild<QAbstractButton*>(u"okButton"_s)->click();
        QTRY_VERIFY(task.isReady());
        // Closing the alert must not lead on to the question about edits, although the lock is
        // free again by now.
        QVERIFY(!openWindow<QMessageBox>(u"unsavedEditsAlert"_s));
        QCOMPARE(readFile(envPath()), env);
        QCOMPARE(m_store->project(m_id)->active, std::optional(u"default"_s));
    }
};

// The alerts are widgets, so this test needs the QApplication that QTEST_MAIN sets up.
QTEST_MAIN(ProjectActionsTest)
#include "tst_projectactions.moc"
