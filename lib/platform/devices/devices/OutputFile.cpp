/*
 * Appends bytes to a file held through one descriptor, with -1 meaning closed. Open stores the
 * descriptor only once the lock is held, so a failed Open leaves the object closed.
 */
#include "devices/OutputFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace devices {

TOutputFile::~TOutputFile() { Close(); }

void TOutputFile::Open(const std::string& fileName) {
    Close();
    fileName_ = fileName;
    // Checked before the open, since O_CREAT would make the file exist; it only chooses which
    // exception a failure raises.
    const bool existed = ::access(fileName.c_str(), F_OK) == 0;
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const std::string reason = std::strerror(errno);
        if (existed) throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
    }
    // LOCK_NB makes a held lock fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
    }
    fd_ = fd;
}

void TOutputFile::Write(std::string_view bytes) {
    if (fd_ < 0) throw EWriteError("Stream write error");
    std::size_t done = 0;
    // One write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at offset
    // 4 with 6 left.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EWriteError("Stream write error: \"" + fileName_ + "\". " + std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
}

void TOutputFile::Close() noexcept {
    if (fd_ < 0) return;
    ::close(fd_);  // releases the lock too
    fd_ = -1;
}

}  // namespace devices
