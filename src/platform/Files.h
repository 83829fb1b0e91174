#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelmar {

namespace fs = std::filesystem;

struct FileStatus {
    bool exists = false;
    bool isFolder = false;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // modification time in nanoseconds
    std::uint64_t device = 0;     // with `file`, which file a path leads to (device and inode, or
    std::uint64_t file = 0;       // volume serial number and file index); 0 where unknown
    std::uint64_t names = 0;      // how many names (hard links) the file has; 0 where unknown
};

// True when both paths lead to one file, through links or not; false where it cannot be told.
inline bool sameFile(const FileStatus& a, const FileStatus& b) {
    return a.exists && b.exists && a.file != 0 && a.device == b.device && a.file == b.file;
}

// True when both are one file of the same size and modification time: as far as can be
// told, unchanged between them.
inline bool unchangedFile(const FileStatus& before, const FileStatus& after) {
    return sameFile(before, after) && before.size == after.size && before.modifiedNs == after.modifiedNs;
}

struct FolderEntry {
    std::string name;  // as Pelmar holds names (see pathOfName)
    bool isFolder = false;
    bool hidden = false;
};

// An open file read in blocks, from the start or from where it was moved to.
class InputFile {
public:
    virtual ~InputFile() = default;
    // Bytes read into buffer; 0 at the end of the file. On failure returns -1 and keeps the
    // reason in error().
    virtual long long read(char* buffer, std::size_t size) = 0;
    // Moves to offset from the start. On failure returns false and keeps the reason in
    // error(); a file that cannot move, the default, returns false.
    virtual bool seek(std::uint64_t offset) {
        (void)offset;
        return false;
    }
    // The system's reason of the last failure; empty before any. Cannot fail.
    virtual std::string error() const = 0;
    // The open file's size, time and identity. On failure returns a status whose exists is false.
    virtual FileStatus status() { return {}; }
};

// An open file written in order, from the position it was opened or moved to.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Writes all of data. On failure returns false and keeps the reason in error(); some of
    // the bytes may have been written.
    virtual bool write(const char* data, std::size_t size) = 0;
    // Moves to offset from the start. On failure returns false and keeps the reason in error().
    virtual bool seek(std::uint64_t offset) = 0;
    // Cuts or extends the file to size. On failure returns false and keeps the reason in error().
    virtual bool truncate(std::uint64_t size) = 0;
    // Flushes the file's data to the disk. On failure returns false and keeps the reason in
    // error(); what was written may then be lost in a crash.
    virtual bool sync() = 0;
    // Closes the file; every later call fails. On failure returns false and keeps the reason
    // in error(): a write may not have reached the file.
    virtual bool close() = 0;
    // The system's reason of the last failure; empty before any. Cannot fail.
    virtual std::string error() const = 0;
    // The open file's size, time and identity. On failure returns a status whose exists is false.
    virtual FileStatus status() { return {}; }
    // Where the next write goes: for a file opened to append, the end of what the last write
    // added. On failure, or where it cannot be told (the default), returns false and leaves
    // offset alone.
    virtual bool position(std::uint64_t& offset) {
        (void)offset;
        return false;
    }
};

// Every mode refuses a file with a second name (a hard link): writing it would change the
// file under that name too, wherever it stands.
enum class WriteMode {
    Truncate,  // create, or empty an existing file; never through a link
    Over,      // as Truncate, but an existing file is written over from its start instead of
               // emptied (on ext4 emptying a file and flushing it again costs more than
               // writing it over); the writer cuts it to what it wrote before it flushes
    Keep,      // open an existing file for writing without emptying it; never creates one
    Own,       // as Keep, for a file of Pelmar's own (never the log): never through a link,
               // so a link planted in the folder cannot make Pelmar write into another file
    Append,    // open an existing file so that each write lands at its end in one piece, after
               // whatever another program appended; never creates one
};

// A lock that one process at a time holds; the system releases it when the process ends,
// however it ends.
class FileLock {
public:
    virtual ~FileLock() = default;
};

struct LockAttempt {
    std::unique_ptr<FileLock> lock;  // null when busy or failed
    bool busy = false;               // another process holds it
    std::string holder;              // then the process id that holder wrote into the file
};

// The file system as the procedures use it. Failures come back as a null result or false,
// with the system's reason in *reason (when reason is not null). Files are opened only when
// they are regular files: a folder, a pipe or a device in a file's place is refused. Other
// programs may read, write and delete a file while Pelmar has it open.
class Files {
public:
    virtual ~Files() = default;
    // Opens a file to read from its start. On failure returns nullptr and stores the reason in *reason.
    virtual std::unique_ptr<InputFile> openRead(const fs::path& path, std::string* reason);
    // Opens a file to write as `mode` says. On failure returns nullptr and stores the reason
    // in *reason; a file that the mode does not create is then not created.
    virtual std::unique_ptr<OutputFile> openWrite(const fs::path& path, WriteMode mode, std::string* reason);
    // What lies at path, through links. On failure, and where nothing lies, returns a status
    // whose exists is false.
    virtual FileStatus status(const fs::path& path);
    // Creates a folder; one that stands already is success. On failure returns false and
    // stores the reason in *reason.
    virtual bool createFolder(const fs::path& path, std::string* reason);
    // Files and folders of a folder except "." and ".."; hidden ones too when asked. On failure
    // returns an empty list and stores the reason in *reason, which an empty folder leaves alone.
    virtual std::vector<FolderEntry> listFolder(const fs::path& path, bool hidden, std::string* reason);
    // Removes a file. On failure, a missing file too, returns false and stores the reason in *reason.
    virtual bool removeFile(const fs::path& path, std::string* reason);
    // Gives the file at `from` the name `to` in one step: at no moment is there neither the
    // old file nor the new one at `to`. With replace false an existing `to` is never
    // replaced, and the rename then fails. On failure returns false, stores the reason in
    // *reason and leaves both names as they were.
    virtual bool renameFile(const fs::path& from, const fs::path& to, bool replace, std::string* reason);
    // Flushes a folder's entries to the disk, so a created or removed name survives a crash.
    // On failure returns false and stores the reason in *reason.
    virtual bool syncFolder(const fs::path& path, std::string* reason);
    // Takes the lock of the file at path, creating the file when it is missing (it is never
    // removed, so every process locks the same file), waiting up to `wait` while another
    // holds it. The holder's process id goes into the file. While another holds it still,
    // returns no lock, busy and that holder's id; on failure returns no lock, busy false, and
    // stores the reason in *reason.
    virtual LockAttempt lock(const fs::path& path, std::chrono::milliseconds wait, std::string* reason);

    // From now on a file named below `folder` is written, created, renamed or removed, and a
    // lock taken, only if it lies in `folder` or below it however links in it lead (the folder
    // itself may be reached through one): anything else is refused, with the reason in words.
    // A path named outside the folder (a file the operator chose) is written where it leads.
    void keepWritesIn(const fs::path& folder);

private:
    bool mayChange(const fs::path& path, std::string* reason) const;
    // The resolved folder a write of `path` must stay in; null where none is kept.
    const fs::path::string_type* rootFor(const fs::path& path) const;
    fs::path::string_type writeRoot_;  // resolved; empty: anywhere
    fs::path writeFolder_;             // as named, absolute
};

// Pelmar holds a file name as bytes: the file system's own on POSIX, UTF-8 on Windows,
// whose names are UTF-16. A path is made from such a name only by pathOfName, and a listed
// name comes back by nameOfPath, so a name opens as it was listed; a shown name or path is
// decoded as UTF-8.
fs::path pathOfName(std::string_view name);
std::string nameOfPath(const fs::path& path);

// A name that stands for one file right in a folder: not empty, not "." or "..", and without
// a separator ("/"; on Windows also "\" and the ":" of a drive or a stream) or a NUL.
bool isPlainFileName(std::string_view name);

// The native path for messages, in the form names are held.
std::string displayPath(const fs::path& path);

// A path below folder from a text such as "\PelmarBackup\sysdat.dat": "\" separates parts.
fs::path pathBelow(const fs::path& folder, std::string_view backslashPath);

}  // namespace pelmar
