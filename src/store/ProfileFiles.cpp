#include "ProfileFiles.h"

#include "RegularFile.h"
#include "Utf8.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// What editors leave beside the file they edit: vim's swap files (.swp, then .swo, .swn and
// down to .swa while older ones exist, .swx when it tests the folder) and backups ending in "~".
// Emacs' auto-save and lock files start with "#" and ".#", so they never look like profiles.
bool isEditorLeftover(const QString& fileName)
{
    if (fileName.endsWith(u'~')) {
        return true;
    }
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QStringView extension = QStringView(fileName).mid(dot + 1);
    return extension.size() == 3 && extension.startsWith(u"sw") &&
           ((extension[2] >= u'a' && extension[2] <= u'p') || extension[2] == u'x');
}

// What people and tools keep of an older text: a copy made by hand before an edit, what patch
// and merge tools leave, nano's save of an unsaved buffer. Such a copy is no profile of its own.
bool isBackup(const QString& fileName)
{
    static const QStringList backupExtensions{u"bak"_s,      u"backup"_s,  u"old"_s,
                                              u"orig"_s,     u"rej"_s,     u"save"_s,
                                              u"dpkg-old"_s, u"rpmsave"_s, u"tmp"_s};
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = fileName.mid(dot + 1);
    return backupExtensions.contains(extension, Qt::CaseInsensitive);
}

bool isInside(const QString& resolvedFolder, const QString& resolvedPath)
{
    return resolvedPath.startsWith(resolvedFolder + u'/');
}

bool isLink(const QString& path)
{
    struct stat entry = {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISLNK(entry.st_mode);
}

bool isRegularFile(const QString& path)
{
    struct stat entry = {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISREG(entry.st_mode);
}

ProfileFileOnDisk::Text compared(const std::optional<QByteArray>& bytes, const ProfileRead& stored)
{
    if (stored.keyring != KeyringState::open) {
        return ProfileFileOnDisk::Text::unknown;
    }
    const std::optional<QString> text = bytes ? decodeUtf8(*bytes) : std::nullopt;
    // No stored text: the file may be the only place the profile's text is left.
    return text && stored.text && *text == *stored.text ? ProfileFileOnDisk::Text::copy
                                                        : ProfileFileOnDisk::Text::differs;
}

} // namespace

std::optional<QString> ProfileFiles::profileName(const QString& fileName)
{
    if (fileName == u".env"_s) {
        return QStringLiteral("default");
    }
    if (!fileName.startsWith(u".env."_s) || fileName.startsWith(u".env.quorvel-"_s) ||
        isEditorLeftover(fileName) || isBackup(fileName)) {
        return std::nullopt;
    }
    const QString rest = fileName.mid(5);
    if (rest.isEmpty() || rest == u"example"_s || rest == u"sample"_s || rest == u"template"_s ||
        rest == u"dist"_s) {
        return std::nullopt;
    }
    return rest;
}

bool ProfileFiles::leadsOutside(const QString& folder, const QString& fileName)
{
    const QString path = folder + u'/' + fileName;
    if (!isLink(path)) {
        return false;
    }
    const QString target = QFileInfo(path).canonicalFilePath();
    // A link to nothing has no text to import; it is left out as unreadable, not as outside.
    if (target.isEmpty()) {
        return false;
    }
    return !isInside(QFileInfo(folder).canonicalFilePath(), target);
}

std::optional<QString> ProfileFiles::importPath(const QString& folder, const QString& fileName)
{
    const QString path = folder + u'/' + fileName;
    if (!isLink(path)) {
        return path;
    }
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty()) {
        return path;
    }
    // The resolved target is read, not the link: a link changed after this look cannot lead
    // the read elsewhere.
    if (!isInside(QFileInfo(folder).canonicalFilePath(), target)) {
        return std::nullopt;
    }
    return target;
}

QList<ProfileFiles::LeftOutFile> ProfileFiles::leftOutFiles(const Project& project)
{
    QList<LeftOutFile> leftOut;
    const QStringList names =
        QDir(project.path).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& fileName : names) {
        const std::optional<QString> profile = profileName(fileName);
        if (!profile || project.profiles.contains(*profile)) {
            continue;
        }
        leftOut.append({fileName, leadsOutside(project.path, fileName)
                                      ? LeftOutFile::Why::outside
                                      : LeftOutFile::Why::unreadable});
    }
    return leftOut;
}

QString ProfileFiles::leftOutReason(LeftOutFile::Why why)
{
    switch (why) {
    case LeftOutFile::Why::outside:
        return QCoreApplication::translate("ProfileFiles",
                                           "it is a link to a file outside the project folder.");
    case LeftOutFile::Why::unreadable:
        break;
    }
    return QCoreApplication::translate(
        "ProfileFiles",
        "it can't be read as text (UTF-8, at most 16 MiB), or the keyring refused it.");
}

QList<ProfileFileOnDisk> ProfileFiles::filesOnDisk(const Project& project,
                                                   const StoredText& storedText)
{
    QList<ProfileFileOnDisk> files;
    const QStringList names =
        QDir(project.path)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    for (const QString& fileName : names) {
        const std::optional<QString> profile = profileName(fileName);
        if (fileName == u".env"_s || !profile || !project.profiles.contains(*profile)) {
            continue;
        }
        const QString path = project.path + u'/' + fileName;
        const bool link = isLink(path);
        if (!(link || isRegularFile(path)) || !importPath(project.path, fileName)) {
            continue;
        }
        const std::optional<QByteArray> bytes = RegularFile::read(path);
        // A link to nothing or to a folder holds no text.
        if (link && !bytes) {
            continue;
        }
        ProfileFileOnDisk file;
        file.fileName = fileName;
        file.profile = *profile;
        file.isLink = link;
        file.text = compared(bytes, storedText(*profile));
        file.fingerprint =
            (link ? "link:" + QFile::encodeName(QFileInfo(path).symLinkTarget()) + ':'
                  : QByteArray("file:")) +
            (bytes ? QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex()
                   : QByteArray("unreadable"));
        files.append(file);
    }
    return files;
}
