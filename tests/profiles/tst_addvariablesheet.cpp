// The add-variable sheet as a person fills it in: the key check, the preview of the line and
// its note, and what "Add", Return, "Cancel" and Escape hand back. Set QUORVEL_SCREENSHOTS to a
// folder to keep pictures of the states checked here.
#include "AddVariableSheet.h"
#include "DotEnv.h"
#include "InterfaceStyle.h"
#include "Screenshot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Data rows name a role instead of a QColor: the real colour depends on the widget, and no sheet
// exists yet when the rows are built. toneColour() turns the role into a colour once the sheet is
// open.
enum class Tone
{
    primary,
    secondary,
    tertiary,
    orange
};

// Orange needs no widget, so it leaves the switch and falls to the last return, which also gives
// the function a value on every path. There is no default label, so a compiler that checks enum
// switches can point out a new Tone that was forgotten here.
QColor toneColour(Tone tone, const QWidget* widget)
{
    switch (tone) {
    case Tone::primary:
        return InterfaceStyle::primary(widget);
    case Tone::secondary:
        return InterfaceStyle::secondary(widget);
    case Tone::tertiary:
        return InterfaceStyle::tertiary(widget);
    case Tone::orange:
        break;
    }
    return InterfaceStyle::orange();
}

// Reads the WindowText role, the one a QLabel draws plain text with, so a tone can be checked
// without looking at pixels.
QColor foreground(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class AddVariableSheetTest : public QObject
{
    Q_OBJECT

private:
    // Owned by the test and replaced by openSheet(). It is declared before the spies, so they are
    // destroyed first if the test object goes while a sheet is open.
    std::unique_ptr<AddVariableSheet> m_sheet;
    // One entry for each time the sheet emitted added(), holding the key and the value in that
    // order.
    std::unique_ptr<QSignalSpy> m_added;
    // One entry for each time the dialog finished, holding the QDialog result code.
    std::unique_ptr<QSignalSpy> m_finished;

    // Looks a widget up by object name and type. QVERIFY cannot be used here because it expands to
    // a plain return, which a function returning a pointer does not allow, so a missing widget
    // ends the whole run. The sheet must have been opened before.
    template <typename T> T* child(const QString& name) const
    {
        T* widget = m_sheet->findChild<T*>(name);
        if (!widget) {
            qFatal("no %s", qPrintable(name));
        }
        return widget;
    }

    // Starts with a fresh sheet and attaches the spies before it is shown, so no signal is missed.
    // A failing QVERIFY leaves this helper but not its caller, so a caller that must not go on
    // asks QTest::currentTestFailed() afterwards.
    void openSheet(const QSet<QString>& existingKeys)
    {
        m_sheet = std::make_unique<AddVariableSheet>(existingKeys);
        m_added = std::make_unique<QSignalSpy>(m_sheet.get(), &AddVariableSheet::added);
        m_finished = std::make_unique<QSignalSpy>(m_sheet.get(), &QDialog::finished);
        // open() returns at once, unlike exec(), so the test can go on to drive the sheet.
        m_sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
    }

    // Sets both fields as a program would, in one step each. Tests about single keystrokes use
    // QTest::keyClicks instead.
    void fillIn(const QString& key, const QString& value)
    {
        child<QLineEdit>(u"keyField"_s)->setText(key);
        child<QPlainTextEdit>(u"valueField"_s)->setPlainText(value);
        // The sheet is laid out again, as between two keystrokes.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // QTest calls this after each data row, failed ones too. The spies go before the sheet whose
    // signals they record.
    void cleanup()
    {
        m_finished.reset();
        m_added.reset();
        m_sheet.reset();
    }

    // A row gives the keys that exist already, the two fields, and what the sheet must show and
    // hand back. Where the note is empty, noteTone is a filler that is not compared.
    void checksKeyAndPreviewsLine_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("note");
        QTest::addColumn<Tone>("noteTone");
        QTest::addColumn<QString>("addedKey"); // empty: Add is disabled and Return does nothing

        const QString invalid = u"Use letters, digits and _, not starting with a digit."_s;
        const QString quoted =
            u"Quoted, so spaces, #, $ and quotes are read as part of the value."_s;
        // Shown in place of a line while there is no valid key, in the tertiary tone rather than
        // the primary one.
        const QString placeholder = u"KEY=…"_s;
        const QStringList none;

        // Spaces and tabs around the key are dropped, both in the preview and in what is handed
        // back: " \tAPI_KEY \t " becomes "API_KEY".
        QTest::addRow("blanks around the key")
            << none << u" \tAPI_KEY \t "_s << u"x"_s << u"API_KEY=x"_s << QString()
            << Tone::secondary << u"API_KEY"_s;
        QTest::addRow("underscore first, digits after")
            << none << u"_K9"_s << u"v"_s << u"_K9=v"_s << QString() << Tone::secondary << u"_K9"_s;
        QTest::addRow("starts with a digit")
            << none << u"1KEY"_s << u"x"_s << placeholder << invalid << Tone::orange << QString();
        QTest::addRow("hyphen") << none << u"MY-KEY"_s << u"x"_s << placeholder << invalid
                                << Tone::orange << QString();
        QTest::addRow("inner blank")
            << none << u"MY KEY"_s << u"x"_s << placeholder << invalid << Tone::orange << QString();
        // A line break at the end is not trimmed as a space or a tab is; the key counts as
        // invalid.
        QTest::addRow("line break after the key")
            << none << u"KEY\n"_s << u"x"_s << placeholder << invalid << Tone::orange << QString();
        // Letters are the ASCII ones, so an accented capital is refused like a hyphen.
        QTest::addRow("letter outside ASCII")
            << none << u"KÉY"_s << u"x"_s << placeholder << invalid << Tone::orange << QString();
        // Both notes would apply here: the key starts with a digit and the value has a blank. The
        // complaint about the key wins.
        QTest::addRow("invalid key before the quoting note")
            << none << u"9 LIVES"_s << u"a b"_s << placeholder << invalid << Tone::orange
            << QString();
        // An empty key disables "Add" but earns no complaint, since the person may simply not have
        // started typing.
        QTest::addRow("empty key") << none << QString() << QString() << placeholder << QString()
                                   << Tone::secondary << QString();
        QTest::addRow("only blanks") << none << u" \t "_s << u"x"_s << placeholder << QString()
                                     << Tone::secondary << QString();
        // With no key to complain about, the note on quoting still appears, although the preview
        // stays at its placeholder.
        QTest::addRow("empty key, value needing quotes")
            << none << QString() << u"a b"_s << placeholder << quoted << Tone::secondary
            << QString();
        QTest::addRow("existing key")
            << QStringList{u"API_KEY"_s, u"OTHER"_s} << u"API_KEY"_s << u"x"_s << u"API_KEY=x"_s
            << u"Replaces the current value of API_KEY."_s << Tone::secondary << u"API_KEY"_s;
        // The key is trimmed before it is looked up, so "  API_KEY" meets the existing API_KEY.
        // The note on replacing wins over the one on quoting, while the preview is quoted all the
        // same.
        QTest::addRow("existing key before the quoting note")
            << QStringList{u"API_KEY"_s} << u"  API_KEY"_s << u"a b"_s << u"API_KEY='a b'"_s
            << u"Replaces the current value of API_KEY."_s << Tone::secondary << u"API_KEY"_s;
        // Keys are compared with their case: api_key and API_KEY are two variables.
        QTest::addRow("existing keys differ in case")
            << QStringList{u"api_key"_s} << u"API_KEY"_s << u"x"_s << u"API_KEY=x"_s << QString()
            << Tone::secondary << u"API_KEY"_s;
        // An empty string among the existing keys must not make an empty field look like a
        // replacement.
        QTest::addRow("existing empty key, empty field")
            << QStringList{QString()} << QString() << QString() << placeholder << QString()
            << Tone::secondary << QString();
        QTest::addRow("value with a blank")
            << none << u"K"_s << u"a b"_s << u"K='a b'"_s << quoted << Tone::secondary << u"K"_s;
        QTest::addRow("value with #")
            << none << u"K"_s << u"a#b"_s << u"K='a#b'"_s << quoted << Tone::secondary << u"K"_s;
        // Single quotes keep the dollar sign literal, so the line holds the text $HOME and not a
        // reference to a variable.
        QTest::addRow("value with $") << none << u"K"_s << u"$HOME"_s << u"K='$HOME'"_s << quoted
                                      << Tone::secondary << u"K"_s;
        // A single quote inside the value rules out single quotes around it, so the line changes
        // to double quotes.
        QTest::addRow("value with a single quote") << none << u"K"_s << u"it's"_s << u"K=\"it's\""_s
                                                   << quoted << Tone::secondary << u"K"_s;
        // The written line stays one line: the break becomes a backslash and an n within double
        // quotes.
        QTest::addRow("value with a line break") << none << u"K"_s << u"a\nb"_s << u"K=\"a\\nb\""_s
                                                 << quoted << Tone::secondary << u"K"_s;
        // Blanks around a value belong to it, unlike those around a key.
        QTest::addRow("value with blanks around it kept")
            << none << u"K"_s << u" x "_s << u"K=' x '"_s << quoted << Tone::secondary << u"K"_s;
        QTest::addRow("value with a non-breaking space")
            << none << u"K"_s << u"a\u00A0b"_s << u"K='a\u00A0b'"_s << quoted << Tone::secondary
            << u"K"_s;
        // A line separator is written as an escape in double quotes, while the non-breaking space
        // of the row above stays as it is in single quotes.
        QTest::addRow("value with a line separator")
            << none << u"K"_s << u"a\u2028b"_s << u"K=\"a\\u2028b\""_s << quoted << Tone::secondary
            << u"K"_s;
        // Text typed with its own quotes goes into the line unchanged instead of being quoted
        // twice, so there is no note either.
        QTest::addRow("value already quoted") << none << u"K"_s << u"'a b'"_s << u"K='a b'"_s
                                              << QString() << Tone::secondary << u"K"_s;
        QTest::addRow("safe URL") << none << u"URL"_s << u"https://x.org/a?b=c"_s
                                  << u"URL=https://x.org/a?b=c"_s << QString() << Tone::secondary
                                  << u"URL"_s;
        // A shell would run the line up to "&" in the background.
        QTest::addRow("URL with &")
            << none << u"URL"_s << u"https://x.org/a?b=c&d=e"_s
            << u"URL='https://x.org/a?b=c&d=e'"_s << quoted << Tone::secondary << u"URL"_s;
        // A key alone is enough to add a variable; the line then ends at the equals sign.
        QTest::addRow("empty value") << none << u"EMPTY"_s << QString() << u"EMPTY="_s << QString()
                                     << Tone::secondary << u"EMPTY"_s;
    }

    // Checks what the sheet shows first and presses Return last, because with a valid key Return
    // closes the sheet.
    void checksKeyAndPreviewsLine()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, preview);
        QFETCH(QString, note);
        QFETCH(Tone, noteTone);
        QFETCH(QString, addedKey);

        openSheet(QSet<QString>(existing.cbegin(), existing.cend()));
        // A sheet that did not open has already failed the row inside the helper; going on would
        // just add misleading failures.
        if (QTest::currentTestFailed()) {
            return;
        }
        fillIn(key, value);

        // The expected key doubles as the flag: a row without one expects "Add" disabled, the
        // placeholder tone and no effect from Return.
        const bool valid = !addedKey.isEmpty();
        QCOMPARE(child<QPushButton>(u"addButton"_s)->isEnabled(), valid);
        const auto* previewLabel = child<QLabel>(u"previewLabel"_s);
        QCOMPARE(previewLabel->text(), preview);
        QCOMPARE(foreground(previewLabel),
                 toneColour(valid ? Tone::primary : Tone::tertiary, m_sheet.get()));
        const auto* noteLabel = child<QLabel>(u"noteLabel"_s);
        // An empty note means the label is hidden, not shown without text.
        QCOMPARE(noteLabel->isVisible(), !note.isEmpty());
        if (!note.isEmpty()) {
            QCOMPARE(noteLabel->text(), note);
            QCOMPARE(foreground(noteLabel), toneColour(noteTone, m_sheet.get()));
        }

        QTest::keyClick(child<QLineEdit>(u"keyField"_s), Qt::Key_Return);
        if (valid) {
            QCOMPARE(m_added->size(), 1);
            // The value is handed back as typed, not as quoted in the preview. For the row "value
            // with a blank" the preview is K='a b' while the signal carries K and a b.
            QCOMPARE(m_added->first(), (QVariantList{addedKey, value}));
            QCOMPARE(m_finished->size(), 1);
            QCOMPARE(m_finished->first().first().toInt(), int(QDialog::Accepted));
        } else {
            // With "Add" disabled, Return must not close the sheet by another way either.
            QCOMPARE(m_added->size(), 0);
            QCOMPARE(m_finished->size(), 0);
            QVERIFY(m_sheet->isVisible());
        }
    }

    // What a person sees while typing, not only what a program sets.
    void typedKeyIsChecked()
    {
        openSheet({});
        auto* keyField = child<QLineEdit>(u"keyField"_s);
        QTest::keyClicks(keyField, u"DB"_s);
        QVERIFY(child<QPushButton>(u"addButton"_s)->isEnabled());
        // "DB-" is invalid, so "Add" goes off and the note appears. The Backspace below restores
        // "DB" before the value is typed.
        QTest::keyClicks(keyField, u"-"_s);
        QVERIFY(!child<QPushButton>(u"addButton"_s)->isEnabled());
        QVERIFY(child<QLabel>(u"noteLabel"_s)->isVisible());
        QTest::keyClick(keyField, Qt::Key_Backspace);
        QTest::keyClicks(child<QPlainTextEdit>(u"valueField"_s), u"two words"_s);
        QCOMPARE(child<QLabel>(u"previewLabel"_s)->text(), u"DB='two words'"_s);
        saveScreenshot(m_sheet.get(), u"add-variable-sheet"_s);
        QTest::mouseClick(child<QPushButton>(u"addButton"_s), Qt::LeftButton);
        QCOMPARE(m_added->size(), 1);
        QCOMPARE(m_added->first(), (QVariantList{u"DB"_s, u"two words"_s}));
    }

    // Values that no written form gives back as typed to every program, `quorvel run` included
    // (it decodes no escapes and reads one line at a time): the note above "Add" says so.
    void namesWhoMisreadTheValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("note"); // empty: no note

        // The value holds both kinds of quote, so whichever is put around it also occurs inside it
        // and would need an escape.
        QTest::addRow("both kinds of quote")
            << u"K"_s << u"it's \"x\""_s << u"Read otherwise by quorvel run"_s;
        QTest::addRow("a line break") << u"K"_s << u"a\nb"_s << u"Read otherwise by quorvel run"_s;
        QTest::addRow("plain") << u"K"_s << u"plain-value_1"_s << QString();
        QTest::addRow("a blank, quoted for everyone") << u"K"_s << u"two words"_s << QString();
        QTest::addRow("empty") << u"K"_s << QString() << QString();
        // The value is that of the first row, which does get a note; here the invalid key alone
        // keeps it away.
        QTest::addRow("invalid key: no line would be written")
            << u"9K"_s << u"it's \"x\""_s << QString();
    }

    // The label read here is misreadingNote, separate from the noteLabel that carries the notes on
    // the key and on quoting.
    void namesWhoMisreadTheValue()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, note);
        openSheet({});
        if (QTest::currentTestFailed()) {
            return;
        }
        fillIn(key, value);
        const auto* label = child<QLabel>(u"misreadingNote"_s);
        QCOMPARE(label->isVisible(), !note.isEmpty());
        if (note.isEmpty()) {
            return;
        }
        // Just the opening words and the final full stop are fixed, so the text between them may
        // change without breaking the test.
        QVERIFY2(label->text().startsWith(note), qPrintable(label->text()));
        QVERIFY2(label->text().endsWith(u'.'), qPrintable(label->text()));
        // Between the preview and the buttons, so it is read before "Add".
        const auto* add = child<QPushButton>(u"addButton"_s);
        // Positions are mapped to the sheet's coordinates, where y grows downwards: the bottom
        // edge of the note may touch the top of the button but not pass it.
        QVERIFY(label->mapTo(m_sheet.get(), QPoint(0, label->height())).y() <=
                add->mapTo(m_sheet.get(), QPoint(0, 0)).y());
        QVERIFY(label->mapTo(m_sheet.get(), QPoint(0, 0)).y() >=
                child<QLabel>(u"previewLabel"_s)->mapTo(m_sheet.get(), QPoint(0, 0)).y());
        // The tag is a C string; comparing it with a QByteArray compares the characters, not the
        // pointers.
        if (QTest::currentDataTag() == QByteArray("both kinds of quote")) {
            saveScreenshot(m_sheet.get(), u"add-variable-misread"_s);
        }
    }

    // The note follows each keystroke: it comes with the second kind of quote and goes when the
    // value is one every program reads.
    void misreadingNoteFollowsTyping()
    {
        openSheet({});
        QTest::keyClicks(child<QLineEdit>(u"keyField"_s), u"K"_s);
        auto* valueField = child<QPlainTextEdit>(u"valueField"_s);
        const auto* label = child<QLabel>(u"misreadingNote"_s);
        QTest::keyClicks(valueField, u"it's"_s);
        // One kind of quote can still be wrapped in the other, so "it's" alone brings no note.
        QVERIFY(!label->isVisible());
        QTest::keyClicks(valueField, u" \"x\""_s);
        QVERIFY(label->isVisible());
        QVERIFY(label->text().startsWith(u"Read otherwise by quorvel run"_s));
        // Control+A selects the whole value, so the next keystroke replaces it rather than adding
        // to it.
        QTest::keyClick(valueField, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(valueField, u"plain"_s);
        QVERIFY(!label->isVisible());
    }

    void cancelHandsNothingBack_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::addRow("Cancel clicked") << false;
        QTest::addRow("Escape pressed") << true;
    }

    // The key and value are valid ones that "Add" would accept, so an empty list of added()
    // signals can be put down to the way the sheet was closed.
    void cancelHandsNothingBack()
    {
        QFETCH(bool, byEscape);
        openSheet({});
        fillIn(u"KEY"_s, u"value"_s);
        if (byEscape) {
            QTest::keyClick(child<QLineEdit>(u"keyField"_s), Qt::Key_Escape);
        } else {
            QTest::mouseClick(child<QPushButton>(u"cancelButton"_s), Qt::LeftButton);
        }
        QCOMPARE(m_added->size(), 0);
        QCOMPARE(m_finished->size(), 1);
        QCOMPARE(m_finished->first().first().toInt(), int(QDialog::Rejected));
        QVERIFY(!m_sheet->isVisible());
    }

    // In the value field Return is the sheet's default action too; Shift-Return breaks the line.
    void returnInValueField_data()
    {
        // The last column is how often added() must have been emitted. The text in the value
        // column is compared where that number is 0.
        QTest::addColumn<QString>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("added");

        QTest::addRow("Return with a valid key adds")
            << u"K"_s << Qt::KeyboardModifiers() << u"ab"_s << 1;
        // The refused Return must not slip a line break into the field either: "a", Return, "b"
        // leaves "ab".
        QTest::addRow("Return with an invalid key does nothing")
            << u"1K"_s << Qt::KeyboardModifiers() << u"ab"_s << 0;
        QTest::addRow("Shift-Return breaks the line")
            << u"K"_s << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"a\nb"_s << 0;
    }

    void returnInValueField()
    {
        QFETCH(QString, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, value);
        QFETCH(int, added);

        openSheet({});
        child<QLineEdit>(u"keyField"_s)->setText(key);
        auto* valueField = child<QPlainTextEdit>(u"valueField"_s);
        QTest::keyClicks(valueField, u"a"_s);
        QTest::keyClick(valueField, Qt::Key_Return, modifiers);
        // Typed after Return on purpose. If Return added the variable, the signal carries just
        // "a"; if not, the "b" shows where the cursor was.
        QTest::keyClicks(valueField, u"b"_s);
        QCOMPARE(m_added->size(), added);
        if (added == 0) {
            QCOMPARE(valueField->toPlainText(), value);
        } else {
            QCOMPARE(m_added->first(), (QVariantList{key, u"a"_s}));
        }
    }

    // Collects the height for one to six lines, then compares neighbours: heights[0] belongs to
    // one line and heights[3] to four.
    void valueFieldGrowsToFourLines()
    {
        openSheet({});
        auto* valueField = child<QPlainTextEdit>(u"valueField"_s);
        QList<int> heights;
        for (int lines = 1; lines <= 6; ++lines) {
            QStringList text;
            for (int i = 0; i < lines; ++i) {
                text << u"line"_s;
            }
            valueField->setPlainText(text.join(u'\n'));
            QCoreApplication::processEvents();
            heights << valueField->height();
            // Up to four lines the field shows them all, with nothing to scroll.
            QCOMPARE(valueField->verticalScrollBar()->maximum() > 0, lines > 4);
        }
        for (int i = 1; i < 4; ++i) {
            QVERIFY2(heights[i] > heights[i - 1], qPrintable(QString::number(i)));
        }
        // Five and six lines keep the height of four; the rest is reached by scrolling.
        QCOMPARE(heights[4], heights[3]);
        QCOMPARE(heights[5], heights[3]);
        // A line too long for the field wraps and counts as the lines it takes.
        valueField->setPlainText(QString(200, u'x'));
        QVERIFY(valueField->height() > heights[0]);
        // Long content makes the sheet taller, not wider.
        QCOMPARE(m_sheet->width(), 420);
    }

    // A token without blanks wraps anywhere, over at most three lines that end in "…"; what is
    // copied from the preview is the line as it will be written, without the wrapping.
    void longValuePreview_data()
    {
        // "lines" counts the lines shown in the preview, and "shortened" says whether the last one
        // ends in an ellipsis.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("shortened");

        QTest::addRow("fits one line") << u"abc"_s << 1 << false;
        QTest::addRow("token over two lines") << QString(60, u'a') << 2 << false;
        QTest::addRow("token too long for three lines") << QString(400, u'a') << 3 << true;
        // 1 << 20 is 1,048,576 characters, a size at which laying out the preview character by
        // character would be felt.
        QTest::addRow("pasted megabyte without a blank") << QString(1 << 20, u'a') << 3 << true;
        QTest::addRow("words too long for three lines")
            << QString(u"lorem ipsum "_s).repeated(30) << 3 << true;
    }

    // Compares two texts: "shown", with the line breaks and the ellipsis put in for display, and
    // "written", the complete line. Copying must give the second even where the first was cut
    // short.
    void longValuePreview()
    {
        QFETCH(QString, value);
        QFETCH(int, lines);
        QFETCH(bool, shortened);

        openSheet({});
        fillIn(u"TOKEN"_s, value);
        auto* preview = child<QLabel>(u"previewLabel"_s);
        const QString written = u"TOKEN="_s + DotEnv::quote(value);
        const QString shown = preview->text();
        saveScreenshot(m_sheet.get(),
                       u"add-variable-"_s +
                           QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-'));
        QCOMPARE(shown.count(u'\n') + 1, lines);
        QCOMPARE(shown.endsWith(u'…'), shortened);
        QVERIFY(shown.startsWith(u"TOKEN="));
        QCOMPARE(m_sheet->width(), 420);
        const QRect area(preview->mapTo(m_sheet.get(), QPoint()), preview->size());
        // Leaves a margin at the right edge: in a sheet 420 wide the label may reach x = 400 at
        // most.
        QVERIFY(area.right() <= m_sheet->width() - 20);
        // Lines are trimmed before measuring, because a blank left at a wrap takes no visible
        // room.
        for (const QString& line : shown.split(u'\n')) {
            QVERIFY(preview->fontMetrics().horizontalAdvance(line.trimmed()) <= area.width());
        }
        QVERIFY(preview->height() >= lines * preview->fontMetrics().lineSpacing());

        // Selects the shown text from end to end. For a shortened value the clipboard must still
        // hold the whole line, including what the ellipsis stands for.
        preview->setSelection(0, int(shown.size()));
        QTest::keyClick(preview, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), written);
        if (lines > 1) {
            // From the second character of the first line to the second of the next.
            const qsizetype nextLine = shown.indexOf(u'\n') + 1;
            // The second argument is a length. With a break at index 50, nextLine is 51 and the
            // selection covers 51 characters, the break among them. The break is not part of the
            // written line, so 50 characters are expected: nextLine - 1.
            preview->setSelection(1, int(nextLine));
            QTest::keyClick(preview, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), written.sliced(1, nextLine - 1));
        }
    }
};

// Supplies main() with an application object and runs the slots above. The class is declared in a
// .cpp file, so its moc output has to be included after it.
QTEST_MAIN(AddVariableSheetTest)
#include "tst_addvariablesheet.moc"
