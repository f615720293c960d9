// The dotenv editor of the profiles window as an offscreen widget: its colours read back from the
// layout formats of each line, the exact round trip of every kind of line break through typing,
// pasting and undo, and the signal its owner saves from. Set QUORVEL_SCREENSHOTS to a folder to
// keep pictures of it.
#include "Contrast.h"
#include "EnvTextView.h"
#include "InterfaceStyle.h"
#include "Screenshot.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor keyAccent(200, 30, 160);

QString roleOf(const QTextCharFormat& format, const EnvTextView& view)
{
    const QColor colour = format.foreground().color();
    const bool isSemibold = format.fontWeight() == QFont::DemiBold;
    QString role;
    if (colour == keyAccent) {
        role = u"key"_s;
    } else if (colour == InterfaceStyle::primary(&view)) {
        role = u"primary"_s;
    } else if (colour == InterfaceStyle::secondary(&view)) {
        role = u"secondary"_s;
    } else if (colour == InterfaceStyle::tertiary(&view)) {
        role = u"dim"_s;
    } else {
        role = u"colour "_s + colour.name(QColor::HexArgb);
    }
    if (isSemibold != (role == u"key")) {
        role += isSemibold ? u"/semibold"_s : u"/regular"_s;
    }
    return role;
}

// "start+length role" per coloured run, runs of a line joined by ", ", lines by " | ".
QString colouring(const EnvTextView& view)
{
    QStringList lines;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        QStringList runs;
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            runs.append(
                u"%1+%2 %3"_s.arg(range.start).arg(range.length).arg(roleOf(range.format, view)));
        }
        lines.append(runs.join(u", "_s));
    }
    return lines.join(u" | "_s);
}

void placeCursorAtEndOfFirstLine(EnvTextView& view)
{
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::EndOfBlock);
    view.setTextCursor(cursor);
}

using LineNotes = QMap<int, QString>;

QWidget* markArea(const EnvTextView& view)
{
    return view.findChild<QWidget*>(u"lineMarkArea"_s);
}

// The band of the mark strip beside each block, in the strip's coordinates.
QList<QRect> blockBands(const EnvTextView& view)
{
    QList<QRect> bands;
    const int width = markArea(view)->width();
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        const QRect cursor = view.cursorRect(QTextCursor(block));
        bands.append(QRect(0, cursor.top(), width, cursor.height()));
    }
    return bands;
}

// The note the strip shows when the pointer rests beside each block; empty where none shows.
QStringList notesShown(const EnvTextView& view)
{
    QWidget* area = markArea(view);
    QStringList notes;
    for (const QRect& band : blockBands(view)) {
        const QPoint at = band.center();
        QHelpEvent help(QEvent::ToolTip, at, area->mapToGlobal(at));
        QApplication::sendEvent(area, &help);
        notes.append(help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString());
    }
    QToolTip::hideText();
    return notes;
}

// How strongly each block's band of the strip stands out from the strip's own background, as
// drawn: 1 where nothing is drawn.
QList<qreal> markContrasts(const EnvTextView& view)
{
    const QImage image = markArea(view)->grab().toImage();
    QList<qreal> contrasts;
    for (const QRect& band : blockBands(view)) {
        qreal strongest = 1;
        for (int y = qMax(band.top(), 0); y <= qMin(band.bottom(), image.height() - 1); ++y) {
            const QColor background = image.pixelColor(0, y);
            for (int x = 0; x < image.width(); ++x) {
                strongest = qMax(strongest, contrastRatio(image.pixelColor(x, y), background));
            }
        }
        contrasts.append(strongest);
    }
    return contrasts;
}

} // namespace

class EnvTextViewTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EnvTextView> m_view;

private Q_SLOTS:
    void init()
    {
        m_view = std::make_unique<EnvTextView>();
        m_view->setAccent(keyAccent);
        m_view->resize(520, 360);
        m_view->show();
    }

    void cleanup() { m_view.reset(); }

    void settings()
    {
        QCOMPARE(m_view->objectName(), u"envTextView"_s);
        QCOMPARE(m_view->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(m_view->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QVERIFY(m_view->isUndoRedoEnabled());
        QCOMPARE(m_view->frameShape(), QFrame::NoFrame);
        QVERIFY(!m_view->viewport()->autoFillBackground());
        const QFont font = m_view->document()->defaultFont();
        QCOMPARE(font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        // The interface's text size, which follows the user's font.
        const QFont interfaceFont = InterfaceStyle::font(13);
        if (interfaceFont.pixelSize() > 0) {
            QCOMPARE(font.pixelSize(), interfaceFont.pixelSize());
        } else {
            QCOMPARE(font.pointSizeF(), interfaceFont.pointSizeF());
        }
        QCOMPARE(font.weight(), QFont::Normal);
        // 6 px beside the text after the strip of the line marks, 10 px above and below it.
        const QWidget* marks = m_view->findChild<QWidget*>(u"lineMarkArea"_s);
        QCOMPARE(marks->x(), 0);
        QVERIFY(marks->width() >= 10);
        const QRect text = m_view->cursorRect(QTextCursor(m_view->document()));
        const QPoint origin = m_view->viewport()->mapTo(m_view.get(), text.topLeft());
        QCOMPARE(origin.x(), marks->width() + 6);
        QCOMPARE(origin.y(), 10);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("runs");
        QTest::addRow("indented comment") << u"  # KEY=x"_s << u"0+9 dim"_s;
        QTest::addRow("tab-indented comment") << u"\t# x"_s << u"0+4 dim"_s;
        QTest::addRow("stray word") << u"STRAY"_s << u"0+5 dim"_s;
        QTest::addRow("export without equals") << u"export KEY"_s << u"0+10 dim"_s;
        QTest::addRow("export with key and value")
            << u"export KEY=v 1"_s << u"0+7 dim, 7+3 key, 10+1 dim, 11+3 secondary"_s;
        QTest::addRow("indented export")
            << u"  export A=1"_s << u"0+2 primary, 2+7 dim, 9+1 key, 10+1 dim, 11+1 secondary"_s;
        QTest::addRow("export with an empty key") << u"export =1"_s << u"0+8 dim, 8+1 secondary"_s;
        QTest::addRow("export glued to equals")
            << u"export=1"_s << u"0+6 key, 6+1 dim, 7+1 secondary"_s;
        QTest::addRow("equals first") << u"=value"_s << u"0+1 dim, 1+5 secondary"_s;
        QTest::addRow("blanks before equals")
            << u"KEY  = v"_s << u"0+5 key, 5+1 dim, 6+2 secondary"_s;
        QTest::addRow("second equals and a hash")
            << u"A=b=c # d"_s << u"0+1 key, 1+1 dim, 2+7 secondary"_s;
        QTest::addRow("quotes in the value")
            << u"A=\"x\\\"y\""_s << u"0+1 key, 1+1 dim, 2+6 secondary"_s;
        QTest::addRow("tab indentation")
            << u"\t\tKEY=1"_s << u"0+2 primary, 2+3 key, 5+1 dim, 6+1 secondary"_s;
        QTest::addRow("empty value") << u"A="_s << u"0+1 key, 1+1 dim"_s;
        QTest::addRow("empty text") << QString() << QString();
        QTest::addRow("every break ends a line")
            << u"A=1\r\n# c\rB\u0085C=2\u2028D\u2029E=\nF=6"_s
            << u"0+1 key, 1+1 dim, 2+1 secondary | 0+3 dim | 0+1 dim | "
               u"0+1 key, 1+1 dim, 2+1 secondary | 0+1 dim | 0+1 key, 1+1 dim | "
               u"0+1 key, 1+1 dim, 2+1 secondary"_s;
        QTest::addRow("blank line between") << u"A=1\n\nB=2"_s
                                            << u"0+1 key, 1+1 dim, 2+1 secondary |  | "
                                               u"0+1 key, 1+1 dim, 2+1 secondary"_s;
    }

    void colours()
    {
        QFETCH(QString, text);
        QFETCH(QString, runs);
        m_view->setText(text);
        QCOMPARE(colouring(*m_view), runs);
    }

    // Breaks that reach the document without passing through the editor's own insertion stay
    // inside a line of Qt's: the colouring still ends a line there.
    void breaksInsideALine()
    {
        QTextCursor(m_view->document()).insertText(u"A=1\u2028# c\u0085B=2"_s);
        QCOMPARE(m_view->text(), u"A=1\u2028# c\u0085B=2"_s);
        QCOMPARE(colouring(*m_view),
                 u"0+1 key, 1+1 dim, 2+1 secondary, 4+3 dim, 8+1 key, 9+1 dim, 10+1 secondary"_s);
    }

    void accentFollows()
    {
        m_view->setText(u"KEY=1"_s);
        const QColor other(20, 120, 40);
        m_view->setAccent(other);
        const QTextLayout::FormatRange key = m_view->document()->begin().layout()->formats().at(0);
        QCOMPARE(key.format.foreground().color(), other);
        QCOMPARE(key.format.fontWeight(), QFont::DemiBold);
    }

    void coloursFollowThePalette()
    {
        m_view->setText(u"A=1"_s);
        QPalette palette = m_view->palette();
        palette.setColor(QPalette::WindowText, QColor(240, 240, 240));
        m_view->setPalette(palette);
        QCOMPARE(colouring(*m_view), u"0+1 key, 1+1 dim, 2+1 secondary"_s);
    }

    // The colouring lives in the layout only: a character typed inside a key is not born
    // semibold or accented in the text itself.
    void typingStartsPlain()
    {
        m_view->setText(u"KEY=1"_s);
        QTextCursor cursor(m_view->document());
        cursor.setPosition(2);
        m_view->setTextCursor(cursor);
        QTest::keyClicks(m_view.get(), u"X"_s);
        cursor.setPosition(3);
        QCOMPARE(cursor.charFormat().properties().contains(QTextFormat::ForegroundBrush), false);
        QCOMPARE(cursor.charFormat().properties().contains(QTextFormat::FontWeight), false);
        QCOMPARE(colouring(*m_view), u"0+4 key, 4+1 dim, 5+1 secondary"_s);
    }

    // At the end of the first line: type "Z", press Enter, press Delete; each undone in turn.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("joined");
        QTest::addRow("LF") << u"A=1\nB=2\n"_s << u"A=1Z\nB=2\n"_s << u"A=1\n\nB=2\n"_s
                            << u"A=1B=2\n"_s;
        QTest::addRow("CR LF") << u"A=1\r\nB=2\r\n"_s << u"A=1Z\r\nB=2\r\n"_s
                               << u"A=1\r\n\r\nB=2\r\n"_s << u"A=1B=2\r\n"_s;
        QTest::addRow("lone CR") << u"A=1\rB=2"_s << u"A=1Z\rB=2"_s << u"A=1\r\rB=2"_s
                                 << u"A=1B=2"_s;
        QTest::addRow("U+0085") << u"A=1\u0085B=2\u0085"_s << u"A=1Z\u0085B=2\u0085"_s
                                << u"A=1\u0085\u0085B=2\u0085"_s << u"A=1B=2\u0085"_s;
        QTest::addRow("U+2028") << u"A=1\u2028B=2"_s << u"A=1Z\u2028B=2"_s
                                << u"A=1\u2028\u2028B=2"_s << u"A=1B=2"_s;
        QTest::addRow("U+2029") << u"A=1\u2029B=2"_s << u"A=1Z\u2029B=2"_s
                                << u"A=1\u2029\u2029B=2"_s << u"A=1B=2"_s;
        // A new line takes the most common break, the earliest of equally common ones.
        QTest::addRow("mixed") << u"A=1\nB=2\r\nC=3\rD=4\r\n"_s << u"A=1Z\nB=2\r\nC=3\rD=4\r\n"_s
                               << u"A=1\r\n\nB=2\r\nC=3\rD=4\r\n"_s << u"A=1B=2\r\nC=3\rD=4\r\n"_s;
        QTest::addRow("mixed, tied")
            << u"A=1\rB=2\n"_s << u"A=1Z\rB=2\n"_s << u"A=1\r\rB=2\n"_s << u"A=1B=2\n"_s;
        QTest::addRow("two CRs, two LFs")
            << u"A=1\r\rB\n\n"_s << u"A=1Z\r\rB\n\n"_s << u"A=1\r\r\rB\n\n"_s << u"A=1\rB\n\n"_s;
        QTest::addRow("tabs and no-break spaces")
            << u"\tA=\u00a0x\u00a0\n\u00a0B =\t2"_s << u"\tA=\u00a0x\u00a0Z\n\u00a0B =\t2"_s
            << u"\tA=\u00a0x\u00a0\n\n\u00a0B =\t2"_s << u"\tA=\u00a0x\u00a0\u00a0B =\t2"_s;
        QTest::addRow("no trailing break")
            << u"A=1\nB=2"_s << u"A=1Z\nB=2"_s << u"A=1\n\nB=2"_s << u"A=1B=2"_s;
        QTest::addRow("one line") << u"A=1"_s << u"A=1Z"_s << u"A=1\n"_s << u"A=1"_s;
        QTest::addRow("only breaks") << u"\r\n\n"_s << u"Z\r\n\n"_s << u"\r\n\r\n\n"_s << u"\n"_s;
        QTest::addRow("empty") << QString() << u"Z"_s << u"\n"_s << QString();
        QTest::addRow("nul, object mark, lone surrogate")
            << u"A=\u0000\ufffc\xd800\nB"_s << u"A=\u0000\ufffc\xd800Z\nB"_s
            << u"A=\u0000\ufffc\xd800\n\nB"_s
            << u"A=\u0000\ufffc\xd800"
               u"B"_s;
        QTest::addRow("byte order mark, vertical tab, form feed")
            << u"\ufeffA=1\u000b\u000c\nB"_s << u"\ufeffA=1\u000b\u000cZ\nB"_s
            << u"\ufeffA=1\u000b\u000c\n\nB"_s << u"\ufeffA=1\u000b\u000cB"_s;
        // Qt's frame marks, which its text cursor would turn into block separators and drop.
        QTest::addRow("U+FDD0, U+FDD1") << u"A=1\ufdd0B\ufdd1C"_s << u"A=1Z\ufdd0B\ufdd1C"_s
                                        << u"A=1\n\ufdd0B\ufdd1C"_s << u"A=1B\ufdd1C"_s;
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QString, entered);
        QFETCH(QString, joined);
        m_view->setText(text);
        QCOMPARE(m_view->text(), text);

        placeCursorAtEndOfFirstLine(*m_view);
        QTest::keyClicks(m_view.get(), u"Z"_s);
        QCOMPARE(m_view->text(), typed);
        QTest::keyClick(m_view.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_view->text(), text);

        placeCursorAtEndOfFirstLine(*m_view);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QCOMPARE(m_view->text(), entered);
        m_view->undo();
        QCOMPARE(m_view->text(), text);
        m_view->redo();
        QCOMPARE(m_view->text(), entered);
        m_view->undo();

        placeCursorAtEndOfFirstLine(*m_view);
        QTest::keyClick(m_view.get(), Qt::Key_Delete);
        QCOMPARE(m_view->text(), joined);
        if (joined == text) {
            return; // nothing to delete at the end of the only line
        }
        m_view->undo();
        QCOMPARE(m_view->text(), text);
        m_view->redo();
        QCOMPARE(m_view->text(), joined);
        m_view->undo();
        QCOMPARE(m_view->text(), text);
    }

    // Shift+Enter makes the same new line as Enter, not a U+2028 inside the line.
    void shiftEnter()
    {
        m_view->setText(u"A=1\r\nB=2"_s);
        placeCursorAtEndOfFirstLine(*m_view);
        QTest::keyClick(m_view.get(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(m_view->text(), u"A=1\r\n\r\nB=2"_s);
    }

    void insertions_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("inserted");
        const QString breaks = u"X\r\nY\u2029Z\u0085W\rV\u2028U\nT\ufdd0S\r"_s;
        QTest::addRow("paste, every break") << u"paste"_s << breaks;
        QTest::addRow("paste, no break") << u"paste"_s << u"\u00a0x\ty"_s;
        QTest::addRow("input method, every break") << u"input method"_s << breaks;
        QTest::addRow("key text U+2029") << u"key"_s << u"\u2029"_s;
        QTest::addRow("key text U+2028") << u"key"_s << u"\u2028"_s;
    }

    // Text from the clipboard, an input method or a key keeps its own breaks; one undo takes it
    // back out.
    void insertions()
    {
        QFETCH(QString, how);
        QFETCH(QString, inserted);
        const QString text = u"A=1\nB=2"_s;
        m_view->setText(text);
        placeCursorAtEndOfFirstLine(*m_view);
        if (how == u"paste") {
            QApplication::clipboard()->setText(inserted);
            QTest::keyClick(m_view.get(), Qt::Key_V, Qt::ControlModifier);
        } else if (how == u"input method") {
            QInputMethodEvent event;
            event.setCommitString(inserted);
            QApplication::sendEvent(m_view.get(), &event);
        } else {
            QTest::sendKeyEvent(QTest::Click, m_view.get(), Qt::Key_unknown, inserted,
                                Qt::NoModifier);
        }
        QCOMPARE(m_view->text(), u"A=1"_s + inserted + u"\nB=2"_s);
        m_view->undo();
        QCOMPARE(m_view->text(), text);
    }

    // An input method that replaces what it had typed before, committing a break.
    void inputMethodReplacement()
    {
        m_view->setText(u"A=1\nB=2"_s);
        placeCursorAtEndOfFirstLine(*m_view);
        QInputMethodEvent event;
        event.setCommitString(u"9\r\nC=3"_s, -1, 1);
        QApplication::sendEvent(m_view.get(), &event);
        QCOMPARE(m_view->text(), u"A=9\r\nC=3\nB=2"_s);
        m_view->undo();
        QCOMPARE(m_view->text(), u"A=1\nB=2"_s);
    }

    void typingLeavesQuotesAndDashes()
    {
        const QString typed = u"A=\"it's\" -- 'x' ... --> (c)"_s;
        QTest::keyClicks(m_view.get(), typed);
        QCOMPARE(m_view->text(), typed);
    }

    void textEdited()
    {
        QSignalSpy edited(m_view.get(), &EnvTextView::textEdited);
        m_view->setText(u"A=1\nB=2"_s);
        QCOMPARE(edited.count(), 0);

        placeCursorAtEndOfFirstLine(*m_view);
        QTest::keyClicks(m_view.get(), u"0"_s);
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.at(0).at(0).toString(), u"A=10\nB=2"_s);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QCOMPARE(edited.count(), 2);
        QCOMPARE(edited.at(1).at(0).toString(), u"A=10\n\nB=2"_s);

        m_view->undo();
        QCOMPARE(edited.count(), 3);
        QCOMPARE(edited.at(2).at(0).toString(), u"A=10\nB=2"_s);

        // Colouring alone is no edit.
        m_view->setAccent(QColor(1, 2, 3));
        QCOMPARE(edited.count(), 3);
    }

    // The owner sets back what it was told: the editor keeps its cursor and its undo history.
    void setTextWithTheSameText()
    {
        m_view->setText(u"A=1\nB=2"_s);
        placeCursorAtEndOfFirstLine(*m_view);
        QTest::keyClicks(m_view.get(), u"0"_s);
        const int position = m_view->textCursor().position();
        m_view->setText(u"A=10\nB=2"_s);
        QCOMPARE(m_view->textCursor().position(), position);
        QVERIFY(m_view->document()->isUndoAvailable());
        m_view->undo();
        QCOMPARE(m_view->text(), u"A=1\nB=2"_s);
    }

    // Another profile's text replaces this one: undo must not bring the old text back into it.
    void setTextWithAnotherText()
    {
        m_view->setText(u"A=1"_s);
        QTest::keyClicks(m_view.get(), u"0"_s);
        m_view->setText(u"OTHER=2\r\n"_s);
        QVERIFY(!m_view->document()->isUndoAvailable());
        QCOMPARE(m_view->text(), u"OTHER=2\r\n"_s);
    }

    void screenshot()
    {
        m_view->setText(u"# Staging profile\r\n"
                        u"DATABASE_URL=postgres://app:secret@db.internal:5432/app\r\n"
                        u"export API_KEY=\"sk-test-1234\"\r\n"
                        u"  FEATURE_FLAGS = a=b,c=d # not a comment\r\n"
                        u"\r\n"
                        u"stray line without equals\r\n"
                        u"=orphan value\r\n"
                        u"\tINDENTED=with\u00a0nbsp\r\n"
                        u"LONG="_s +
                        QString(200, u'x') + u"\r\n"_s);
        // The long line scrolls sideways instead of wrapping.
        QTRY_VERIFY(m_view->horizontalScrollBar()->isVisible());
        QCOMPARE(m_view->document()->lastBlock().previous().layout()->lineCount(), 1);
        saveScreenshot(m_view.get(), u"envtextview-light"_s);
        QPalette dark = m_view->palette();
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
        dark.setColor(QPalette::Text, QColor(235, 235, 235));
        m_view->setPalette(dark);
        m_view->setAutoFillBackground(true);
        saveScreenshot(m_view.get(), u"envtextview-dark"_s);
        QCOMPARE(colouring(*m_view).section(u" | "_s, 0, 0), u"0+17 dim"_s);
    }

    // Notes belong to lines as the text splits at LF; the view's own lines also end at CR,
    // U+2028 and the others, so a note lands on the first view line of its LF line.
    void lineNotesMarkTheirLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LineNotes>("notes");
        QTest::addColumn<QStringList>("shown"); // by view line

        QTest::addRow("LF only") << u"A=1\nB=2\nC=3"_s
                                 << LineNotes{{0, u"first"_s}, {2, u"third"_s}}
                                 << QStringList{u"first"_s, QString(), u"third"_s};
        QTest::addRow("other breaks inside LF lines")
            << u"A=1\nB=2\r\nC=3\rD=4\nE=5\u2028F=6\nG=7"_s
            << LineNotes{{1, u"b"_s}, {2, u"c"_s}, {3, u"e"_s}, {4, u"g"_s}}
            << QStringList{QString(), u"b"_s, u"c"_s, QString(), u"e"_s, QString(), u"g"_s};
        QTest::addRow("lines the text does not have")
            << u"A=1\nB=2"_s << LineNotes{{-1, u"before"_s}, {1, u"b"_s}, {5, u"x"_s}}
            << QStringList{QString(), u"b"_s};
        QTest::addRow("a note that looks like markup stays text")
            << u"A=1"_s << LineNotes{{0, u"<b>A</b> & B"_s}} << QStringList{u"<b>A</b> & B"_s};
        QTest::addRow("none") << u"A=1\nB=2"_s << LineNotes{} << QStringList{QString(), QString()};
    }

    void lineNotesMarkTheirLines()
    {
        QFETCH(QString, text);
        QFETCH(LineNotes, notes);
        QFETCH(QStringList, shown);
        m_view->setText(text);
        m_view->setLineNotes(notes);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));

        const QList<qreal> contrasts = markContrasts(*m_view);
        QCOMPARE(contrasts.size(), shown.size());
        for (qsizetype line = 0; line < shown.size(); ++line) {
            // A symbol needs 3:1 against what is behind it.
            if (shown[line].isEmpty()) {
                QCOMPARE(contrasts[line], 1.0);
            } else {
                QVERIFY2(contrasts[line] >= 3.0, qPrintable(QString::number(contrasts[line])));
            }
        }
        const QStringList texts = notesShown(*m_view);
        for (qsizetype line = 0; line < shown.size(); ++line) {
            // The tooltip shows the note as typed, whichever form Qt needs for that.
            QTextDocument document;
            document.setHtml(texts[line]);
            const QString read =
                Qt::mightBeRichText(texts[line]) ? document.toPlainText() : texts[line];
            QCOMPARE(read, shown[line]);
        }
        if (QTest::currentDataTag() == QByteArray("LF only")) {
            saveScreenshot(m_view.get(), u"envtextview-marks"_s);
        }
    }

    // New notes replace the old ones; the marks of the lines that lost theirs go.
    void lineNotesReplaced()
    {
        m_view->setText(u"A=1\nB=2"_s);
        m_view->setLineNotes({{0, u"a"_s}});
        m_view->setLineNotes({{1, u"b"_s}});
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QCOMPARE(notesShown(*m_view), (QStringList{QString(), u"b"_s}));
        QCOMPARE(markContrasts(*m_view).first(), 1.0);
    }

    // The marks are in the warnings' orange, which must read on a dark window as on a light one.
    void marksReadInTheDark()
    {
        const QPalette original = QApplication::palette();
        QApplication::setPalette(darkerSchemePalette());
        m_view->setText(u"A=1\nB=2"_s);
        m_view->setLineNotes({{1, u"b"_s}});
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        const QList<qreal> contrasts = markContrasts(*m_view);
        QApplication::setPalette(original);
        QCOMPARE(contrasts[0], 1.0);
        QVERIFY2(contrasts[1] >= 3.0, qPrintable(QString::number(contrasts[1])));
    }

    void moveCursorToLine_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("block"); // -1: the cursor stays where it was
        QTest::addRow("first") << 0 << 0;
        QTest::addRow("after a CR LF") << 2 << 2;
        QTest::addRow("after a lone CR in the line before") << 3 << 4;
        QTest::addRow("the last") << 4 << 6;
        QTest::addRow("past the end") << 5 << -1;
        QTest::addRow("negative") << -1 << -1;
    }

    void moveCursorToLine()
    {
        QFETCH(int, line);
        QFETCH(int, block);
        m_view->setText(u"A=1\nB=2\r\nC=3\rD=4\nE=5\u2028F=6\nG=7"_s);
        QTextCursor before(m_view->document());
        before.setPosition(2);
        m_view->setTextCursor(before);
        m_view->moveCursorToLine(line);
        if (block < 0) {
            QCOMPARE(m_view->textCursor().position(), 2);
            return;
        }
        QCOMPARE(m_view->textCursor().blockNumber(), block);
        QCOMPARE(m_view->textCursor().positionInBlock(), 0);
    }

    void tabLeavesTheText_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focusAfter");
        QTest::addRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << u"after"_s;
        QTest::addRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << u"before"_s;
        QTest::addRow("Tab with a selection")
            << int(Qt::Key_Tab) << int(Qt::NoModifier) << u"after"_s;
    }

    // Tab and Shift+Tab move on to the next and the previous control, as everywhere else; the
    // text, a selection in it included, stays as it was and nothing counts as edited.
    void tabLeavesTheText()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focusAfter);
        m_view.reset();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QPushButton(u"Before"_s);
        before->setObjectName(u"before"_s);
        auto* view = new EnvTextView;
        auto* after = new QPushButton(u"After"_s);
        after->setObjectName(u"after"_s);
        layout->addWidget(before);
        layout->addWidget(view);
        layout->addWidget(after);
        const QString text = u"A=1\nB=2"_s;
        view->setText(text);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->setFocus();
        if (QTest::currentDataTag() == QByteArray("Tab with a selection")) {
            QTextCursor cursor = view->textCursor();
            cursor.select(QTextCursor::Document);
            view->setTextCursor(cursor);
        }
        QSignalSpy edits(view, &EnvTextView::textEdited);

        QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
        QCOMPARE(view->text(), text);
        QCOMPARE(edits.size(), 0);
    }
};

QTEST_MAIN(EnvTextViewTest)
#include "tst_envtextview.moc"
