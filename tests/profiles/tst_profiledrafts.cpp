// Drafts in a real keyring on a private bus of this test's own: kept byte-exact beside the
// profile texts without being taken for one, never kept while the keyring is locked, and in the
// profiles window offered back as unsaved text that the editor's guarded save stores.
#include "EnvTextView.h"
#include "KeyringControl.h"
#include "LibsecretSecretStore.h"
#include "OrphanTexts.h"
#include "ProfileDrafts.h"
#include "ProfileEditor.h"
#include "ProfileStorage.h"
#include "ProfilesView.h"
#include "Screenshot.h"
#include "SidebarRow.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestStoreServices.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString service()
{
    return QString::fromUtf16(ProfileStorage::profileService);
}

std::unique_ptr<ProfileDrafts> makeDrafts()
{
    return std::make_unique<ProfileDrafts>(std::make_unique<LibsecretSecretStore>());
}

} // namespace

class ProfileDraftsTest : public QObject
{
    Q_OBJECT

private:
    KeyringControl m_desk;
    QTemporaryDir m_root;

    // A project "app" with the profiles default and staging, in a store of its own.
    std::unique_ptr<Store> makeStore(const QString& name)
    {
        const QString folder = m_root.path() + u'/' + name;
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, "A=1\n");
        writeFile(folder + u"/.env.staging"_s, "A=2\n");
        auto store = std::make_unique<Store>(
            QList<Project>{}, testStoreServices(m_root.path() + u"/config-"_s + name));
        store->addProject(folder);
        return store;
    }

    static void choose(ProfilesView& view, const QString& profile)
    {
        for (SidebarRow* row : view.findChildren<SidebarRow*>(u"sidebarRow"_s)) {
            if (row->accessibleName().section(u", "_s, 0, 0) == profile) {
                QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
            }
        }
    }

    static bool isShown(const QWidget* parent, const QString& name)
    {
        const auto* widget = parent->findChild<QWidget*>(name);
        return widget && widget->isVisible();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QVERIFY(m_desk.standInForPrompter());
        QVERIFY(m_root.isValid());
    }

    void keptByteExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QByteArray>>("basis");
        QTest::addColumn<bool>("isProtected");
        QTest::addRow("plain") << u"A=1\nB=2\n"_s << std::optional<QByteArray>("A=1\n") << false;
        QTest::addRow("no stored text") << u"A=1"_s << std::optional<QByteArray>() << false;
        QTest::addRow("empty text") << QString() << std::optional<QByteArray>("A=1\n") << false;
        QTest::addRow("lines that look like the draft's own")
            << u"quorvel-draft 1\nnone\n\n\u00e9=\u2603\r\n"_s << std::optional<QByteArray>("")
            << false;
        QTest::addRow("of a protected profile")
            << u"protected\nA=1\n"_s << std::optional<QByteArray>("A=1\n") << true;
    }

    void keptByteExact()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QByteArray>, basis);
        QFETCH(bool, isProtected);
        const QUuid id = QUuid::createUuid();
        const ProfileDraft draft{id, u"staging"_s, text, ProfileDrafts::fingerprint(basis),
                                 isProtected};
        const std::unique_ptr<ProfileDrafts> drafts = makeDrafts();
        QVERIFY(drafts->keep(draft));
        QCOMPARE(makeDrafts()->find(id, u"staging"_s), draft);
        QVERIFY(!drafts->find(id, u"default"_s));
        QVERIFY(drafts->forget(id, u"staging"_s));
        QVERIFY(!drafts->find(id, u"staging"_s));
    }

    // A draft kept by the version that did not note protection is taken as protected: its
    // profile may have been.
    void firstFormIsTakenAsProtected()
    {
        const QUuid id = QUuid::createUuid();
        LibsecretSecretStore secrets;
        QVERIFY(secrets.write(service(), ProfileDrafts::draftAccount(id, u"staging"_s),
                              "quorvel-draft 1\nnone\nA=1\n"));
        const std::optional<ProfileDraft> found = makeDrafts()->find(id, u"staging"_s);
        QVERIFY(found);
        QCOMPARE(found->text, u"A=1\n"_s);
        QCOMPARE(found->basisFingerprint, QByteArray("none"));
        QVERIFY(found->isProtected);
        QVERIFY(makeDrafts()->forget(id, u"staging"_s));
    }

    // Different stored texts have different fingerprints, and a stand-in basis no stored text
    // can equal still gives the fingerprint it stands for.
    void fingerprints()
    {
        QVERIFY(ProfileDrafts::fingerprint("A=1\n") != ProfileDrafts::fingerprint("A=2\n"));
        QVERIFY(ProfileDrafts::fingerprint(QByteArray()) != ProfileDrafts::fingerprint({}));
        const QByteArray print = ProfileDrafts::fingerprint("A=1\n");
        const QByteArray standIn = ProfileDrafts::basisKnownOnlyBy(print);
        QVERIFY(QString::fromUtf8(standIn).toUtf8() != standIn);
        QCOMPARE(ProfileDrafts::fingerprint(standIn), print);
    }

    // A draft shares the profile texts' service; whatever lists those items for deletion
    // leaves it alone, while an unlisted profile text beside it is still found.
    void draftsAreNoOrphans()
    {
        std::unique_ptr<Store> store = makeStore(u"orphans"_s);
        const Project project = store->projects().first();
        const std::unique_ptr<ProfileDrafts> drafts = makeDrafts();
        QVERIFY(drafts->keep({project.id, u"staging"_s, u"A=3\n"_s, "none"}));
        QVERIFY(drafts->keep({project.id, u"gone"_s, u"A=4\n"_s, "none"}));
        LibsecretSecretStore secrets;
        QVERIFY(secrets.write(service(), ProfileStorage::profileAccount(project.id, u"lost"_s),
                              "A=5\n"));
        const std::optional<QList<OrphanText>> orphans = OrphanTexts::find(secrets, {project});
        QVERIFY(orphans);
        QCOMPARE(*orphans, (QList<OrphanText>{{project.id, u"lost"_s}}));
        QVERIFY(secrets.remove(service(), ProfileStorage::profileAccount(project.id, u"lost"_s)));
        QVERIFY(drafts->forget(project.id, u"staging"_s));
        QVERIFY(drafts->forget(project.id, u"gone"_s));
    }

    // Nothing to keep it in: no prompt comes up, and nothing is kept for later either.
    void lockedKeyringKeepsNothing()
    {
        const QUuid id = QUuid::createUuid();
        const std::unique_ptr<ProfileDrafts> drafts = makeDrafts();
        QVERIFY(m_desk.lock());
        QVERIFY(!drafts->keep({id, u"staging"_s, u"A=9\n"_s, "none"}));
        QVERIFY(m_desk.unlock());
        QCOMPARE(m_desk.promptsShown(), 0);
        QVERIFY(!drafts->find(id, u"staging"_s));
    }

    void windowOffersTheDraft_data()
    {
        QTest::addColumn<bool>("storedMeanwhile");
        QTest::addRow("stored text as the draft found it") << false;
        QTest::addRow("stored text changed meanwhile") << true;
    }

    // The draft is the editor's unsaved text, with its note; the save is the editor's own,
    // guarded one, and once it has stored the text the draft is forgotten.
    void windowOffersTheDraft()
    {
        QFETCH(bool, storedMeanwhile);
        std::unique_ptr<Store> store =
            makeStore(storedMeanwhile ? u"window-changed"_s : u"window-same"_s);
        const Project project = store->projects().first();
        const std::unique_ptr<ProfileDrafts> drafts = makeDrafts();
        QVERIFY(drafts->keep(
            {project.id, u"staging"_s, u"A=2\nB=draft\n"_s, ProfileDrafts::fingerprint("A=2\n")}));
        if (storedMeanwhile) {
            QVERIFY(store->saveProfile(u"A=elsewhere\n"_s, u"staging"_s, project.id));
        }

        ProfilesView view(*store, drafts.get());
        view.resize(760, 480);
        view.show();
        choose(view, u"staging"_s);
        ProfileEditor* editor = nullptr;
        QTRY_VERIFY((editor = view.findChild<ProfileEditor*>(u"profileEditor"_s)));
        QCOMPARE(editor->findChild<EnvTextView*>()->text(), u"A=2\nB=draft\n"_s);
        QVERIFY(editor->hasUnsavedText());
        if (storedMeanwhile) {
            // The user chooses between their text and the stored one first.
            QVERIFY(!isShown(editor, u"draftBanner"_s));
            QVERIFY(isShown(editor, u"elsewhereBanner"_s));
            QCOMPARE(editor->findChild<QLabel*>(u"elsewhereTitle"_s)->text(),
                     u"\u201Cstaging\u201D was changed elsewhere"_s);
            editor->findChild<QAbstractButton*>(u"keepMineButton"_s)->click();
        } else {
            QVERIFY(isShown(editor, u"draftBanner"_s));
            QCOMPARE(editor->findChild<QLabel*>(u"draftTitle"_s)->text(),
                     u"Unsaved text from your last session was kept."_s);
            saveScreenshot(&view, u"profiledrafts-offered"_s);
            QVERIFY(drafts->find(project.id, u"staging"_s));
            editor->findChild<QAbstractButton*>(u"saveButton"_s)->click();
        }
        QTRY_VERIFY(!editor->hasUnsavedText());
        QCOMPARE(store->readProfile(project.id, u"staging"_s).text, u"A=2\nB=draft\n"_s);
        QVERIFY(!isShown(editor, u"draftBanner"_s));
        QVERIFY(!drafts->find(project.id, u"staging"_s));
    }

    void draftOfGoneProfile_data()
    {
        QTest::addColumn<bool>("projectGone");
        QTest::addRow("profile gone") << false;
        QTest::addRow("project gone") << true;
    }

    // Its profile went since the draft was kept: the window opens on it as on a text whose
    // profile was deleted elsewhere, and its Discard forgets the draft.
    void draftOfGoneProfile()
    {
        QFETCH(bool, projectGone);
        std::unique_ptr<Store> store =
            makeStore(projectGone ? u"gone-project"_s : u"gone-profile"_s);
        const Project project = store->projects().first();
        const QUuid id = projectGone ? QUuid::createUuid() : project.id;
        const std::unique_ptr<ProfileDrafts> drafts = makeDrafts();
        QVERIFY(drafts->keep({id, u"went"_s, u"A=kept\n"_s, ProfileDrafts::fingerprint("A=2\n")}));

        ProfilesView view(*store, drafts.get());
        view.resize(760, 480);
        view.show();
        ProfileEditor* editor = view.findChild<ProfileEditor*>(u"profileEditor"_s);
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QVERIFY(editor->isDeletedElsewhere());
        QCOMPARE(editor->findChild<EnvTextView*>()->text(), u"A=kept\n"_s);
        QCOMPARE(editor->findChild<QLabel*>(u"elsewhereTitle"_s)->text(),
                 u"\u201Cwent\u201D was deleted elsewhere"_s);
        QCOMPARE(isShown(editor, u"keepAsNewButton"_s), !projectGone);
        editor->findChild<QAbstractButton*>(u"discardTextButton"_s)->click();
        QTRY_VERIFY(!view.findChild<ProfileEditor*>(u"profileEditor"_s));
        QVERIFY(!drafts->find(id, u"went"_s));
        QCOMPARE(store->projects().first().profiles, project.profiles);
    }

    // Renamed while its draft is in the editor: the text goes with the profile, and no copy
    // under the old name is left to be offered as one whose profile went.
    void renamedProfileTakesTheDraftAlong()
    {
        std::unique_ptr<Store> store = makeStore(u"renamed"_s);
        const Project project = store->projects().first();
        const std::unique_ptr<ProfileDrafts> drafts = makeDrafts();
        QVERIFY(drafts->keep(
            {project.id, u"staging"_s, u"A=draft\n"_s, ProfileDrafts::fingerprint("A=2\n")}));
        ProfilesView view(*store, drafts.get());
        view.resize(760, 480);
        view.show();
        choose(view, u"staging"_s);
        QTRY_VERIFY(view.findChild<ProfileEditor*>(u"profileEditor"_s));
        QVERIFY(store->renameProfile(u"staging"_s, u"stage"_s, project.id));
        ProfileEditor* editor = nullptr;
        QTRY_VERIFY((editor = view.findChild<ProfileEditor*>(u"profileEditor"_s)) &&
                    editor->profile() == u"stage"_s);
        QCOMPARE(editor->text(), u"A=draft\n"_s);
        QVERIFY(editor->hasUnsavedText());
        QVERIFY(isShown(editor, u"draftBanner"_s));
        QVERIFY(!drafts->find(project.id, u"staging"_s));
        QVERIFY(view.keepUnsavedText());
        QCOMPARE(drafts->find(project.id, u"stage"_s)->text, u"A=draft\n"_s);
        editor->findChild<QAbstractButton*>(u"discardDraftButton"_s)->click();
        QVERIFY(!drafts->find(project.id, u"stage"_s));
    }

    // Discard goes back to the stored text as it is now and forgets the draft.
    void discardForgetsTheDraft()
    {
        std::unique_ptr<Store> store = makeStore(u"discard"_s);
        const Project project = store->projects().first();
        const std::unique_ptr<ProfileDrafts> drafts = makeDrafts();
        QVERIFY(drafts->keep(
            {project.id, u"staging"_s, u"A=draft\n"_s, ProfileDrafts::fingerprint("A=2\n")}));
        ProfilesView view(*store, drafts.get());
        view.resize(760, 480);
        view.show();
        choose(view, u"staging"_s);
        ProfileEditor* editor = nullptr;
        QTRY_VERIFY((editor = view.findChild<ProfileEditor*>(u"profileEditor"_s)));
        QVERIFY(isShown(editor, u"draftBanner"_s));
        editor->findChild<QAbstractButton*>(u"discardDraftButton"_s)->click();
        QVERIFY(!editor->hasUnsavedText());
        QCOMPARE(editor->findChild<EnvTextView*>()->text(), u"A=2\n"_s);
        QVERIFY(!isShown(editor, u"draftBanner"_s));
        QVERIFY(!drafts->find(project.id, u"staging"_s));
        QCOMPARE(store->readProfile(project.id, u"staging"_s).text, u"A=2\n"_s);
    }
};

QTEST_MAIN(ProfileDraftsTest)
#include "tst_profiledrafts.moc"
