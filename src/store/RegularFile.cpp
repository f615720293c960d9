#include "RegularFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads to the end, but never more than sizeLimit + 1 bytes, so a file that grows while it is
// read is refused instead of followed.
std::optional<QByteArray> readAtMostLimit(int fd, qint64 expectedSize)
{
    QByteArray bytes;
    bytes.reserve(expectedSize + 1);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, got);
        if (bytes.size() > sizeLimit) {
            return std::nullopt;
        }
    }
}

} // namespace

std::optional<QByteArray> read(const QString& path)
{
    // Non-blocking, so that opening a named pipe with no writer returns at once; close-on-exec,
    // so that no command started meanwhile inherits it.
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        return std::nullopt;
    }
    struct stat status = {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > sizeLimit) {
        return std::nullopt;
    }
    return readAtMostLimit(file.get(), status.st_size);
}

} // namespace RegularFile
