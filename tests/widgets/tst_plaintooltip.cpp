// Tooltips that hold names show them as typed, whatever they look like.
#include "PlainToolTip.h"

#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

class PlainToolTipTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unchanged");
        QTest::addRow("plain path") << u"/home/ada/work/api"_s << true;
        QTest::addRow("ampersand") << u"Switch .env to R&D"_s << true;
        QTest::addRow("bold markup") << u"/work/<b>api</b>"_s << false;
        QTest::addRow("image tag") << u"New profile in <img src=/etc/passwd>"_s << false;
        QTest::addRow("entity and tag") << u"<i>a</i> &amp; b"_s << false;
        QTest::addRow("blanks kept") << u"<p>  two  blanks</p>"_s << false;
    }

    void shownAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(bool, unchanged);
        const QString toolTip = plainToolTip(text);
        if (unchanged) {
            QCOMPARE(toolTip, text);
            return;
        }
        // What the tooltip shows is the text of the rich-text document Qt makes of it.
        QVERIFY(Qt::mightBeRichText(toolTip));
        QTextDocument shown;
        shown.setHtml(toolTip);
        QCOMPARE(shown.toPlainText(), text);
    }
};

QTEST_GUILESS_MAIN(PlainToolTipTest)
#include "tst_plaintooltip.moc"
