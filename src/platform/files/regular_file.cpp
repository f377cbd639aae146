/*
 * Opens a path without blocking, checks the open descriptor, then reports why the file is refused
 * or reads it whole. Both public checks build an OpenFile and ask refusal() first. Reading goes on
 * through the same descriptor, so the file that passed the checks is the one read, even if the
 * path is replaced meanwhile.
 */
#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lh {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& path)
        // Without O_NONBLOCK opening a named pipe waits for a writer, forever if none comes.
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

    // Empty when the file can be read: open, regular, within the limit.
    std::string refusal(size_t maxBytes, bool& missing, bool& tooLarge, off_t& size) {
        missing = false;
        tooLarge = false;
        if (fd_ < 0) {
            missing = errno == ENOENT;
            return missing ? "is not there" : std::string("cannot be opened (") + std::strerror(errno) + ")";
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
        // Type goes before size, because st_size is a byte length only for a regular file.
        if (!S_ISREG(st.st_mode)) return std::string("is ") + kindOf(st.st_mode) + ", not a regular file";
        if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
            tooLarge = true;
            return "is larger than " + SizeText(maxBytes);
        }
        size = st.st_size;
        return {};
    }

private:
    int fd_;
};

}  // namespace

// Picks the largest unit that divides evenly, so nothing is rounded: 1572864 gives "1536 KiB",
// 1500 gives "1500 bytes".
std::string SizeText(size_t bytes) {
    if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string CheckRegularFile(const std::filesystem::path& path, size_t maxBytes, bool* missing) {
    OpenFile file(path);
    bool gone = false, tooLarge = false;
    off_t size = 0;
    std::string why = file.refusal(maxBytes, gone, tooLarge, size);
    if (missing) *missing = gone;
    // A missing file is no refusal here, so its message is dropped and `missing` alone tells.
    return gone ? std::string() : why;
}

FileText ReadRegularFile(const std::filesystem::path& path, size_t maxBytes) {
    FileText out;
    OpenFile file(path);
    off_t size = 0;
    out.error = file.refusal(maxBytes, out.missing, out.tooLarge, size);
    if (!out.ok()) return out;
    out.text.reserve(static_cast<size_t>(size));
    char buffer[64 * 1024];
    // Runs until end of file or past the limit, by one buffer at most. With a limit of 100, a
    // 100-byte file needs a second read to see the end; a 101st byte ends the loop and is refused
    // below.
    while (out.text.size() <= maxBytes) {
        const ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            out.error = std::string("cannot be read (") + std::strerror(errno) + ")";
            // A failed read leaves no partial text for the caller.
            out.text.clear();
            return out;
        }
        out.text.append(buffer, static_cast<size_t>(got));
    }
    if (out.text.size() > maxBytes) {
        out.tooLarge = true;
        out.error = "is larger than " + SizeText(maxBytes);
        out.text.clear();
    }
    return out;
}

}  // namespace lh
