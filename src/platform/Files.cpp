#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelmar {

namespace {

std::string systemReason(int err) { return std::system_category().message(err); }

void setReason(std::string* reason, int err) {
    if (reason) *reason = systemReason(err);
}

#ifdef _WIN32
int openNative(const fs::path& path, int flags) {
    int fd = -1;
    _wsopen_s(&fd, path.c_str(), flags | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    return fd;
}
#define PELMAR_READ _read
#define PELMAR_WRITE _write
#define PELMAR_CLOSE _close
#else
int openNative(const fs::path& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
#define PELMAR_READ ::read
#define PELMAR_WRITE ::write
#define PELMAR_CLOSE ::close

// Only regular files are read or written: a pipe in a file's place would make the open or
// a read wait for ever, and a link to a device such as /dev/zero never ends. The open does
// not wait, so a pipe without a partner is refused at once. A file that is emptied to be
// written anew (never the log) must be no link: through a symbolic or a hard link, emptying
// it would empty the file it shares, which may be the log itself.
int openRegular(const fs::path& path, int flags, bool emptied, std::string* reason) {
    constexpr int kNotAFile = -1, kLinked = -2;
    int fd = openNative(path, flags | O_NONBLOCK | (emptied ? O_NOFOLLOW : 0));
    int err = 0;
    if (fd < 0) {
        err = errno;
        if (err == ENXIO) err = kNotAFile;  // a pipe nobody reads, or a socket
        if (err == ELOOP && emptied) err = kLinked;
    }
    struct stat st{};
    if (!err && ::fstat(fd, &st) != 0) err = errno;
    if (!err && !S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;
    if (!err && emptied && st.st_nlink > 1) err = kLinked;
    if (!err) {
        int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) err = errno;
    }
    while (!err && emptied && ::ftruncate(fd, 0) != 0) {
        if (errno != EINTR) err = errno;
    }
    if (!err) return fd;
    if (fd >= 0) ::close(fd);
    if (reason) {
        *reason = err == kNotAFile ? "Not a file: a pipe, a device or a socket"
                  : err == kLinked ? "A link to another file, which Pelmar does not empty"
                                   : systemReason(err);
    }
    return -1;
}
#endif

class NativeInput : public InputFile {
public:
    explicit NativeInput(int fd) : fd_(fd) {}
    ~NativeInput() override { PELMAR_CLOSE(fd_); }

    long long read(char* buffer, std::size_t size) override {
        for (;;) {
            auto n = PELMAR_READ(fd_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            error_ = systemReason(errno);
            return -1;
        }
    }
    bool seek(std::uint64_t offset) override {
#ifdef _WIN32
        bool ok = _lseeki64(fd_, static_cast<long long>(offset), SEEK_SET) >= 0;
#else
        bool ok = ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
#endif
        if (!ok) error_ = systemReason(errno);
        return ok;
    }
    std::string error() const override { return error_; }

private:
    int fd_;
    std::string error_;
};

class NativeOutput : public OutputFile {
public:
    explicit NativeOutput(int fd) : fd_(fd) {}
    ~NativeOutput() override {
        if (fd_ >= 0) PELMAR_CLOSE(fd_);
    }

    bool write(const char* data, std::size_t size) override {
        while (size > 0) {
            auto n = PELMAR_WRITE(fd_, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(errno);
            }
            if (n == 0) return fail(EIO);
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    bool seek(std::uint64_t offset) override {
#ifdef _WIN32
        if (_lseeki64(fd_, static_cast<long long>(offset), SEEK_SET) < 0) return fail(errno);
#else
        if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return fail(errno);
#endif
        return true;
    }
    bool truncate(std::uint64_t size) override {
#ifdef _WIN32
        if (_chsize_s(fd_, static_cast<long long>(size)) != 0) return fail(errno);
#else
        int rc;
        do {
            rc = ::ftruncate(fd_, static_cast<off_t>(size));
        } while (rc < 0 && errno == EINTR);
        if (rc < 0) return fail(errno);
#endif
        return true;
    }
    bool sync() override {
#ifdef _WIN32
        if (_commit(fd_) != 0) return fail(errno);
#else
        if (::fsync(fd_) != 0) return fail(errno);
#endif
        return true;
    }
    bool close() override {
        int fd = fd_;
        fd_ = -1;
        if (PELMAR_CLOSE(fd) != 0) return fail(errno);
        return true;
    }
    std::string error() const override { return error_; }

private:
    bool fail(int err) {
        error_ = systemReason(err);
        return false;
    }
    int fd_;
    std::string error_;
};

}  // namespace

std::unique_ptr<InputFile> Files::openRead(const fs::path& path, std::string* reason) {
#ifdef _WIN32
    int fd = openNative(path, _O_RDONLY);
    if (fd < 0) setReason(reason, errno);
#else
    int fd = openRegular(path, O_RDONLY, false, reason);
#endif
    if (fd < 0) return nullptr;
    return std::make_unique<NativeInput>(fd);
}

std::unique_ptr<OutputFile> Files::openWrite(const fs::path& path, WriteMode mode, std::string* reason) {
#ifdef _WIN32
    int fd = openNative(path, _O_WRONLY | _O_CREAT | (mode == WriteMode::Truncate ? _O_TRUNC : 0));
    if (fd < 0) setReason(reason, errno);
#else
    int fd = openRegular(path, O_WRONLY | O_CREAT, mode == WriteMode::Truncate, reason);
#endif
    if (fd < 0) return nullptr;
    return std::make_unique<NativeOutput>(fd);
}

FileStatus Files::status(const fs::path& path) {
    FileStatus result;
#ifdef _WIN32
    std::error_code ec;
    auto st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return result;
    result.exists = true;
    result.isFolder = fs::is_directory(st);
    if (!result.isFolder) result.size = fs::file_size(path, ec);
    result.modifiedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            fs::last_write_time(path, ec).time_since_epoch()).count();
#else
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return result;
    result.exists = true;
    result.isFolder = S_ISDIR(st.st_mode);
    result.size = static_cast<std::uint64_t>(st.st_size);
    result.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    result.device = static_cast<std::uint64_t>(st.st_dev);
    result.file = static_cast<std::uint64_t>(st.st_ino);
#endif
    return result;
}

bool Files::createFolder(const fs::path& path, std::string* reason) {
    std::error_code ec;
    if (fs::create_directory(path, ec) || (!ec && fs::is_directory(path, ec))) return true;
    if (reason) *reason = ec ? ec.message() : systemReason(EEXIST);
    return false;
}

std::vector<FolderEntry> Files::listFolder(const fs::path& path, bool hidden, std::string* reason) {
    std::vector<FolderEntry> entries;
#ifdef _WIN32
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        FolderEntry e;
        try {
            e.name = it->path().filename().string();
        } catch (const std::system_error&) {
            continue;  // a name the code page cannot hold can be neither shown nor opened by its bytes
        }
        e.isFolder = it->is_directory(ec);
        DWORD attributes = GetFileAttributesW(it->path().c_str());
        e.hidden = attributes != INVALID_FILE_ATTRIBUTES &&
                   (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
        if (e.hidden && !hidden) continue;
        entries.push_back(std::move(e));
    }
    if (ec && reason) *reason = ec.message();
#else
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        setReason(reason, errno);
        return entries;
    }
    while (dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry e;
        e.hidden = name[0] == '.';
        if (e.hidden && !hidden) continue;
        struct stat st{};
        e.isFolder = ::stat((path / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        e.name = std::move(name);
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
#endif
    return entries;
}

bool Files::removeFile(const fs::path& path, std::string* reason) {
    std::error_code ec;
    if (fs::remove(path, ec)) return true;
    if (reason) *reason = ec ? ec.message() : systemReason(ENOENT);
    return false;
}

bool Files::syncFolder(const fs::path& path, std::string* reason) {
#ifdef _WIN32
    (void)path;
    (void)reason;
    return true;
#else
    int fd = openNative(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        setReason(reason, errno);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok) setReason(reason, errno);
    ::close(fd);
    return ok;
#endif
}

std::string displayPath(const fs::path& path) {
    fs::path native = path;
    native.make_preferred();
#ifdef _WIN32
    // A folder name the code page cannot hold would throw; a message shows it as UTF-8 bytes.
    try {
        return native.string();
    } catch (const std::system_error&) {
        const std::u8string utf8 = native.u8string();
        return std::string(utf8.begin(), utf8.end());
    }
#else
    return native.string();
#endif
}

fs::path pathBelow(const fs::path& folder, std::string_view backslashPath) {
    fs::path result = folder;
    std::size_t start = 0;
    while (start <= backslashPath.size()) {
        std::size_t end = backslashPath.find('\\', start);
        if (end == std::string_view::npos) end = backslashPath.size();
        if (end > start) result /= std::string(backslashPath.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

}  // namespace pelmar
