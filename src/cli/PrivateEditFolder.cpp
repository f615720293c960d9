#include "PrivateEditFolder.h"

#include "DescriptorWrite.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class PrivateEditFolderText
{
    Q_DECLARE_TR_FUNCTIONS(PrivateEditFolder)
};

// A runtime folder that others can enter or that another user owns would show them the text:
// there is no fallback to a shared folder such as /tmp.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat status = {};
    return path.startsWith('/') && ::lstat(path.constData(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

constexpr char folderPrefix[] = "/quorvel-edit-";

bool writeNewFile(const QByteArray& path, const QByteArray& content)
{
    const int descriptor =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    // The mode asked for at creation may have been narrowed by the umask, never widened; this
    // sets it exactly.
    const bool written = ::fchmod(descriptor, 0600) == 0 && writeAll(descriptor, content);
    return ::close(descriptor) == 0 && written;
}

// Deeper than any editor nests its backup or undo folders; each level holds a buffer on the stack.
constexpr int deepestFolder = 16;

bool isDots(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void removeEntriesAt(int folder, int depth);

// A folder the editor made goes with everything in it, whatever mode it was given.
bool removeSubfolder(int parent, const char* name, int depth)
{
    if (depth < deepestFolder) {
        constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int descriptor = ::openat(parent, name, flags);
        if (descriptor < 0 && errno == EACCES && ::fchmodat(parent, name, 0700, 0) == 0) {
            descriptor = ::openat(parent, name, flags);
        }
        if (descriptor >= 0) {
            removeEntriesAt(descriptor, depth + 1);
            ::close(descriptor);
        }
    }
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

bool removeEntry(int folder, const char* name, int depth)
{
    if (::unlinkat(folder, name, 0) == 0) {
        return true;
    }
    return errno == EISDIR && removeSubfolder(folder, name, depth);
}

// getdents64 rather than readdir, which allocates and may not run in a signal handler. Read
// again from the start after a removal, since removing entries while reading may skip some.
void removeEntriesAt(int folder, int depth)
{
    // Entries can be removed only from a folder this user may write to.
    ::fchmod(folder, 0700);
    alignas(dirent64) char entries[1024];
    bool removedAny = true;
    bool empty = false;
    while (removedAny && !empty && ::lseek(folder, 0, SEEK_SET) == 0) {
        removedAny = false;
        empty = true;
        ssize_t size = 0;
        while ((size = ::getdents64(folder, entries, sizeof entries)) > 0) {
            for (ssize_t offset = 0; offset < size;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
                offset += entry->d_reclen;
                if (isDots(entry->d_name)) {
                    continue;
                }
                empty = false;
                removedAny = removeEntry(folder, entry->d_name, depth) || removedAny;
            }
        }
    }
}

void removeEntries(const char* folder)
{
    const int descriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    removeEntriesAt(descriptor, 0);
    ::close(descriptor);
}

} // namespace

PrivateEditFolder::PrivateEditFolder(QByteArray folder) : m_folder(std::move(folder)) {}

PrivateEditFolder::~PrivateEditFolder()
{
    if (!m_kept) {
        removeFolder(m_folder.constData());
    }
}

std::unique_ptr<PrivateEditFolder>
PrivateEditFolder::create(const QString& fileName, const QByteArray& content, QString& failure)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!isPrivateFolder(runtime)) {
        failure = PrivateEditFolderText::tr(
            "quorvel edit: $XDG_RUNTIME_DIR is unset or not a folder that only you "
            "can enter, so the text has nowhere private to go; nothing was opened.");
        return nullptr;
    }
    QByteArray folder = runtime + folderPrefix + "XXXXXX";
    if (!::mkdtemp(folder.data())) {
        failure = PrivateEditFolderText::tr(
            "quorvel edit: can't make a folder in $XDG_RUNTIME_DIR; nothing was opened.");
        return nullptr;
    }
    std::unique_ptr<PrivateEditFolder> made(new PrivateEditFolder(folder));
    const QByteArray file = folder + '/' + QFile::encodeName(fileName);
    if (!writeNewFile(file, content)) {
        failure = PrivateEditFolderText::tr(
            "quorvel edit: can't write the text to edit; nothing was opened.");
        return nullptr;
    }
    made->m_filePath = QFile::decodeName(file);
    return made;
}

std::optional<QByteArray> PrivateEditFolder::readFile() const
{
    struct stat status = {};
    // The editor may have left a link in the file's place; what it points to is not the text.
    if (::lstat(QFile::encodeName(m_filePath).constData(), &status) != 0 ||
        !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return RegularFile::read(m_filePath);
}

bool PrivateEditFolder::keep(const QByteArray& bytes)
{
    // The editor's swap and backup files hold the text too, at modes it chose.
    removeEntries(m_folder.constData());
    m_kept = writeNewFile(QFile::encodeName(m_filePath), bytes);
    return m_kept;
}

bool PrivateEditFolder::isKeptFile(const QString& path)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return isPrivateFolder(runtime) && isPrivateFolder(folder) &&
           folder.startsWith(runtime + folderPrefix) &&
           !folder.mid(runtime.size() + 1).contains('/');
}

void PrivateEditFolder::removeKept(const QString& path)
{
    if (isKeptFile(path)) {
        removeFolder(QFile::encodeName(QFileInfo(path).absolutePath()).constData());
    }
}

void PrivateEditFolder::removeFolder(const char* folder)
{
    // An editor may add files while the first pass runs (a swap file on its way out): a few
    // passes, until the folder itself can go.
    for (int pass = 0; pass < 3; ++pass) {
        removeEntries(folder);
        if (::rmdir(folder) == 0 || errno != ENOTEMPTY) {
            return;
        }
    }
}
