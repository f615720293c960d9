/*
 * Turns a symbol name into an icon that follows the palette, or into a pixmap of one fixed colour.
 * symbolIcon() looks the name up in a table, asks the icon theme for the matching entry, falls
 * back to the widget style's icon, and wraps the result in the engine that tints it when it is
 * painted. The first theme lookup may set the theme for the whole application. tinted() does the
 * recolouring for the engine and for tintedSymbol() alike.
 */
#include "SymbolIcons.h"

#include "SymbolIconEngine.h"

#include <QApplication>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>

namespace {

struct SymbolIcon
{
    QStringView symbol;
    QStringView themeName;
    QStyle::StandardPixmap fallback;
};

// Symbols are compared whole and the first match wins, so "folder" and "folder.badge.plus" do not
// collide. Theme names may repeat: both warning symbols ask for "dialog-warning".
constexpr SymbolIcon symbolIcons[] = {
    {u"exclamationmark.triangle.fill", u"dialog-warning", QStyle::SP_MessageBoxWarning},
    {u"folder.badge.plus", u"folder-new", QStyle::SP_FileDialogNewFolder},
    {u"plus", u"list-add", QStyle::SP_FileDialogNewFolder},
    {u"slider.horizontal.3", u"document-properties", QStyle::SP_FileDialogDetailedView},
    {u"arrow.up.right", u"window-new", QStyle::SP_ArrowForward},
    {u"gearshape", u"preferences-system", QStyle::SP_ComputerIcon},
    {u"chevron.right", u"go-next", QStyle::SP_ArrowRight},
    {u"power", u"application-exit", QStyle::SP_TitleBarCloseButton},
    {u"terminal", u"utilities-terminal", QStyle::SP_ComputerIcon},
    {u"arrow.triangle.2.circlepath", u"view-refresh", QStyle::SP_BrowserReload},
    {u"folder", u"folder", QStyle::SP_DirIcon},
    {u"trash", u"edit-delete", QStyle::SP_TrashIcon},
    {u"lock.fill", u"changes-prevent", QStyle::SP_MessageBoxInformation},
    {u"lock.open.fill", u"changes-allow", QStyle::SP_MessageBoxCritical},
    {u"pencil.circle.fill", u"document-edit", QStyle::SP_FileDialogContentsView},
    {u"exclamationmark.circle.fill", u"dialog-warning", QStyle::SP_MessageBoxWarning},
    {u"key.horizontal", u"dialog-password", QStyle::SP_DialogApplyButton},
    {u"key", u"dialog-password", QStyle::SP_DialogApplyButton},
    {u"checkmark", u"object-select", QStyle::SP_DialogApplyButton},
    {u"checkmark.circle.fill", u"emblem-ok", QStyle::SP_DialogApplyButton},
    {u"arrow.left.arrow.right", u"view-dual", QStyle::SP_BrowserReload},
    {u"ellipsis.circle", u"view-more", QStyle::SP_TitleBarMenuButton},
    {u"list.bullet", u"view-list", QStyle::SP_FileDialogListView},
    {u"doc.text", u"text-x-generic", QStyle::SP_FileIcon},
    {u"circle.fill", u"media-record", QStyle::SP_DialogYesButton},
    {u"minus.circle", u"list-remove", QStyle::SP_DialogNoButton},
    {u"plus.circle", u"list-add", QStyle::SP_DialogYesButton},
    {u"equal.circle", u"view-refresh", QStyle::SP_BrowserReload},
    {u"eye.slash", u"view-conceal", QStyle::SP_DialogCloseButton},
    {u"quote.opening", u"insert-text", QStyle::SP_FileDialogContentsView},
};

// The desktop's own theme; where it names none (a bare X session says hicolor, the offscreen
// platform nothing and knows no icon folders), GNOME's theme when it is installed. Symbolic
// forms first: they are drawn in one colour, as the interface's symbols are.
QIcon themedIcon(QStringView name)
{
    // A static initialiser runs once per process, so later calls keep the theme chosen at the
    // first one.
    static const bool themeChosen = [] {
        if (!QIcon::themeName().isEmpty() && QIcon::themeName() != u"hicolor") {
            return true;
        }
        // The data folders are added to the search paths before the theme is named, so that it can
        // be found there; the existing paths stay in front.
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() +
                                   QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                             QStringLiteral("icons"),
                                                             QStandardPaths::LocateDirectory));
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(themeChosen);
    const QIcon symbolic = QIcon::fromTheme(name.toString() + QStringLiteral("-symbolic"));
    return symbolic.isNull() ? QIcon::fromTheme(name.toString()) : symbolic;
}

} // namespace

QIcon symbolIcon(QStringView symbol)
{
    for (const SymbolIcon& entry : symbolIcons) {
        if (entry.symbol != symbol) {
            continue;
        }
        const QIcon themed = themedIcon(entry.themeName);
        // QIcon takes ownership of the engine. The style's icon goes through it as well, so a
        // fallback is tinted like a themed icon.
        return QIcon(new SymbolIconEngine(
            themed.isNull() ? QApplication::style()->standardIcon(entry.fallback) : themed));
    }
    return {};
}

QPixmap tinted(QPixmap pixmap, const QColor& colour)
{
    // A painter cannot be opened on a null pixmap.
    if (pixmap.isNull()) {
        return pixmap;
    }
    QPainter painter(&pixmap);
    // SourceIn keeps the pixmap's alpha and takes only the colour from the fill, so the shape and
    // its soft edges stay while its own colours go.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}

// Size 16 at ratio 2 asks for 32 device pixels a side. The engine has already tinted the shape in
// the palette's colour; the second tint replaces that with the given one. An unknown symbol ends
// as a null pixmap.
QPixmap tintedSymbol(QStringView symbol, int size, const QColor& colour, qreal ratio)
{
    return tinted(symbolIcon(symbol).pixmap(QSize(size, size), ratio), colour);
}
