// Names shown by the interface: one line, visible controls, isolated direction, shortened to
// fit; symbols and fonts that follow the desktop's palette and font size.
#include "DisplayName.h"
#include "ElidedLabel.h"
#include "InterfaceStyle.h"
#include "SymbolIcons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString isolateStart = QString(QChar(0x2068));
const QString isolateEnd = QString(QChar(0x2069));

QString isolated(const QString& text)
{
    return isolateStart + text + isolateEnd;
}

// The mean lightness of the symbol's drawn pixels, 0 (black) to 1 (white).
qreal inkLightness(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    qreal sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 128) {
                continue;
            }
            sum += pixel.lightnessF();
            ++count;
        }
    }
    return count == 0 ? -1 : sum / count;
}

QPalette paletteWithText(const QColor& text, const QColor& window)
{
    QPalette palette;
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, window);
    return palette;
}

} // namespace

class DisplayNameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("isolates");
        QTest::newRow("plain") << u"api-server"_s << u"api-server"_s << false;
        QTest::newRow("line break") << u"two\nlines"_s << u"two\u21b5lines"_s << false;
        QTest::newRow("line separator") << u"a\u2028b"_s << u"a\u21b5b"_s << false;
        QTest::newRow("tab, return and escape")
            << u"a\tb\r\x1b[2J"_s << u"a\ufffdb\u21b5\ufffd[2J"_s << false;
        QTest::newRow("delete and C1") << u"a\x7f\u0085b"_s << u"a\ufffd\ufffdb"_s << false;
        QTest::newRow("right-to-left override")
            << u"safe\u202egnp.exe"_s << u"safe\ufffdgnp.exe"_s << true;
        QTest::newRow("isolates of its own")
            << u"\u2067abc\u2069\u200f"_s << u"\ufffdabc\ufffd\ufffd"_s << true;
        QTest::newRow("right-to-left letters")
            << u"\u05e9\u05dc\u05d5\u05dd 2"_s << u"\u05e9\u05dc\u05d5\u05dd 2"_s << true;
        QTest::newRow("emoji") << u"rocket \U0001F680"_s << u"rocket \U0001F680"_s << false;
        QTest::newRow("zero-width space") << u"de\u200bv"_s << u"de\ufffdv"_s << false;
        QTest::newRow("word joiner, byte order mark and soft hyphen")
            << u"\ufeffd\u2060e\u00adv"_s << u"\ufffdd\ufffde\ufffdv"_s << false;
        QTest::newRow("tag character") << u"dev\U000E0041"_s << u"dev\ufffd"_s << false;
    }

    // What a screen reader is given: plain text, markup as typed, and every character that it
    // would act on or pass over silently spelled as the command line prints it.
    void spoken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("plain") << u"Switch .env to dev"_s << u"Switch .env to dev"_s;
        QTest::newRow("markup as typed")
            << u"<p>Switch&nbsp;<b>x</b>"_s << u"<p>Switch&nbsp;<b>x</b>"_s;
        QTest::newRow("right-to-left override")
            << u"safe\u202egnp.exe"_s << u"safe\\u202egnp.exe"_s;
        QTest::newRow("zero-width space") << u"de\u200bv"_s << u"de\\u200bv"_s;
        QTest::newRow("line break") << u"two\nlines"_s << u"two\\x0alines"_s;
        QTest::newRow("right-to-left letters, not isolated")
            << u"\u05e9\u05dc\u05d5\u05dd"_s << u"\u05e9\u05dc\u05d5\u05dd"_s;
    }

    void spoken()
    {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        QCOMPARE(DisplayName::spoken(text), spoken);
    }

    // Every character that could break the line or reorder what surrounds the name is shown as
    // a mark and the rest is kept; a name with right-to-left text is isolated.
    void oneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(bool, isolates);
        QCOMPARE(DisplayName::oneLine(name), isolates ? isolated(shown) : shown);
    }

    void fittedShortensOnlyWhatDoesNotFit()
    {
        const QFontMetrics metrics(QApplication::font());
        const QString name = u"a-project-name-of-sixty-characters-that-no-panel-can-show-x"_s;
        const int full = metrics.horizontalAdvance(name);

        QCOMPARE(DisplayName::fitted(name, metrics, full + 10), name);
        const QString shortened = DisplayName::fitted(name, metrics, full / 2);
        QVERIFY(shortened.startsWith(u"a-project"_s));
        QVERIFY(shortened.endsWith(u"\u2026"_s));
        // Shortened right-to-left text stays isolated.
        const QString hebrew = DisplayName::fitted(u"\u05e9"_s.repeated(80), metrics, full / 2);
        QVERIFY(hebrew.startsWith(isolateStart) && hebrew.endsWith(u"\u2026"_s + isolateEnd));
        QVERIFY(metrics.horizontalAdvance(shortened) <= full / 2);
        // A shortened name keeps its marks too.
        QVERIFY(!DisplayName::fitted(u"x\n"_s + name, metrics, full / 2).contains(u'\n'));
    }

    // In a layout narrower than the name, the label takes the width it is given, shows the
    // start of the name and offers all of it in the tooltip; widened, it shows the name whole.
    void labelShortensToItsLayout()
    {
        const QString name = u"customer-billing-service-with-a-very-long-folder-name\u202e-x"_s;
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* label = new ElidedLabel(name);
        layout->addWidget(label);
        window.resize(160, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(label->width() <= 160);
        QVERIFY(label->text().endsWith(u"\u2026"_s + isolateEnd));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <=
                label->contentsRect().width());
        QCOMPARE(label->accessibleName(),
                 u"customer-billing-service-with-a-very-long-folder-name\\u202e-x"_s);
        QVERIFY(label->toolTip().contains(u"customer-billing-service"_s));
        QVERIFY(!label->toolTip().contains(QChar(0x202e)));

        window.resize(label->sizeHint().width() + 40, 40);
        QTRY_COMPARE(label->text(), DisplayName::oneLine(name));
        QCOMPARE(label->toolTip(), QString());

        label->setName(u"other"_s);
        QCOMPARE(label->text(), u"other"_s);
        QCOMPARE(label->accessibleName(), u"other"_s);
    }

    // A symbol set once is drawn in the text colour of the palette in force when it is painted.
    void symbolsFollowThePalette()
    {
        const QIcon icon = symbolIcon(u"folder");
        QVERIFY(!icon.isNull());
        const QPalette original = QApplication::palette();

        QApplication::setPalette(paletteWithText(Qt::black, Qt::white));
        QVERIFY(inkLightness(icon.pixmap(QSize(16, 16))) < 0.2);
        QApplication::setPalette(
            paletteWithText(QColor(0xee, 0xee, 0xee), QColor(0x20, 0x20, 0x20)));
        QVERIFY(inkLightness(icon.pixmap(QSize(16, 16))) > 0.8);
        QVERIFY(inkLightness(icon.pixmap(QSize(16, 16), QIcon::Disabled)) >= 0);

        QApplication::setPalette(original);
    }

    void fontsFollowTheUsersSize_data()
    {
        QTest::addColumn<qreal>("applicationPoints");
        QTest::newRow("small") << qreal(9);
        QTest::newRow("large") << qreal(16);
    }

    void fontsFollowTheUsersSize()
    {
        QFETCH(qreal, applicationPoints);
        const QFont original = QApplication::font();
        QFont font = original;
        font.setPointSizeF(applicationPoints);
        QApplication::setFont(font);

        QCOMPARE(InterfaceStyle::font(13).pointSizeF(), applicationPoints);
        QCOMPARE(InterfaceStyle::font(26, QFont::Bold).pointSizeF(), 2 * applicationPoints);
        QCOMPARE(InterfaceStyle::font(26, QFont::Bold).weight(), QFont::Bold);

        QApplication::setFont(original);
    }
};

QTEST_MAIN(DisplayNameTest)
#include "tst_displayname.moc"
