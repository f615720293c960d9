// Word-wrapped labels that share their measures report what a label of their own would: for
// the text, font and width they have now, also after any of them changed.
#include "WrappedTextLabel.h"
#include "WrappedTextSizes.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString shortText = u".env isn't in .gitignore"_s;
const QString longText =
    u"Missing DATABASE_URL, API_KEY, SENTRY_DSN, REDIS_URL, SMTP_PASSWORD, STRIPE_SECRET"_s;

// A label that measures by itself, set up as the shared ones are.
std::unique_ptr<QLabel> ownLabel(const QString& text, const QFont& font)
{
    auto label = std::make_unique<QLabel>();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setText(text);
    return label;
}

QFont fontOfSize(int pixels)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    return font;
}

} // namespace

class WrappedTextLabelTest : public QObject
{
    Q_OBJECT

private:
    static void compareWithOwn(const QLabel& shared, const QString& text, const QFont& font,
                               int width)
    {
        const std::unique_ptr<QLabel> own = ownLabel(text, font);
        QCOMPARE(shared.heightForWidth(width), own->heightForWidth(width));
        QCOMPARE(shared.sizeHint(), own->sizeHint());
        QCOMPARE(shared.minimumSizeHint(), own->minimumSizeHint());
    }

private Q_SLOTS:
    void measuresAsItsOwn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("width");
        QTest::addRow("short text, one line") << shortText << 11 << 300;
        QTest::addRow("long text, wrapped") << longText << 11 << 200;
        QTest::addRow("long text, very narrow") << longText << 11 << 40;
        QTest::addRow("large font") << longText << 24 << 200;
        QTest::addRow("empty text") << QString() << 11 << 200;
        QTest::addRow("one word longer than the width")
            << u"SENTRY_DSN_OF_THE_STAGING_SERVICE"_s << 11 << 60;
    }

    // Two labels share the measures: the second is answered from what the first measured.
    void measuresAsItsOwn()
    {
        QFETCH(QString, text);
        QFETCH(int, pixels);
        QFETCH(int, width);
        const auto sizes = std::make_shared<WrappedTextSizes>();
        for (int i = 0; i < 2; ++i) {
            WrappedTextLabel label(sizes);
            label.setFont(fontOfSize(pixels));
            label.setText(text);
            compareWithOwn(label, text, fontOfSize(pixels), width);
        }
    }

    void followsAChange_data()
    {
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<int>("pixelsAfter");
        QTest::addColumn<int>("widthAfter");
        // Measured first: the short text, 11 pixels, 300 wide.
        QTest::addRow("text changed") << longText << 11 << 300;
        QTest::addRow("font changed") << shortText << 30 << 300;
        QTest::addRow("width changed") << shortText << 11 << 60;
    }

    // What was measured before a change is not the answer after it.
    void followsAChange()
    {
        QFETCH(QString, textAfter);
        QFETCH(int, pixelsAfter);
        QFETCH(int, widthAfter);
        const auto sizes = std::make_shared<WrappedTextSizes>();
        WrappedTextLabel label(sizes);
        label.setFont(fontOfSize(11));
        label.setText(shortText);
        const int heightBefore = label.heightForWidth(300);
        const QSize hintBefore = label.sizeHint();
        compareWithOwn(label, shortText, fontOfSize(11), 300);

        label.setFont(fontOfSize(pixelsAfter));
        label.setText(textAfter);
        // The change must matter, or the row would show nothing.
        const std::unique_ptr<QLabel> own = ownLabel(textAfter, fontOfSize(pixelsAfter));
        QVERIFY(own->heightForWidth(widthAfter) != heightBefore || own->sizeHint() != hintBefore);
        compareWithOwn(label, textAfter, fontOfSize(pixelsAfter), widthAfter);
    }
};

QTEST_MAIN(WrappedTextLabelTest)
#include "tst_wrappedtextlabel.moc"
