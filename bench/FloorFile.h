/*
 * Owns one file descriptor from the constructor's open to close() or the destructor. read() and
 * write() move along the file's own position, while readAt() and writeAt() take an offset and
 * leave that position alone, so the two kinds can be mixed. Failing calls end in fail(), which
 * reads errno and so must directly follow the system call.
 */
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace pelmar::bench {

// A file of the floors: plain POSIX calls, and any failure ends the program with the path
// and the system's reason, since a floor that did less than its work would flatter Pelmar.
class FloorFile {
public:
    // The mode 0666 matters only when the flags create the file, and the umask narrows it.
    FloorFile(const std::filesystem::path& path, int flags)
        : path_(path), fd_(::open(path.c_str(), flags | O_CLOEXEC, 0666)) {
        if (fd_ < 0) fail("open");
    }
    // An error from this close goes unreported; a writer that wants to hear of it calls close()
    // first.
    ~FloorFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    FloorFile(const FloorFile&) = delete;
    FloorFile& operator=(const FloorFile&) = delete;

    std::uint64_t size() const {
        struct stat status {};
        if (::fstat(fd_, &status) != 0) fail("size");
        return static_cast<std::uint64_t>(status.st_size);
    }
    // Up to `size` bytes from `offset`; fewer only at the end of the file.
    std::size_t readAt(char* to, std::size_t size, std::uint64_t offset) const {
        // pread may return less than asked, so it is repeated until the buffer is full or it
        // returns 0. With 10 bytes in the file, 8 asked from offset 6 give 4.
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::pread(fd_, to + got, size - got, static_cast<off_t>(offset + got));
            if (n < 0) fail("read");
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }
    // One system call, so a short count does not mean the end of the file; 0 does.
    std::size_t read(char* to, std::size_t size) {
        const ssize_t n = ::read(fd_, to, size);
        if (n < 0) fail("read");
        return static_cast<std::size_t>(n);
    }
    void write(const char* from, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd_, from, size);
            // Zero counts as failure too, or the loop could spin without progress.
            if (n <= 0) fail("write");
            from += n;
            size -= static_cast<std::size_t>(n);
        }
    }
    void writeAt(const char* from, std::size_t size, std::uint64_t offset) {
        while (size > 0) {
            const ssize_t n = ::pwrite(fd_, from, size, static_cast<off_t>(offset));
            if (n <= 0) fail("write");
            from += n;
            offset += static_cast<std::uint64_t>(n);
            size -= static_cast<std::size_t>(n);
        }
    }
    void truncate(std::uint64_t size) {
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) fail("cut");
    }
    void sync() {
        // fdatasync writes the data and the size needed to read it back, but may skip details such
        // as timestamps.
        if (::fdatasync(fd_) != 0) fail("flush");
    }
    void close() {
        if (::close(fd_) != 0) fail("close");
        // Keeps the destructor from closing the number again, which may by then belong to another
        // file.
        fd_ = -1;
    }

private:
    [[noreturn]] void fail(const char* what) const {
        std::fprintf(stderr, "floor: cannot %s %s: %s\n", what, path_.string().c_str(), std::strerror(errno));
        std::exit(1);
    }

    std::filesystem::path path_;
    int fd_;
};

}  // namespace pelmar::bench
