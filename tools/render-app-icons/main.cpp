// Renders the application's mark as the PNG icons of the hicolor theme, at build time, with the
// same drawing the tray item uses, so that the launcher icon never drifts from the mark.
//   render-app-icons <theme folder> <size>...
// writes <theme folder>/<size>x<size>/apps/com.quorvel.app.png for each size in pixels.
#include "AppMark.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {

// The colour the panel draws its own mark in under the default palette: it stands out on light
// and dark launchers alike, where the tray's black template would vanish on a dark one.
const QColor markColour(0x30, 0x8c, 0xc6);

bool renderIcon(const QString& themeFolder, int pixels)
{
    const QString folder = themeFolder + QStringLiteral("/%1x%1/apps").arg(pixels);
    if (!QDir().mkpath(folder)) {
        return false;
    }
    // Painting into an image needs no display and no platform plugin at build time.
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(pixels / 18.0, pixels / 18.0);
    drawAppMark(painter, markColour, std::nullopt);
    painter.end();
    return image.save(folder + QStringLiteral("/com.quorvel.app.png"), "PNG");
}

} // namespace

int main(int argc, char* argv[])
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: render-app-icons <theme folder> <size>...\n", stderr);
        return 2;
    }
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        bool isNumber = false;
        const int pixels = arguments[i].toInt(&isNumber);
        if (!isNumber || pixels < 1 || !renderIcon(arguments[1], pixels)) {
            std::fprintf(stderr, "render-app-icons: cannot write the %s icon\n",
                         qPrintable(arguments[i]));
            return 1;
        }
    }
    return 0;
}
