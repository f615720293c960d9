#include "CommandMessages.h"

#include "ControlEscapes.h"
#include "DesktopModuleLoader.h"
#include "DesktopServices.h"
#include "EnvFile.h"
#include "RegularFile.h"
#include "XdgPreferenceStore.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString seeWithoutDesktop = u"; see \u201CWithout a desktop\u201D in man quorvel"_s;

// Where XdgPreferenceStore keeps the list of the user's configuration folder.
QString projectListPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           QString::fromUtf16(ProjectList::applicationId) + u'/' +
           QString::fromUtf16(ProjectList::preferenceKey) + u".json"_s;
}

QString theProjectList()
{
    return u"The project list "_s + escapeControls(projectListPath());
}

QString projectCount(int count)
{
    return QString::number(count) + (count == 1 ? u" project"_s : u" projects"_s);
}

QString damageText(const ProjectListDamage& damage)
{
    if (damage.isWhollyUnreadable) {
        return u" isn't a readable project list"_s;
    }
    const QString unread = projectCount(damage.skippedEntries) + u" in it can't be read"_s;
    if (damage.isCutOff) {
        return damage.skippedEntries > 0 ? u" is cut off, and "_s + unread : u" is cut off"_s;
    }
    return u": "_s + unread;
}

// What stands where the list is, when that is what keeps it from being read.
std::optional<QString> unreadableFileText()
{
    const QFileInfo file(projectListPath());
    if (!file.exists() && !file.isSymLink()) {
        return std::nullopt;
    }
    if (!file.isFile()) {
        return u" is not a file"_s;
    }
    if (!file.isReadable()) {
        return u" can't be read (no permission)"_s;
    }
    return std::nullopt;
}

QString writeFailureCause()
{
    const QFileInfo file(projectListPath());
    if (file.exists() && !file.isFile()) {
        return u"something that is not a file stands in its place"_s;
    }
    const QString folder = file.absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        return u"no permission to write in "_s + escapeControls(folder);
    }
    return u"the write failed"_s;
}

QString fileKind(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return u"a folder"_s;
    }
    if (S_ISFIFO(mode)) {
        return u"a named pipe"_s;
    }
    if (S_ISSOCK(mode)) {
        return u"a socket"_s;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return u"a device"_s;
    }
    if (S_ISREG(mode)) {
        return u"a file"_s;
    }
    return u"not a file"_s;
}

QString linkTarget(const QString& path)
{
    return escapeControls(QFileInfo(path).symLinkTarget());
}

// A regular file that still does not read as text.
QString regularFileProblem(const QString& path, const struct stat& status)
{
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0) {
        return u"no permission to read it"_s;
    }
    if (status.st_size > RegularFile::sizeLimit) {
        return u"it is larger than 16 MiB"_s;
    }
    return u"it is not UTF-8 text"_s;
}

} // namespace

std::optional<QString> envReadProblem(const QString& folder)
{
    const QString path = EnvFile::envPath(folder);
    if (EnvFile::readText(path)) {
        return std::nullopt;
    }
    const QByteArray encoded = QFile::encodeName(path);
    struct stat entry = {};
    if (::lstat(encoded.constData(), &entry) != 0) {
        return errno == ENOENT ? std::nullopt
                               : std::optional<QString>(u"no permission to look at it"_s);
    }
    if (!S_ISLNK(entry.st_mode)) {
        if (S_ISREG(entry.st_mode)) {
            return regularFileProblem(path, entry);
        }
        return u"it is "_s + fileKind(entry.st_mode);
    }
    struct stat target = {};
    if (::stat(encoded.constData(), &target) != 0) {
        return u"it is a link to nothing ("_s + linkTarget(path) + u")"_s;
    }
    if (S_ISREG(target.st_mode)) {
        return regularFileProblem(path, target);
    }
    return u"it is a link to "_s + fileKind(target.st_mode) + u" ("_s + linkTarget(path) + u")"_s;
}

std::optional<QString> envWriteProblem(const QString& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    struct stat status = {};
    if (::stat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return u"its folder "_s + escapeControls(folder) + u" is gone"_s;
    }
    if (::access(encoded.constData(), W_OK | X_OK) != 0) {
        return u"no permission to write in "_s + escapeControls(folder) +
               (errno == EROFS ? u" (a read-only file system)"_s : QString());
    }
    return std::nullopt;
}

QString quotedName(const QString& name)
{
    return u"\u201C"_s + escapeControls(name) + u"\u201D"_s;
}

QString profileOfProject(const QString& profile, const Project& project)
{
    return quotedName(profile) + u" of "_s + escapeControls(project.name);
}

QString noProfileMessage(const QString& profile, const Project& project)
{
    QStringList profiles;
    for (const QString& name : project.profiles) {
        profiles.append(escapeControls(name));
    }
    const QString missing =
        u"No profile "_s + quotedName(profile) + u" in "_s + escapeControls(project.name);
    if (profiles.isEmpty()) {
        return missing + u"; it has no profiles yet."_s;
    }
    return missing + u". Profiles: "_s + profiles.join(u", "_s);
}

QString notTextMessage(const QString& profile)
{
    return quotedName(profile) + u" is not text Quorvel can show: its stored bytes are not UTF-8"_s;
}

QString noTextMessage(const ProfileRead& read, const QString& profile, const Project& project)
{
    if (read.isNotText()) {
        return notTextMessage(profile) + u"; it was left as it is."_s;
    }
    return noProfileMessage(profile, project);
}

QString keyringMessage(KeyringState state)
{
    if (state == KeyringState::locked) {
        return QStringLiteral("The keyring is locked; unlock it and try again.");
    }
    return keyringAbsenceMessage().value_or(
        u"The keyring can't be reached; start it and try again."_s);
}

std::optional<QString> keyringAbsenceMessage()
{
    switch (desktopServices().keyringAbsence()) {
    case KeyringAbsence::none:
        return std::nullopt;
    case KeyringAbsence::noSessionBus:
        return u"quorvel: no keyring can be reached (this session has no D-Bus session bus)"_s +
               seeWithoutDesktop;
    case KeyringAbsence::noSecretService:
        return u"quorvel: no keyring is running in this session (no Secret Service on the "
               u"session bus)"_s +
               seeWithoutDesktop;
    }
    return std::nullopt;
}

std::optional<QString> projectListReadProblem()
{
    const XdgPreferenceStore preferences;
    const std::optional<PersistedProjects> own = loadOwnProjects(preferences);
    if (own && own->damage) {
        return theProjectList() + damageText(*own->damage) +
               (own->damage->isWhollyUnreadable
                    ? u"; no project is known."_s
                    : u"; only the projects it still holds whole are known."_s);
    }
    if (const std::optional<QString> unreadable = unreadableFileText()) {
        return theProjectList() + *unreadable + u"; no project is known."_s;
    }
    return std::nullopt;
}

QString projectListWriteFailureMessage(const ProjectListWriteFailure& failure)
{
    if (!failure.damage) {
        return theProjectList() + u" could not be written ("_s + writeFailureCause() +
               u"); nothing was changed."_s;
    }
    const QString kept =
        failure.damage->keptCopy.isEmpty()
            ? u"no copy of it could be kept"_s
            : u"the damaged list was kept in "_s + escapeControls(failure.damage->keptCopy);
    return theProjectList() + damageText(*failure.damage) + u"; nothing was changed ("_s + kept +
           u")."_s;
}
