// The parts of the profile editor on their own: what each shows for what it is given, and what
// it reports when the user acts on it. Set QUORVEL_SCREENSHOTS to a folder to keep pictures.
#include "DisplayName.h"
#include "EditorHeader.h"
#include "EditorStatusLine.h"
#include "EditorToolbar.h"
#include "ElidedLabel.h"
#include "KeyringNotice.h"
#include "KeyringStateText.h"
#include "Screenshot.h"
#include "StatusLabel.h"
#include "UnlockNotice.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH work only with types the meta-type system knows. The macro
// specialises a template, so these lines have to stay outside the unnamed namespace and ahead of
// the first test that uses the types in a column.
Q_DECLARE_METATYPE(EditorStatusLine::Storage)
Q_DECLARE_METATYPE(EditorStatusLine::Warning)
Q_DECLARE_METATYPE(KeyringState)

namespace {

// Searches all descendants of the part by type and object name, so it finds menus and actions as
// well as widgets. It never returns null: a missing object ends the whole test program through
// qFatal, which is why callers use the result unchecked. Renaming an object in one of the parts
// means renaming it here too.
template <typename Child> Child* child(const QWidget& part, const QString& objectName)
{
    Child* found = part.findChild<Child*>(objectName);
    if (!found) {
        qFatal("no %s named %s", Child::staticMetaObject.className(), qPrintable(objectName));
    }
    return found;
}

// The names the compare menu offers, in its order, without its section heading.
QStringList compareChoices(const EditorToolbar& toolbar)
{
    QStringList choices;
    for (const QAction* action : child<QMenu>(toolbar, u"compareMenu"_s)->actions()) {
        // A section heading in a QMenu is itself an action, one that counts as a separator but may
        // carry text, so it has to be left out by kind and not by its text.
        if (!action->isSeparator()) {
            choices << action->text();
        }
    }
    return choices;
}

// The choice with exactly this text, or null when the menu has none. Null is an expected answer
// here, as the toolbar's own profile is not offered, so this does not abort the way child() does
// for the menu itself.
QAction* compareChoice(const EditorToolbar& toolbar, const QString& text)
{
    for (QAction* action : child<QMenu>(toolbar, u"compareMenu"_s)->actions()) {
        if (!action->isSeparator() && action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// The picture's file name: the row's name, in words a file name keeps.
QString shotName(const QString& prefix)
{
    QString row = QString::fromUtf8(QTest::currentDataTag());
    // For example, the row "in .env, unsaved" becomes "in-env-unsaved": blanks turn into hyphens,
    // dots and commas go. Other characters pass through unchanged, so a new row's name should hold
    // nothing else that a file name can't.
    row.replace(u' ', u'-').remove(u'.').remove(u',');
    return prefix + row;
}

} // namespace

// Each part is built alone, without a store or a keyring, set through its own methods and then
// examined through its named children and its signals. QTest runs the private slots and pairs each
// one with the slot of the same name ending in _data, once per row, so both names must change
// together.
class EditorPartsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerShowsTagsAndFolder_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("isProtected");
        // The folder below the user's home, without a leading slash; the test puts the home path
        // before it and expects "~/" in that place.
        QTest::addColumn<QString>("underHome");

        QTest::addRow("neither tag") << false << false << u"code/shop"_s;
        QTest::addRow("in .env") << true << false << u"code/shop"_s;
        QTest::addRow("protected") << false << true << u"work/api"_s;
        QTest::addRow("both tags") << true << true << u"work/api"_s;
    }

    void headerShowsTagsAndFolder()
    {
        QFETCH(bool, active);
        QFETCH(bool, isProtected);
        QFETCH(QString, underHome);

        // The toolbar is created with new and not deleted here: the header becomes its parent, and
        // a QObject deletes its children.
        EditorHeader header(u"staging"_s, new EditorToolbar(u"staging"_s));
        header.setActive(active);
        header.setProtected(isProtected);
        // Built from the real home path so that the expected text is the same for every account:
        // home plus "/code/shop" has to come out as "~/code/shop".
        header.showFolder(QDir::homePath() + u'/' + underHome);
        header.resize(640, header.sizeHint().height());
        header.show();
        // A child counts as visible only when its window is shown too, so the tags can't be
        // checked before this point.
        QVERIFY(QTest::qWaitForWindowExposed(&header));

        QCOMPARE(child<ElidedLabel>(header, u"profileTitle"_s)->name(), u"staging"_s);
        QCOMPARE(child<QWidget>(header, u"activeTag"_s)->isVisible(), active);
        QCOMPARE(child<QWidget>(header, u"protectedTag"_s)->isVisible(), isProtected);
        QCOMPARE(child<ElidedLabel>(header, u"projectFolder"_s)->name(), u"~/"_s + underHome);
        // The toolbar it was given is its own now, at the top.
        QCOMPARE(child<QWidget>(header, u"editorToolbar"_s)->parentWidget(), &header);
        saveScreenshot(&header, shotName(u"editor-header-"_s));
    }

    void toolbarOffersTheOtherProfiles_data()
    {
        // The project's whole list, which may include "dev", the profile the toolbar is built for;
        // "choices" is what must be left of it, in the same order.
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<bool>("compareShown");
        QTest::addColumn<QStringList>("choices");

        QTest::addRow("only this one") << QStringList{u"dev"_s} << false << QStringList{};
        QTest::addRow("others, in the project's order")
            << QStringList{u"prod"_s, u"dev"_s, u"ci"_s} << true << QStringList{u"prod"_s, u"ci"_s};
        QTest::addRow("a name over two lines, on one")
            << QStringList{u"dev"_s, u"two\nlines"_s} << true
            << QStringList{DisplayName::oneLine(u"two\nlines"_s)};
        // Its own profile gone from the list: every listed one is another.
        QTest::addRow("this one no longer listed")
            << QStringList{u"prod"_s, u"ci"_s} << true << QStringList{u"prod"_s, u"ci"_s};
    }

    void toolbarOffersTheOtherProfiles()
    {
        QFETCH(QStringList, profiles);
        QFETCH(bool, compareShown);
        QFETCH(QStringList, choices);

        EditorToolbar toolbar(u"dev"_s);
        toolbar.showProfiles(profiles);
        // Shown again with the same list, nothing is offered twice.
        toolbar.showProfiles(profiles);
        toolbar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolbar));

        QCOMPARE(child<QToolButton>(toolbar, u"compareButton"_s)->isVisible(), compareShown);
        QCOMPARE(compareChoices(toolbar), choices);
        QSignalSpy compared(&toolbar, &EditorToolbar::compareRequested);
        // The menu shows a name on one line, but the signal must carry the real one: for
        // "two\nlines" the choice is found by its one-line form and the line break is expected
        // back. Taking the signal out each time leaves the spy empty for the next profile, so a
        // second signal for the same choice would fail a later comparison or the final check.
        for (const QString& profile : profiles) {
            QAction* choice = compareChoice(toolbar, DisplayName::oneLine(profile));
            // The toolbar's own profile ends up here. Skipping can't hide a choice that is wrongly
            // absent, because the full list was compared above.
            if (!choice) {
                continue;
            }
            choice->trigger();
            QCOMPARE(compared.takeFirst().at(0).toString(), profile);
        }
        QVERIFY(compared.isEmpty());
    }

    void toolbarShowsTheProfilesState_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("notText");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<bool>("isProtected");

        QTest::addRow("stored, saved") << false << false << false << false;
        QTest::addRow("in .env, unsaved") << true << false << true << false;
        QTest::addRow("not text, protected") << false << true << false << true;
    }

    void toolbarShowsTheProfilesState()
    {
        QFETCH(bool, active);
        QFETCH(bool, notText);
        QFETCH(bool, unsaved);
        QFETCH(bool, isProtected);

        EditorToolbar toolbar(u"dev"_s);
        // With "dev" alone the compare button would be hidden; a second profile keeps it on offer.
        toolbar.showProfiles({u"dev"_s, u"prod"_s});
        toolbar.setActive(active);
        toolbar.setNotText(notText);
        toolbar.setUnsaved(unsaved);
        toolbar.setProtected(isProtected);
        toolbar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolbar));

        const auto* switchButton = child<QPushButton>(toolbar, u"switchToButton"_s);
        // Visibility and enabling are separate: in the row "in .env, unsaved" the switch button is
        // hidden and yet must be enabled, since only bytes that are not text disable it.
        QCOMPARE(switchButton->isVisible(), !active);
        QCOMPARE(switchButton->isEnabled(), !notText);
        QCOMPARE(child<QToolButton>(toolbar, u"addVariableButton"_s)->isEnabled(), !notText);
        QCOMPARE(child<QToolButton>(toolbar, u"compareButton"_s)->isEnabled(), !notText);
        // Bytes that are not text can still be protected or deleted.
        QVERIFY(child<QToolButton>(toolbar, u"moreButton"_s)->isEnabled());
        QCOMPARE(child<QPushButton>(toolbar, u"saveButton"_s)->isEnabled(), unsaved);
        QCOMPARE(child<QAction>(toolbar, u"requireProtectionAction"_s)->isChecked(), isProtected);
        saveScreenshot(&toolbar, shotName(u"editor-toolbar-"_s));
    }

    void toolbarReportsTheUsersChoice_data()
    {
        QTest::addColumn<QString>("objectName");
        // The signal is held as the string SIGNAL() makes, because QSignalSpy also accepts that
        // form and signals chosen by row can then share one column type.
        QTest::addColumn<QByteArray>("signal");

        QTest::addRow("add variable")
            << u"addVariableButton"_s << QByteArray(SIGNAL(addVariableRequested()));
        QTest::addRow("switch to") << u"switchToButton"_s << QByteArray(SIGNAL(switchRequested()));
        QTest::addRow("save") << u"saveButton"_s << QByteArray(SIGNAL(saveRequested()));
        QTest::addRow("delete") << u"deleteProfileAction"_s
                                << QByteArray(SIGNAL(deleteRequested()));
    }

    void toolbarReportsTheUsersChoice()
    {
        QFETCH(QString, objectName);
        QFETCH(QByteArray, signal);

        EditorToolbar toolbar(u"dev"_s);
        // The save button is enabled only with unsaved changes, and click() on a disabled button
        // does nothing, so the save row would count no signal without this.
        toolbar.setUnsaved(true);
        QSignalSpy reported(&toolbar, signal.constData());
        // Deleting is a menu action and not a button. The plain findChild is used for this
        // question because child() would end the program on the miss that the other branch relies
        // on.
        if (auto* button = toolbar.findChild<QAbstractButton*>(objectName)) {
            button->click();
        } else {
            child<QAction>(toolbar, objectName)->trigger();
        }
        QCOMPARE(reported.size(), 1);
    }

    void toolbarReportsTheProtectionToggle_data()
    {
        QTest::addColumn<bool>("protectedBefore");

        QTest::addRow("turned on") << false;
        QTest::addRow("turned off") << true;
    }

    void toolbarReportsTheProtectionToggle()
    {
        QFETCH(bool, protectedBefore);

        EditorToolbar toolbar(u"dev"_s);
        // Set before the spy exists, so that only the user's toggle is counted. Triggering flips
        // the checkable action, and the signal must carry the state after the flip: true for a
        // profile that was not protected.
        toolbar.setProtected(protectedBefore);
        QSignalSpy toggled(&toolbar, &EditorToolbar::protectionToggled);
        child<QAction>(toolbar, u"requireProtectionAction"_s)->trigger();
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled.at(0).at(0).toBool(), !protectedBefore);
    }

    void unlockNoticeAsksForTheUnlock_data()
    {
        QTest::addColumn<int>("key");

        // Zero stands for a click on the button instead of a key. The keys are cast to int because
        // a cell must have exactly its column's type.
        QTest::addRow("button clicked") << 0;
        QTest::addRow("Return") << int(Qt::Key_Return);
        QTest::addRow("Enter") << int(Qt::Key_Enter);
    }

    void unlockNoticeAsksForTheUnlock()
    {
        QFETCH(int, key);

        UnlockNotice panel;
        panel.show();
        panel.activateWindow();
        // Focus set on a widget takes effect only while its window is active, so being exposed is
        // not enough for the key rows.
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QSignalSpy asked(&panel, &UnlockNotice::unlockRequested);
        if (key == 0) {
            child<QPushButton>(panel, u"unlockProfileButton"_s)->click();
        } else {
            panel.setFocus();
            QTest::keyClick(&panel, Qt::Key(key));
        }
        QCOMPARE(asked.size(), 1);
        saveScreenshot(&panel, u"lock-panel"_s);
    }

    void keyringNoticeTellsWhy_data()
    {
        QTest::addColumn<KeyringState>("state");
        QTest::addColumn<bool>("unlockOffered");

        QTest::addRow("locked") << KeyringState::locked << true;
        QTest::addRow("unreachable") << KeyringState::unreachable << false;
    }

    void keyringNoticeTellsWhy()
    {
        QFETCH(KeyringState, state);
        QFETCH(bool, unlockOffered);

        KeyringNotice panel;
        // What it showed before goes: a keyring that became unreachable offers no unlock.
        panel.showKeyringState(KeyringState::locked);
        panel.showKeyringState(state);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        QCOMPARE(child<QLabel>(panel, u"keyringText"_s)->text(), keyringStateText(state));
        auto* unlock = child<QPushButton>(panel, u"unlockKeyringButton"_s);
        QCOMPARE(unlock->isVisible(), unlockOffered);
        if (unlockOffered) {
            QSignalSpy asked(&panel, &KeyringNotice::unlockKeyringRequested);
            // In the "locked" row the state has been shown twice by now, so exactly one signal
            // also proves that showing it again doesn't make a click report twice.
            unlock->click();
            QCOMPARE(asked.size(), 1);
        }
        saveScreenshot(&panel, shotName(u"keyring-panel-"_s));
    }

    void statusLineCountsVariables_data()
    {
        QTest::addColumn<qsizetype>("variables");
        QTest::addColumn<QString>("shown");

        // The counts are written as qsizetype because QTest compares a cell's type with its
        // column's and rejects a plain int where the two differ.
        QTest::addRow("none") << qsizetype(0) << u"0 variables"_s;
        QTest::addRow("one") << qsizetype(1) << u"1 variable"_s;
        QTest::addRow("several") << qsizetype(12) << u"12 variables"_s;
    }

    void statusLineCountsVariables()
    {
        QFETCH(qsizetype, variables);
        QFETCH(QString, shown);

        EditorStatusLine line;
        // The count has to replace this message, as when a profile that could not be shown becomes
        // text again.
        line.showNotText(u"\u201cdev\u201d is not text Quorvel can show"_s);
        line.showVariableCount(variables);
        QCOMPARE(child<StatusLabel>(line, u"variableCount"_s)->title(), shown);
    }

    void statusLineTellsWhereSavingGoes_data()
    {
        QTest::addColumn<EditorStatusLine::Storage>("storage");
        QTest::addColumn<QString>("shown");

        QTest::addRow("nowhere") << EditorStatusLine::Storage::nowhere << u"Not stored anywhere"_s;
        QTest::addRow(".env too") << EditorStatusLine::Storage::envFile
                                  << u"Saving also updates .env"_s;
        // Only the beginning of the sentence; the test compares with startsWith and leaves the
        // rest open.
        QTest::addRow("keyring") << EditorStatusLine::Storage::keyring << u"Stored in your "_s;
    }

    void statusLineTellsWhereSavingGoes()
    {
        QFETCH(EditorStatusLine::Storage, storage);
        QFETCH(QString, shown);

        EditorStatusLine line;
        line.showStorage(storage);
        QVERIFY2(child<StatusLabel>(line, u"storageLabel"_s)->title().startsWith(shown),
                 qPrintable(child<StatusLabel>(line, u"storageLabel"_s)->title()));
    }

    void statusLineWarns_data()
    {
        QTest::addColumn<qsizetype>("fixes");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QString>("quoteText");

        // The quote text stays empty where no value needs quotes: the button is hidden then and
        // its text is not compared.
        QTest::addRow("nothing to tell") << qsizetype(0) << 0 << false << QString();
        QTest::addRow("one value needs quotes")
            << qsizetype(1) << 0 << true << u"1 value needs quotes"_s;
        QTest::addRow("several values, disagreeing lines")
            << qsizetype(3) << 2 << true << u"3 values need quotes"_s;
        QTest::addRow("disagreeing lines only") << qsizetype(0) << 1 << false << QString();
    }

    void statusLineWarns()
    {
        QFETCH(qsizetype, fixes);
        QFETCH(int, lines);
        QFETCH(bool, unsaved);
        QFETCH(QString, quoteText);

        EditorStatusLine line;
        line.showQuoteFixes(fixes);
        line.showDisagreeingLines(lines);
        line.setUnsaved(unsaved);
        line.resize(900, line.sizeHint().height());
        line.show();
        line.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&line));

        auto* quotes = child<QToolButton>(line, u"quoteButton"_s);
        QCOMPARE(quotes->isVisible(), fixes > 0);
        if (fixes > 0) {
            QCOMPARE(quotes->text(), quoteText);
        }
        auto* disagreements = child<QToolButton>(line, u"disagreementButton"_s);
        QCOMPARE(disagreements->isVisible(), lines > 0);
        QCOMPARE(child<QWidget>(line, u"unsavedLabel"_s)->isVisible(), unsaved);

        QSignalSpy quotesAsked(&line, &EditorStatusLine::quoteFixesRequested);
        QSignalSpy disagreementsAsked(&line, &EditorStatusLine::disagreementsRequested);
        // Return opens a warning as a click does, once the keyboard is on it.
        for (QToolButton* button : {quotes, disagreements}) {
            // A hidden button can't take the focus, and its spy is expected to stay empty below.
            if (!button->isVisible()) {
                continue;
            }
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
        }
        // One signal per key press, however many values or lines the warning counts: 3 values and
        // 2 lines still give one each.
        QCOMPARE(quotesAsked.size(), fixes > 0 ? 1 : 0);
        QCOMPARE(disagreementsAsked.size(), lines > 0 ? 1 : 0);
        saveScreenshot(&line, shotName(u"status-line-"_s));
    }

    void statusLinePopsUpOverTheWarning_data()
    {
        QTest::addColumn<EditorStatusLine::Warning>("warning");
        QTest::addColumn<QString>("objectName");

        QTest::addRow("quotes") << EditorStatusLine::Warning::quotes << u"quoteButton"_s;
        QTest::addRow("disagreements")
            << EditorStatusLine::Warning::disagreements << u"disagreementButton"_s;
    }

    void statusLinePopsUpOverTheWarning()
    {
        QFETCH(EditorStatusLine::Warning, warning);
        QFETCH(QString, objectName);

        EditorStatusLine line;
        line.showQuoteFixes(2);
        line.showDisagreeingLines(2);
        line.resize(900, line.sizeHint().height());
        // Leaves room on the screen above the line, so that the popover, 60 high, need not be
        // moved to fit.
        line.move(100, 400);
        line.show();
        QVERIFY(QTest::qWaitForWindowExposed(&line));

        // Where the platform puts a popup moved before it is shown: the offscreen one shifts it
        // by the frame it would have.
        QWidget probe;
        // Same window type and size as the popover below, so that the platform treats both alike
        // and the shift measured here holds for it.
        probe.setWindowFlags(Qt::Popup);
        probe.setFixedSize(160, 60);
        probe.move(300, 300);
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        // If the probe asked to be at 300, 300 reports 302, 302, the shift is 2, 2, and taking it
        // off the popover's geometry gives the place that was asked for.
        const QPoint shift = probe.pos() - QPoint(300, 300);
        probe.close();

        QWidget popover;
        popover.setWindowFlags(Qt::Popup);
        popover.setFixedSize(160, 60);
        // The popover is not shown by the test: this call has to place it and show it, or the wait
        // that follows fails.
        line.popUpAbove(warning, &popover);
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        const auto* button = child<QToolButton>(line, objectName);
        // In screen coordinates, since the popover is a window of its own and its geometry is
        // given in those.
        const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
        // Right edges lined up, and the popover above the button with a small gap.
        const QRect placed = popover.geometry().translated(-shift);
        QCOMPARE(placed.right(), anchor.right());
        // QRect::bottom() is the last row inside the rectangle, hence the 1; the 4 is the gap.
        // With the button's top at 404, a popover 60 high covers rows 340 to 399, and 399 + 1 + 4
        // = 404.
        QCOMPARE(placed.bottom() + 1 + 4, anchor.top());
        popover.close();
    }
};

// Supplies main() with the QApplication that widgets need. The moc include after it is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(EditorPartsTest)
#include "tst_editorparts.moc"
