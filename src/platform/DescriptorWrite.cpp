/*
 * Advances through the buffer with repeated write(2) calls until nothing remains; an empty array
 * succeeds without a call.
 */
#include "DescriptorWrite.h"

#include <cerrno>
#include <unistd.h>

bool writeAll(int descriptor, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (written <= 0) {
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}
