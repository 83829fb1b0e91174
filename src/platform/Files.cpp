#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/FileReasons.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelmar {

#ifndef _WIN32  // the Windows file system is in FilesWindows.cpp
namespace {

std::string systemReason(int err) { return std::system_category().message(err); }

void setReason(std::string* reason, int err) {
    if (reason) *reason = systemReason(err);
}

int openNative(const fs::path& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int openAt(int dir, const fs::path& name, int flags) {
    int fd;
    do {
        fd = ::openat(dir, name.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The path the system resolved for an open file or folder; empty where it cannot tell.
std::string realPathOf(int fd) {
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char buffer[4096];
    const ssize_t n = ::readlink(link, buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string realPathOf(const fs::path& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string text = real;
    std::free(real);
    return text;
}

// Whether a resolved path lies in the folder `root` (resolved too); an unknown path does not.
bool isBelow(const std::string& root, const std::string& real) {
    if (real.empty()) return false;
    if (root == "/") return real[0] == '/';
    return real.size() > root.size() && real.compare(0, root.size(), root) == 0 && real[root.size()] == '/';
}

// What an open may refuse besides what the system refuses.
struct OpenRules {
    bool noLink = false;                // Pelmar's own file: no link of any kind
    bool oneName = false;               // no second name (hard link)
    bool emptied = false;               // emptied once it is found to be a file it may write
    const std::string* root = nullptr;  // written: it must lie below this resolved folder
};

constexpr int kNotAFile = -1, kLinked = -2, kSecondName = -3, kLeadsOut = -4, kLinkLoop = -5;

std::string reasonText(int err) {
    switch (err) {
        case kNotAFile: return std::string(kNotAFileReason);
        case kLinked: return std::string(kLinkedReason);
        case kSecondName: return std::string(kSecondNameReason);
        case kLeadsOut: return std::string(kLeadsOutReason);
        case kLinkLoop: return std::string(kLinkLoopReason);
        case EISDIR: return std::string(kIsAFolderReason);
        default: return systemReason(err);
    }
}

// The folder a written file goes into, opened, once it is known to lie below the root: the
// file is then opened in that folder, which no link swapped in meanwhile can move elsewhere.
int openFolderBelow(const fs::path& path, const std::string& root, int& err) {
    const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
    int dir = openNative(parent, O_RDONLY | O_DIRECTORY);
    if (dir < 0) {
        err = errno;
        return -1;
    }
    const std::string real = realPathOf(dir);
    if (real != root && !isBelow(root, real.empty() ? realPathOf(parent) : real)) {
        ::close(dir);
        err = kLeadsOut;
        return -1;
    }
    return dir;
}

// Only regular files are read or written: a pipe in a file's place would make the open or
// a read wait for ever, and a link to a device such as /dev/zero never ends. The open does
// not wait, so a pipe without a partner is refused at once. A file of Pelmar's own (never
// the log) must be no link: through a symbolic or a hard link, emptying or writing it would
// change the file it shares, which may be the log itself or a file outside the folder. A
// file written must lie in the application folder, however links in it lead.
int openRegular(const fs::path& path, int flags, const OpenRules& rules, std::string* reason) {
    int err = 0;
    int dir = AT_FDCWD;
    if (rules.root) dir = openFolderBelow(path, *rules.root, err);
    int fd = -1;
    if (!err) {
        const int all = flags | O_NONBLOCK | (rules.noLink ? O_NOFOLLOW : 0);
        fd = rules.root ? openAt(dir, path.filename(), all) : openNative(path, all);
        if (fd < 0) {
            err = errno;
            if (err == ENXIO) err = kNotAFile;  // a pipe nobody reads, or a socket
            if (err == ELOOP) err = rules.noLink ? kLinked : kLinkLoop;
        }
    }
    if (dir >= 0) ::close(dir);
    struct stat st {};
    if (!err && ::fstat(fd, &st) != 0) err = errno;
    if (!err && !S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;
    if (!err && rules.noLink && st.st_nlink > 1) err = kLinked;
    if (!err && rules.oneName && st.st_nlink > 1) err = kSecondName;
    if (!err && rules.root) {
        // Through a link of its own name the file may lie anywhere.
        const std::string real = realPathOf(fd);
        if (!isBelow(*rules.root, real.empty() ? realPathOf(path) : real)) err = kLeadsOut;
    }
    if (!err) {
        int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) err = errno;
    }
    // An empty file is left as it is: emptying it anyway makes ext4 take it for a file
    // rewritten in place and write all of it out when it is closed, holding up the close.
    while (!err && rules.emptied && st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
        if (errno != EINTR) err = errno;
    }
    if (!err) return fd;
    if (fd >= 0) ::close(fd);
    if (reason) *reason = reasonText(err);
    return -1;
}

FileStatus statusOf(const struct stat& st) {
    FileStatus result;
    result.exists = true;
    result.isFolder = S_ISDIR(st.st_mode);
    result.size = static_cast<std::uint64_t>(st.st_size);
    result.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    result.device = static_cast<std::uint64_t>(st.st_dev);
    result.file = static_cast<std::uint64_t>(st.st_ino);
    result.names = static_cast<std::uint64_t>(st.st_nlink);
    return result;
}

FileStatus statusOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    return statusOf(st);
}

class NativeInput : public InputFile {
public:
    explicit NativeInput(int fd) : fd_(fd) {}
    ~NativeInput() override { ::close(fd_); }

    long long read(char* buffer, std::size_t size) override {
        for (;;) {
            auto n = ::read(fd_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            error_ = systemReason(errno);
            return -1;
        }
    }
    bool seek(std::uint64_t offset) override {
        bool ok = ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
        if (!ok) error_ = systemReason(errno);
        return ok;
    }
    std::string error() const override { return error_; }
    FileStatus status() override { return statusOf(fd_); }

private:
    int fd_;
    std::string error_;
};

class NativeOutput : public OutputFile {
public:
    explicit NativeOutput(int fd) : fd_(fd) {}
    ~NativeOutput() override {
        if (fd_ >= 0) ::close(fd_);
    }

    bool write(const char* data, std::size_t size) override {
        while (size > 0) {
            auto n = ::write(fd_, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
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
        if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return fail(errno);
        return true;
    }
    bool truncate(std::uint64_t size) override {
        int rc;
        do {
            rc = ::ftruncate(fd_, static_cast<off_t>(size));
        } while (rc < 0 && errno == EINTR);
        if (rc < 0) return fail(errno);
        return true;
    }
    bool sync() override {
        if (::fsync(fd_) != 0) return fail(errno);
        return true;
    }
    bool close() override {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return fail(errno);
        return true;
    }
    std::string error() const override { return error_; }
    FileStatus status() override { return statusOf(fd_); }
    bool position(std::uint64_t& offset) override {
        off_t at = ::lseek(fd_, 0, SEEK_CUR);
        if (at < 0) return fail(errno);
        offset = static_cast<std::uint64_t>(at);
        return true;
    }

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
    int fd = openRegular(path, O_RDONLY, {}, reason);
    if (fd < 0) return nullptr;
    return std::make_unique<NativeInput>(fd);
}

std::unique_ptr<OutputFile> Files::openWrite(const fs::path& path, WriteMode mode, std::string* reason) {
    // Only a file that Pelmar writes anew is ever created: never the log.
    const bool creates = mode == WriteMode::Truncate || mode == WriteMode::Over;
    const int flags = creates ? O_WRONLY | O_CREAT : mode == WriteMode::Append ? O_WRONLY | O_APPEND : O_WRONLY;
    OpenRules rules;
    rules.noLink = creates || mode == WriteMode::Own;
    rules.oneName = true;
    rules.emptied = mode == WriteMode::Truncate;
    rules.root = rootFor(path);
    int fd = openRegular(path, flags, rules, reason);
    if (fd < 0) return nullptr;
    return std::make_unique<NativeOutput>(fd);
}

FileStatus Files::status(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return statusOf(st);
}

bool Files::createFolder(const fs::path& path, std::string* reason) {
    if (!mayChange(path, reason)) return false;
    std::error_code ec;
    if (fs::create_directory(path, ec) || (!ec && fs::is_directory(path, ec))) {
        // A link in the folder's place that leads out.
        const std::string* root = rootFor(path);
        if (!root || isBelow(*root, realPathOf(path))) return true;
        if (reason) *reason = kLeadsOutReason;
        return false;
    }
    if (reason) *reason = ec ? ec.message() : systemReason(EEXIST);
    return false;
}

std::vector<FolderEntry> Files::listFolder(const fs::path& path, bool hidden, std::string* reason) {
    std::vector<FolderEntry> entries;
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
        struct stat st {};
        e.isFolder = ::stat((path / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        e.name = std::move(name);
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    return entries;
}

bool Files::removeFile(const fs::path& path, std::string* reason) {
    if (!mayChange(path, reason)) return false;
    std::error_code ec;
    if (fs::remove(path, ec)) return true;
    if (reason) *reason = ec ? ec.message() : systemReason(ENOENT);
    return false;
}

bool Files::renameFile(const fs::path& from, const fs::path& to, bool replace, std::string* reason) {
    if (!mayChange(from, reason) || !mayChange(to, reason)) return false;
    if (replace) {
        // As for opening: only a file is replaced, never a pipe or a device in its place.
        struct stat st {};
        if (::lstat(to.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            if (reason) *reason = S_ISDIR(st.st_mode) ? std::string(kIsAFolderReason) : std::string(kNotAFileReason);
            return false;
        }
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        setReason(reason, errno);
        return false;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        setReason(reason, errno);
        return false;
    }
    // A file system without that kind of rename: a second name made only where none stands.
    if (::link(from.c_str(), to.c_str()) != 0) {
        setReason(reason, errno);
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

bool Files::syncFolder(const fs::path& path, std::string* reason) {
    int fd = openNative(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        setReason(reason, errno);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok) setReason(reason, errno);
    ::close(fd);
    return ok;
}

namespace {

// The byte the lock covers lies far beyond what the file holds: where locks keep others
// from reading what they cover, the holder's process id stays readable.
constexpr off_t kLockedByte = off_t(1) << 62;

class NativeLock : public FileLock {
public:
    explicit NativeLock(int fd) : fd_(fd) {}
    ~NativeLock() override { ::close(fd_); }

private:
    int fd_;
};

int lockByte(int fd, int command) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kLockedByte;
    range.l_len = 1;
    int rc;
    do {
        rc = ::fcntl(fd, command, &range);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

LockAttempt tryLock(const fs::path& path, const OpenRules& rules, std::string* reason) {
    LockAttempt attempt;
    // The holder cuts the file to write its id: through a link that would cut another.
    int fd = openRegular(path, O_RDWR | O_CREAT, rules, reason);
    if (fd < 0) return attempt;
    // A lock of the open file, not of the process, so that two windows of one process also
    // take turns; a lock of the process where the system has no other.
    int rc = lockByte(fd, F_OFD_SETLK);
    if (rc < 0 && errno == EINVAL) rc = lockByte(fd, F_SETLK);
    if (rc < 0) {
        const int err = errno;
        if (err == EAGAIN || err == EACCES) {
            attempt.busy = true;
            char text[24];
            ssize_t n = ::pread(fd, text, sizeof text, 0);
            for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) attempt.holder += text[i];
        } else {
            setReason(reason, err);
        }
        ::close(fd);
        return attempt;
    }
    // Cut to the id's length rather than emptied: the file keeps its block, which the file
    // system would otherwise free and take again at every save.
    // A file that names this process already, as after its last save, is left as it is.
    const std::string id = std::to_string(::getpid());
    char held[24];
    const ssize_t n = ::pread(fd, held, sizeof held, 0);
    const bool named = n == static_cast<ssize_t>(id.size()) && std::string_view(held, id.size()) == id;
    if (!named && ::ftruncate(fd, static_cast<off_t>(id.size())) == 0 && ::pwrite(fd, id.data(), id.size(), 0) < 0) {
        // The id only names the holder in another window's message.
    }
    attempt.lock = std::make_unique<NativeLock>(fd);
    return attempt;
}

}  // namespace

LockAttempt Files::lock(const fs::path& path, std::chrono::milliseconds wait, std::string* reason) {
    OpenRules rules;
    rules.noLink = true;
    rules.root = rootFor(path);
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        LockAttempt attempt = tryLock(path, rules, reason);
        if (!attempt.busy || std::chrono::steady_clock::now() >= until) return attempt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Files::keepWritesIn(const fs::path& folder) {
    writeFolder_ = fs::absolute(folder).lexically_normal();
    writeRoot_ = realPathOf(folder);
    if (writeRoot_.empty()) writeRoot_ = writeFolder_.string();
}

bool Files::mayChange(const fs::path& path, std::string* reason) const {
    const std::string* root = rootFor(path);
    if (!root) return true;
    const std::string parent = realPathOf(path.has_parent_path() ? path.parent_path() : fs::path("."));
    if (parent == *root || isBelow(*root, parent)) return true;
    if (reason) *reason = kLeadsOutReason;
    return false;
}

fs::path pathOfName(std::string_view name) { return fs::path(std::string(name)); }

std::string nameOfPath(const fs::path& path) { return path.string(); }

std::string displayPath(const fs::path& path) { return path.string(); }

#endif  // _WIN32

// Only links met below the folder can lead a write of Pelmar's out of it; a path named
// outside it was named so on purpose.
const fs::path::string_type* Files::rootFor(const fs::path& path) const {
    if (writeRoot_.empty()) return nullptr;
    std::error_code ec;
    const fs::path named = fs::absolute(path, ec);
    if (ec) return &writeRoot_;  // cannot tell: kept
    const fs::path within = named.lexically_normal().lexically_relative(writeFolder_);
    if (within.empty() || *within.begin() == "..") return nullptr;
    return &writeRoot_;
}

bool isPlainFileName(std::string_view name) {
#ifdef _WIN32
    constexpr std::string_view kNotInAName("/\\:\0", 4);
#else
    constexpr std::string_view kNotInAName("/\0", 2);
#endif
    return !name.empty() && name != "." && name != ".." && name.find_first_of(kNotInAName) == std::string_view::npos;
}

fs::path pathBelow(const fs::path& folder, std::string_view backslashPath) {
    fs::path result = folder;
    std::size_t start = 0;
    while (start <= backslashPath.size()) {
        std::size_t end = backslashPath.find('\\', start);
        if (end == std::string_view::npos) end = backslashPath.size();
        if (end > start) result /= pathOfName(backslashPath.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

}  // namespace pelmar
