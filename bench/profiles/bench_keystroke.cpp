// Times one keystroke in a 5,000-line profile with everything the profile editor does for it:
// the edit itself, the recolouring, the text handed to the owner, the variable count, the quote
// fixes and the lines other programs read otherwise, which are found on a worker thread. Further
// figures add painting the editor's visible part, and waiting until the lines read otherwise are
// marked; and time the owner's share alone.
#include "DisagreementFinder.h"
#include "Disagreements.h"
#include "DotEnv.h"
#include "EnvTextView.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace {

// Comments, blank lines, exports, plain and quoted values, values with blanks that the quote
// fixes find, and lines other programs read otherwise: blanks a shell splits at, an inline
// comment, an expansion.
QString largeProfile(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i) {
        switch (i % 8) {
        case 0:
            text += u"# section %1\n"_s.arg(i);
            break;
        case 1:
            text += u"\n"_s;
            break;
        case 2:
            text += u"export KEY_%1=value-%1\n"_s.arg(i);
            break;
        case 3:
            text += u"KEY_%1=two words %1\n"_s.arg(i);
            break;
        case 4:
            text += u"KEY_%1=\"quoted # value %1\"\n"_s.arg(i);
            break;
        case 5:
            text += u"KEY_%1=value #%1\n"_s.arg(i);
            break;
        case 6:
            text += u"KEY_%1=${HOME}/%1\n"_s.arg(i);
            break;
        default:
            text += u"KEY_%1=postgres://user:secret@host:5432/db_%1\n"_s.arg(i);
        }
    }
    return text;
}

} // namespace

class KeystrokeBenchmark : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EnvTextView> m_view;
    std::unique_ptr<DisagreementFinder> m_finder;
    qsizetype m_variables = 0;
    qsizetype m_quoteFixes = 0;
    qsizetype m_disagreements = 0;

    void placeCursorInTheMiddle()
    {
        const QTextBlock middle = m_view->document()->findBlockByNumber(2501);
        QTextCursor cursor(middle);
        cursor.movePosition(QTextCursor::EndOfBlock);
        m_view->setTextCursor(cursor);
    }

private Q_SLOTS:
    void init()
    {
        m_view = std::make_unique<EnvTextView>();
        m_view->setAccent(QColor(220, 60, 50));
        m_view->resize(640, 480);
        m_view->setText(largeProfile(5000));
        QCOMPARE(m_view->document()->blockCount(), 5001);
        m_finder = std::make_unique<DisagreementFinder>();
        // What the profile editor does with each edit.
        connect(m_view.get(), &EnvTextView::textEdited, this, [this](const QString& text) {
            m_variables = DotEnv::keys(text).size();
            m_quoteFixes = DotEnv::quoteFixes(text).size();
            m_finder->find(text);
        });
        connect(m_finder.get(), &DisagreementFinder::found, this, [this] {
            QMap<int, QString> notes;
            for (const Disagreement& disagreement : m_finder->disagreements()) {
                notes[disagreement.line] = disagreement.key + u" is read otherwise by "_s +
                                           DotEnv::Disagreements::readerNames(disagreement.readers);
            }
            m_disagreements = notes.size();
            m_view->setLineNotes(notes);
        });
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        placeCursorInTheMiddle();
    }

    void cleanup()
    {
        m_finder.reset();
        m_view.reset();
    }

    void keystroke()
    {
        QBENCHMARK
        {
            QTest::keyClick(m_view.get(), Qt::Key_X);
        }
        QVERIFY(m_variables > 3000);
        QVERIFY(m_quoteFixes > 500);
    }

    // From the key press until the lines read otherwise in the new text are marked.
    void keystrokeUntilMarked()
    {
        QSignalSpy found(m_finder.get(), &DisagreementFinder::found);
        QBENCHMARK
        {
            QTest::keyClick(m_view.get(), Qt::Key_X);
            QVERIFY(found.wait(10000));
        }
        QVERIFY(m_disagreements > 1000);
    }

    // The owner's share of a keystroke, to tell it from the editor's.
    void countAndQuoteFixesAlone()
    {
        const QString text = m_view->text();
        QBENCHMARK
        {
            m_variables = DotEnv::keys(text).size();
            m_quoteFixes = DotEnv::quoteFixes(text).size();
        }
    }

    // The work the finder does on its thread, as the main thread would have to if it did it.
    void disagreementsAlone()
    {
        const QString text = m_view->text();
        QBENCHMARK
        {
            m_disagreements = DotEnv::Disagreements::of(text).size();
        }
        QVERIFY(m_disagreements > 1000);
    }

    void keystrokePainted()
    {
        QBENCHMARK
        {
            QTest::keyClick(m_view.get(), Qt::Key_X);
            m_view->viewport()->repaint();
        }
        QVERIFY(m_variables > 3000);
    }
};

QTEST_MAIN(KeystrokeBenchmark)
#include "bench_keystroke.moc"
