#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Files.h"

namespace pelmar::testing {

// The real disk on a script: a hook runs before every file operation, writes can go to the
// disk in small pieces, and failures are injected by path. Every operation that changes a
// file (open for writing, each piece written, seek, truncate, sync, close, remove, folder
// sync, folder creation, rename) is one change, counted in `changes`, so a test can stop the
// process between any two, or drop every change from one of them on.
class ScriptedFiles : public Files {
public:
    enum class Op {
        OpenRead,
        Status,
        OpenWrite,
        Write,
        Seek,
        Truncate,
        Sync,
        Close,
        Remove,
        SyncFolder,
        CreateFolder,
        Rename
    };

    struct WriteFailure {
        std::uint64_t afterBytes;  // counted over every write to the path since the test began
        int error;
        bool once = false;  // the next writes succeed again
    };

    // Runs before each operation, with the number of changes made before it.
    std::function<void(Op, const fs::path&)> before;
    // Runs after each write, seek and cut of an open file that reached the disk.
    std::function<void(Op, const fs::path&)> after;
    std::size_t piece = 0;  // when above 0, writes reach the disk in pieces of at most this size
    bool realSync = true;   // false: syncs count as changes but do not wait for the disk
    // From this change on every change is dropped: it reports success and leaves the disk as
    // it was, as if the process had been killed there. Reads still see the disk.
    int dropFrom = -1;

    std::map<fs::path, int> failOpenRead;
    std::map<fs::path, int> failOpenWrite;
    std::map<fs::path, WriteFailure> failWrite;
    std::map<fs::path, int> failSync;
    std::set<fs::path> failRemove;
    std::optional<std::string> lockedBy;              // another window holds every lock, with this process id
    std::map<fs::path, int> failRename;               // by the new name
    std::map<fs::path, std::uint64_t> failReadAfter;  // reads of the path fail after so many bytes

    int changes = 0;
    std::map<fs::path, std::uint64_t> bytesWritten;
    // Every write that reached the disk, in order: the file, where it went and how much.
    struct Written {
        fs::path path;
        std::uint64_t at;
        std::uint64_t size;
    };
    std::vector<Written> writes;
    std::map<fs::path, int> opened;  // openRead and openWrite calls per path

    std::unique_ptr<InputFile> openRead(const fs::path& path, std::string* reason) override {
        look(Op::OpenRead, path);
        ++opened[path];
        if (auto it = failOpenRead.find(path); it != failOpenRead.end()) return fail(it->second, reason), nullptr;
        auto real = Files::openRead(path, reason);
        if (auto it = failReadAfter.find(path); real && it != failReadAfter.end()) {
            return std::make_unique<Input>(std::move(real), it->second);
        }
        return real;
    }

    std::unique_ptr<OutputFile> openWrite(const fs::path& path, WriteMode mode, std::string* reason) override {
        const bool dropped = change(Op::OpenWrite, path);
        ++opened[path];
        if (auto it = failOpenWrite.find(path); it != failOpenWrite.end()) return fail(it->second, reason), nullptr;
        if (dropped) return std::make_unique<Output>(*this, path, nullptr, false);
        auto real = Files::openWrite(path, mode, reason);
        if (!real) return nullptr;
        return std::make_unique<Output>(*this, path, std::move(real), mode == WriteMode::Append);
    }

    FileStatus status(const fs::path& path) override {
        look(Op::Status, path);
        return Files::status(path);
    }

    bool removeFile(const fs::path& path, std::string* reason) override {
        if (change(Op::Remove, path)) return true;
        if (failRemove.count(path)) return fail(EACCES, reason), false;
        return Files::removeFile(path, reason);
    }

    bool syncFolder(const fs::path& path, std::string* reason) override {
        if (change(Op::SyncFolder, path)) return true;
        return realSync ? Files::syncFolder(path, reason) : true;
    }

    LockAttempt lock(const fs::path& path, std::chrono::milliseconds wait, std::string* reason) override {
        if (!lockedBy) return Files::lock(path, wait, reason);
        LockAttempt busy;
        busy.busy = true;
        busy.holder = *lockedBy;
        return busy;
    }

    bool createFolder(const fs::path& path, std::string* reason) override {
        if (change(Op::CreateFolder, path)) return true;
        return Files::createFolder(path, reason);
    }

    bool renameFile(const fs::path& from, const fs::path& to, bool replace, std::string* reason) override {
        if (change(Op::Rename, to)) return true;
        if (auto it = failRename.find(to); it != failRename.end()) return fail(it->second, reason), false;
        return Files::renameFile(from, to, replace, reason);
    }

    static std::string reasonOf(int error) { return std::system_category().message(error); }

private:
    class Input : public InputFile {
    public:
        Input(std::unique_ptr<InputFile> real, std::uint64_t failAfter) : real_(std::move(real)), left_(failAfter) {}
        long long read(char* buffer, std::size_t size) override {
            if (left_ == 0) {
                error_ = reasonOf(EIO);
                return -1;
            }
            const long long n = real_->read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(size, left_)));
            if (n < 0) error_ = real_->error();
            if (n > 0) left_ -= static_cast<std::uint64_t>(n);
            return n;
        }
        std::string error() const override { return error_; }

    private:
        std::unique_ptr<InputFile> real_;
        std::uint64_t left_;
        std::string error_;
    };

    // With no real file, one whose opening was dropped: every change to it is dropped too.
    class Output : public OutputFile {
    public:
        Output(ScriptedFiles& files, fs::path path, std::unique_ptr<OutputFile> real, bool appends)
            : files_(files), path_(std::move(path)), real_(std::move(real)), appends_(appends) {}

        bool write(const char* data, std::size_t size) override {
            while (size > 0) {
                std::size_t n = files_.piece > 0 ? std::min(size, files_.piece) : size;
                if (files_.change(Op::Write, path_) || !real_) {
                    data += n;
                    size -= n;
                    continue;
                }
                std::uint64_t& total = files_.bytesWritten[path_];
                if (auto it = files_.failWrite.find(path_); it != files_.failWrite.end()) {
                    WriteFailure f = it->second;
                    if (total + n > f.afterBytes) {
                        std::size_t part = total < f.afterBytes ? static_cast<std::size_t>(f.afterBytes - total) : 0;
                        if (part > 0 && real_->write(data, part)) total += part;
                        if (f.once) files_.failWrite.erase(it);
                        error_ = reasonOf(f.error);
                        return false;
                    }
                }
                std::error_code ec;
                const std::uint64_t at = appends_ ? fs::file_size(path_, ec) : at_;
                if (!real_->write(data, n)) return keep(false);
                files_.writes.push_back({path_, at, n});
                at_ = at + n;
                if (files_.after) files_.after(Op::Write, path_);
                total += n;
                data += n;
                size -= n;
            }
            return true;
        }
        bool seek(std::uint64_t offset) override {
            if (files_.change(Op::Seek, path_) || !real_) return true;
            at_ = offset;
            return keep(real_->seek(offset));
        }
        bool truncate(std::uint64_t size) override {
            if (files_.change(Op::Truncate, path_) || !real_) return true;
            const bool ok = keep(real_->truncate(size));
            if (ok && files_.after) files_.after(Op::Truncate, path_);
            return ok;
        }
        bool sync() override {
            if (files_.change(Op::Sync, path_) || !real_) return true;
            if (auto it = files_.failSync.find(path_); it != files_.failSync.end()) {
                error_ = reasonOf(it->second);
                return false;
            }
            return files_.realSync ? keep(real_->sync()) : true;
        }
        bool close() override {
            // A dropped close leaves the real file open until this object goes, which no
            // change of the disk's content can tell apart.
            if (files_.change(Op::Close, path_) || !real_) return true;
            return keep(real_->close());
        }
        FileStatus status() override { return real_ ? real_->status() : FileStatus{}; }
        bool position(std::uint64_t& offset) override { return real_ && real_->position(offset); }
        std::string error() const override { return error_; }

    private:
        bool keep(bool ok) {
            if (!ok) error_ = real_->error();
            return ok;
        }
        ScriptedFiles& files_;
        fs::path path_;
        std::unique_ptr<OutputFile> real_;
        bool appends_;
        std::uint64_t at_ = 0;  // where the next write goes, as far as seeks tell
        std::string error_;
    };

    void look(Op op, const fs::path& path) {
        if (before) before(op, path);
    }
    // True when the change is to be dropped.
    bool change(Op op, const fs::path& path) {
        look(op, path);
        const bool drop = dropFrom >= 0 && changes >= dropFrom;
        ++changes;
        return drop;
    }
    static void fail(int error, std::string* reason) {
        if (reason) *reason = reasonOf(error);
    }
};

}  // namespace pelmar::testing
