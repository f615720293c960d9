// The scalable icon draws the same mark as the application: rendered side by side at several
// sizes, the two cover the same pixels except along anti-aliased edges.
#include "AppMark.h"
#include "TestPaths.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QImage blank(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage renderedSvg(QSvgRenderer& renderer, int pixels)
{
    QImage image = blank(pixels);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return image;
}

QImage drawnMark(int pixels)
{
    QImage image = blank(pixels);
    QPainter painter(&image);
    painter.scale(pixels / 18.0, pixels / 18.0);
    drawAppMark(painter, Qt::black, std::nullopt);
    return image;
}

// Pixels whose coverage differs by more than a quarter: a shifted, resized or missing shape
// makes whole runs of them, anti-aliasing differences at most a few.
int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 64) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

class AppIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void svgHasTheMarksGeometry_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addRow("tray size") << 18;
        QTest::addRow("launcher size") << 48;
        QTest::addRow("large") << 256;
    }

    void svgHasTheMarksGeometry()
    {
        QFETCH(int, pixels);
        QSvgRenderer renderer(TestPaths::inSource("packaging/com.quorvel.app.svg"));
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 18, 18));

        const QImage svg = renderedSvg(renderer, pixels);
        const QImage mark = drawnMark(pixels);
        // The hole in the bar is part of the geometry: both leave its centre empty.
        const QPoint holeCentre(qRound(4 * pixels / 18.0), qRound(4.5 * pixels / 18.0));
        QCOMPARE(qAlpha(svg.pixel(holeCentre)), qAlpha(mark.pixel(holeCentre)));

        const int differing = differingPixels(svg, mark);
        if (differing > pixels / 4) {
            svg.save(u"%1/icon-svg-%2.png"_s.arg(QDir::tempPath()).arg(pixels));
            mark.save(u"%1/icon-mark-%2.png"_s.arg(QDir::tempPath()).arg(pixels));
        }
        QVERIFY2(differing <= pixels / 4,
                 qPrintable(u"%1 pixels differ at %2 px"_s.arg(differing).arg(pixels)));
    }
};

QTEST_MAIN(AppIconTest)
#include "tst_appicon.moc"
