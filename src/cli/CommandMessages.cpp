/*
 * Builds the sentences the terminal commands print about env files, profiles, the keyring and the
 * project list. Functions named for a problem return none when they find nothing to report; the
 * others always give a text. Causes are worked out by probing the disk when the message is built,
 * so they describe the state at that moment and not the failed call itself. Names and paths go
 * through escapeControls before they enter a sentence, and fragments such as damageText are
 * written to be joined directly to theProjectList().
 */
#include "CommandMessages.h"

#include "ControlEscapes.h"
#include "DesktopModuleLoader.h"
#include "DesktopServices.h"
#include "EnvFile.h"
#include "RegularFile.h"
#include "XdgPreferenceStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Lends the free functions a tr() whose translation context is "CommandMessages".
class CommandMessagesText
{
    Q_DECLARE_TR_FUNCTIONS(CommandMessages)
};

QString seeWithoutDesktop()
{
    return CommandMessagesText::tr("; see \u201CWithout a desktop\u201D in man quorvel");
}

// Where XdgPreferenceStore keeps the list of the user's configuration folder.
QString projectListPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           QString::fromUtf16(ProjectList::applicationId) + u'/' +
           QString::fromUtf16(ProjectList::preferenceKey) + u".json"_s;
}

QString theProjectList()
{
    return CommandMessagesText::tr("The project list %1").arg(escapeControls(projectListPath()));
}

QString projectCount(int count)
{
    return count == 1 ? CommandMessagesText::tr("%1 project").arg(count)
                      : CommandMessagesText::tr("%1 projects").arg(count);
}

// Continues a sentence that begins with the list's path, hence the leading space or colon. A
// wholly unreadable list is reported first, without a count. A cut-off list with two skipped
// entries gives " is cut off, and 2 projects in it can't be read"; one skipped entry without a cut
// gives ": 1 project in it can't be read".
QString damageText(const ProjectListDamage& damage)
{
    if (damage.isWhollyUnreadable) {
        return CommandMessagesText::tr(" isn't a readable project list");
    }
    const QString unread =
        CommandMessagesText::tr("%1 in it can't be read").arg(projectCount(damage.skippedEntries));
    if (damage.isCutOff) {
        return damage.skippedEntries > 0
                   ? CommandMessagesText::tr(" is cut off, and %1").arg(unread)
                   : CommandMessagesText::tr(" is cut off");
    }
    return CommandMessagesText::tr(": %1").arg(unread);
}

// What stands where the list is, when that is what keeps it from being read.
std::optional<QString> unreadableFileText()
{
    const QFileInfo file(projectListPath());
    // exists() follows links, so a link to nothing counts as absent there. The isSymLink() test
    // keeps such a link from passing as "no list yet"; it goes on to be reported as not a file.
    if (!file.exists() && !file.isSymLink()) {
        return std::nullopt;
    }
    if (!file.isFile()) {
        return CommandMessagesText::tr(" is not a file");
    }
    if (!file.isReadable()) {
        return CommandMessagesText::tr(" can't be read (no permission)");
    }
    return std::nullopt;
}

// Finds the likeliest cause by elimination: first what stands at the path, then the folder's
// permissions, then a general text when neither explains the failure.
QString writeFailureCause()
{
    const QFileInfo file(projectListPath());
    if (file.exists() && !file.isFile()) {
        return CommandMessagesText::tr("something that is not a file stands in its place");
    }
    const QString folder = file.absolutePath();
    // Creating or replacing an entry in a folder takes both write and search permission on it.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        return CommandMessagesText::tr("no permission to write in %1").arg(escapeControls(folder));
    }
    return CommandMessagesText::tr("the write failed");
}

QString fileKind(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return CommandMessagesText::tr("a folder");
    }
    if (S_ISFIFO(mode)) {
        return CommandMessagesText::tr("a named pipe");
    }
    if (S_ISSOCK(mode)) {
        return CommandMessagesText::tr("a socket");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return CommandMessagesText::tr("a device");
    }
    if (S_ISREG(mode)) {
        return CommandMessagesText::tr("a file");
    }
    return CommandMessagesText::tr("not a file");
}

QString linkTarget(const QString& path)
{
    return escapeControls(QFileInfo(path).symLinkTarget());
}

// A regular file that still does not read as text.
QString regularFileProblem(const QString& path, const struct stat& status)
{
    // access() follows links, so for a linked env file this asks about the target, the same file
    // that `status` describes.
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0) {
        return CommandMessagesText::tr("no permission to read it");
    }
    if (status.st_size > RegularFile::sizeLimit) {
        return CommandMessagesText::tr("it is larger than 16 MiB");
    }
    // Reached by elimination: the caller could not read the file as text, yet neither permission
    // nor size explains it.
    return CommandMessagesText::tr("it is not UTF-8 text");
}

} // namespace

std::optional<QString> envReadProblem(const QString& folder)
{
    const QString path = EnvFile::envPath(folder);
    // The real read is tried first, so a file or link that reads well is never questioned further.
    if (EnvFile::readText(path)) {
        return std::nullopt;
    }
    const QByteArray encoded = QFile::encodeName(path);
    struct stat entry = {};
    // lstat() describes the link itself where stat() would follow it, which is what lets a link be
    // told from its target below.
    if (::lstat(encoded.constData(), &entry) != 0) {
        // A missing env file is no problem to report; any other failure means that the entry could
        // not be examined.
        return errno == ENOENT
                   ? std::nullopt
                   : std::optional<QString>(CommandMessagesText::tr("no permission to look at it"));
    }
    if (!S_ISLNK(entry.st_mode)) {
        if (S_ISREG(entry.st_mode)) {
            return regularFileProblem(path, entry);
        }
        return CommandMessagesText::tr("it is %1").arg(fileKind(entry.st_mode));
    }
    struct stat target = {};
    // The entry is known to be a link here, so a failing stat() is reported as a link whose target
    // is missing.
    if (::stat(encoded.constData(), &target) != 0) {
        return CommandMessagesText::tr("it is a link to nothing (%1)").arg(linkTarget(path));
    }
    if (S_ISREG(target.st_mode)) {
        return regularFileProblem(path, target);
    }
    return CommandMessagesText::tr("it is a link to %1 (%2)")
        .arg(fileKind(target.st_mode), linkTarget(path));
}

std::optional<QString> envWriteProblem(const QString& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    struct stat status = {};
    // stat() follows links, so a project folder reached through a link is accepted.
    if (::stat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return CommandMessagesText::tr("its folder %1 is gone").arg(escapeControls(folder));
    }
    if (::access(encoded.constData(), W_OK | X_OK) != 0) {
        const QString folderText = escapeControls(folder);
        return errno == EROFS
                   ? CommandMessagesText::tr(
                         "no permission to write in %1 (a read-only file system)")
                         .arg(folderText)
                   : CommandMessagesText::tr("no permission to write in %1").arg(folderText);
    }
    return std::nullopt;
}

QString quotedName(const QString& name)
{
    return CommandMessagesText::tr("\u201C%1\u201D").arg(escapeControls(name));
}

QString profileOfProject(const QString& profile, const Project& project)
{
    // Both names are filled in by one arg() call, so a "%2" inside a profile's name stays as
    // typed; chained calls would replace it with the project's name.
    return CommandMessagesText::tr("%1 of %2")
        .arg(quotedName(profile), escapeControls(project.name));
}

QString noProfileMessage(const QString& profile, const Project& project)
{
    QStringList profiles;
    for (const QString& name : project.profiles) {
        profiles.append(escapeControls(name));
    }
    const QString name = quotedName(profile);
    const QString projectName = escapeControls(project.name);
    if (profiles.isEmpty()) {
        return CommandMessagesText::tr("No profile %1 in %2; it has no profiles yet.")
            .arg(name, projectName);
    }
    return CommandMessagesText::tr("No profile %1 in %2. Profiles: %3")
        .arg(name, projectName, profiles.join(CommandMessagesText::tr(", ")));
}

QString notTextMessage(const QString& profile)
{
    return CommandMessagesText::tr(
               "%1 is not text Quorvel can show: its stored bytes are not UTF-8")
        .arg(quotedName(profile));
}

QString noTextMessage(const ProfileRead& read, const QString& profile, const Project& project)
{
    // Bytes that are not text mean that the profile exists, so it must not be reported as missing;
    // every other read falls through to the list of known profiles.
    if (read.isNotText()) {
        return CommandMessagesText::tr("%1; it was left as it is.").arg(notTextMessage(profile));
    }
    return noProfileMessage(profile, project);
}

QString keyringMessage(KeyringState state)
{
    if (state == KeyringState::locked) {
        return CommandMessagesText::tr("The keyring is locked; unlock it and try again.");
    }
    // A keyring that is not locked gets the specific reason when the session lacks a bus or a
    // Secret Service, and the general advice otherwise.
    return keyringAbsenceMessage().value_or(
        CommandMessagesText::tr("The keyring can't be reached; start it and try again."));
}

std::optional<QString> keyringAbsenceMessage()
{
    switch (desktopServices().keyringAbsence()) {
    case KeyringAbsence::none:
        return std::nullopt;
    case KeyringAbsence::noSessionBus:
        return CommandMessagesText::tr(
                   "quorvel: no keyring can be reached (this session has no D-Bus session "
                   "bus)%1")
            .arg(seeWithoutDesktop());
    case KeyringAbsence::noSecretService:
        return CommandMessagesText::tr(
                   "quorvel: no keyring is running in this session (no Secret Service on the "
                   "session bus)%1")
            .arg(seeWithoutDesktop());
    }
    return std::nullopt;
}

std::optional<QString> projectListReadProblem()
{
    const XdgPreferenceStore preferences;
    const std::optional<PersistedProjects> own = loadOwnProjects(preferences);
    // Damage found while loading is preferred, since it can say how much of the list survived. The
    // look at the file itself follows for a list that reported no damage.
    if (own && own->damage) {
        return theProjectList() + damageText(*own->damage) +
               (own->damage->isWhollyUnreadable
                    ? CommandMessagesText::tr("; no project is known.")
                    : CommandMessagesText::tr(
                          "; only the projects it still holds whole are known."));
    }
    if (const std::optional<QString> unreadable = unreadableFileText()) {
        return theProjectList() + *unreadable + CommandMessagesText::tr("; no project is known.");
    }
    return std::nullopt;
}

QString projectListWriteFailureMessage(const ProjectListWriteFailure& failure)
{
    // Without damage the write itself failed, and its cause is looked up on the disk. With damage
    // the message tells what is wrong with the list and whether a copy was kept; an empty keptCopy
    // means there is none.
    if (!failure.damage) {
        return CommandMessagesText::tr("%1 could not be written (%2); nothing was changed.")
            .arg(theProjectList(), writeFailureCause());
    }
    const QString kept = failure.damage->keptCopy.isEmpty()
                             ? CommandMessagesText::tr("no copy of it could be kept")
                             : CommandMessagesText::tr("the damaged list was kept in %1")
                                   .arg(escapeControls(failure.damage->keptCopy));
    return CommandMessagesText::tr("%1%2; nothing was changed (%3).")
        .arg(theProjectList(), damageText(*failure.damage), kept);
}
