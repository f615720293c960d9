/*
 * Keeps the login item as a single desktop entry file, whose presence and flags are its whole
 * state. registerItem() writes the entry with a command line from execValue(), and
 * unregisterItem() deletes it. status() parses the file afresh on each call, so edits made by
 * other programs count. The constructor fixes the path that all three share.
 */
#include "XdgAutostartLoginItem.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <utility>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Characters that force an argument into double quotes.
bool isReserved(QChar c)
{
    return isBlank(c) || QStringView(u"\"'\\><~|&;$*?#`()").contains(c);
}

// Characters escaped with a backslash inside double quotes.
bool isEscapedInQuotes(QChar c)
{
    return QStringView(u"\"`$\\").contains(c);
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString executable, QString configFolder)
    : m_executable(std::move(executable))
{
    if (configFolder.isEmpty()) {
        configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    }
    m_entryPath = configFolder + QStringLiteral("/autostart/com.quorvel.app.desktop");
}

QString XdgAutostartLoginItem::entryPath() const
{
    return m_entryPath;
}

LoginItem::Status XdgAutostartLoginItem::status() const
{
    const std::optional<QByteArray> entry = RegularFile::read(m_entryPath);
    if (!entry) {
        return Status::notRegistered;
    }
    // These defaults stand when the entry carries neither key. When a key is repeated, its last
    // valid value wins.
    bool inEntryGroup = false;
    bool hidden = false;
    bool autostartEnabled = true;
    for (const QByteArray& bytes : entry->split('\n')) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            // Keys in other groups of the file say nothing about autostart and are skipped.
            inEntryGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntryGroup || equals < 0) {
            continue;
        }
        const QStringView key = QStringView(line).left(equals).trimmed();
        const QStringView value = QStringView(line).mid(equals + 1).trimmed();
        // Only the exact lowercase words count: "Hidden=1" or "Hidden=True" leaves the state as it
        // was.
        if (value != u"true" && value != u"false") {
            continue;
        }
        if (key == u"Hidden") {
            hidden = value == u"true";
        } else if (key == u"X-GNOME-Autostart-enabled") {
            autostartEnabled = value == u"true";
        }
    }
    return !hidden && autostartEnabled ? Status::enabled : Status::notRegistered;
}

bool XdgAutostartLoginItem::registerItem()
{
    if (!QDir().mkpath(QFileInfo(m_entryPath).absolutePath())) {
        return false;
    }
    // The text goes to a temporary file that commit() renames over the entry, so a failure leaves
    // an earlier entry whole.
    QSaveFile file(m_entryPath);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Quorvel\n"
                                        "Exec=") +
                         execValue(m_executable) +
                         QStringLiteral("\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n");
    // The result needs no check here: after a failed write, commit() returns false.
    file.write(text.toUtf8());
    return file.commit();
}

bool XdgAutostartLoginItem::unregisterItem()
{
    const QFileInfo info(m_entryPath);
    // exists() follows links, so a dangling link looks absent; isSymLink() catches it, and it is
    // removed too.
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    return QFile::remove(m_entryPath);
}

void XdgAutostartLoginItem::openApprovalSettings() {}

// Encodes from the inside out: field codes, argument quoting, then string escapes. The order
// matters, since the last step must also double the backslashes that quoting adds. For example,
// /opt/a b$ becomes "/opt/a b\$" and then "/opt/a b\\$".
QString XdgAutostartLoginItem::execValue(const QString& program)
{
    QString argument = program;
    // A single % would start a field code, which the launcher expands or drops.
    argument.replace(u'%', QStringLiteral("%%"));

    QString quoted;
    // Without quotes, an empty argument would leave nothing at all after "Exec=".
    if (argument.isEmpty() || std::any_of(argument.cbegin(), argument.cend(), isReserved)) {
        quoted += u'"';
        for (const QChar c : std::as_const(argument)) {
            if (isEscapedInQuotes(c)) {
                quoted += u'\\';
            }
            quoted += c;
        }
        quoted += u'"';
    } else {
        quoted = argument;
    }

    // The escapes of string values apply on top of the quoting.
    QString value;
    for (const QChar c : std::as_const(quoted)) {
        if (c == u'\\') {
            value += QStringLiteral("\\\\");
        } else if (c == u'\n') {
            value += QStringLiteral("\\n");
        } else if (c == u'\t') {
            value += QStringLiteral("\\t");
        } else if (c == u'\r') {
            value += QStringLiteral("\\r");
        } else {
            value += c;
        }
    }
    return value;
}
