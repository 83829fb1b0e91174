// The file system on Windows. Every call takes the wide-character name, so any name
// Windows can hold opens; Pelmar holds names as UTF-8 (see pathOfName).
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <utility>

#include "platform/FileReasons.h"
#include "platform/Files.h"

namespace pelmar {

namespace {

std::string utf8Of(std::wstring_view wide) {
    if (wide.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wideOf(std::string_view utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The system's own text for an error code, without its closing line end.
std::string reasonOf(DWORD err) {
    wchar_t* text = nullptr;
    DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = n && text ? std::wstring(text, n) : L"Error " + std::to_wstring(err);
    if (text) LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) wide.pop_back();
    return utf8Of(wide);
}

bool fail(std::string* reason, DWORD err) {
    if (reason) *reason = reasonOf(err);
    return false;
}

std::uint64_t combined(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

// Other programs may go on reading, writing, renaming or deleting the file while Pelmar
// has it open: the logging program keeps its log open and appends to it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
    bool close() {
        if (!valid()) return true;
        return CloseHandle(release()) != 0;
    }

private:
    HANDLE h_;
};

// The path Windows resolved for an open file or folder, every link followed; empty where it
// cannot tell.
std::wstring finalPathOf(HANDLE h) {
    std::wstring path(512, L'\0');
    for (;;) {
        DWORD n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(n + 1);
    }
}

std::wstring finalPathOf(const fs::path& path) {
    Handle h(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return h.valid() ? finalPathOf(h.get()) : std::wstring();
}

// Whether a resolved path is the folder `root` (resolved too) or lies below it; names are
// compared as Windows compares them, without regard to case.
bool isAtOrBelow(const std::wstring& root, const std::wstring& real, bool below) {
    if (real.empty() || real.size() < root.size()) return false;
    if (CompareStringOrdinal(root.data(), static_cast<int>(root.size()), real.data(), static_cast<int>(root.size()),
                             TRUE) != CSTR_EQUAL) {
        return false;
    }
    if (real.size() == root.size()) return !below;
    return real[root.size()] == L'\\' || (!root.empty() && root.back() == L'\\');
}

// What an open may refuse besides what the system refuses.
struct OpenRules {
    bool create = false;
    bool noLink = false;                 // Pelmar's own file: no link of any kind
    bool oneName = false;                // no second name (hard link)
    bool emptied = false;                // emptied once it is found to be a file it may write
    const std::wstring* root = nullptr;  // written: it must lie below this resolved folder
};

// Only files on a disk are read or written: a pipe or a device in a file's place would
// make a read wait for ever or never end, and a folder is no file. A file of Pelmar's own
// (never the log) must be no link: through a symbolic or a hard link, emptying or writing it
// would change the file it shares, which may be the log itself or a file outside the folder.
// A file written must lie in the application folder, however links and junctions in it lead.
HANDLE openRegular(const fs::path& path, DWORD access, const OpenRules& rules, std::string* reason) {
    auto refuse = [reason](std::string_view why) {
        if (reason) *reason = why;
        return INVALID_HANDLE_VALUE;
    };
    if (rules.root && !isAtOrBelow(*rules.root, finalPathOf(path.parent_path()), false)) {
        return refuse(kLeadsOutReason);
    }
    DWORD flags = FILE_ATTRIBUTE_NORMAL | (rules.noLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    DWORD disposition = rules.create ? OPEN_ALWAYS : OPEN_EXISTING;
    Handle h(CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr));
    if (!h.valid()) {
        DWORD err = GetLastError();
        // A folder cannot be opened as a file; say so rather than "Access is denied".
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return refuse(kIsAFolderReason);
        }
        fail(reason, err);
        return INVALID_HANDLE_VALUE;
    }
    if (GetFileType(h.get()) != FILE_TYPE_DISK) return refuse(kNotAFileReason);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) {
        fail(reason, GetLastError());
        return INVALID_HANDLE_VALUE;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return refuse(kIsAFolderReason);
    if (rules.noLink && ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || info.nNumberOfLinks > 1)) {
        return refuse(kLinkedReason);
    }
    if (rules.oneName && info.nNumberOfLinks > 1) return refuse(kSecondNameReason);
    if (rules.root && !isAtOrBelow(*rules.root, finalPathOf(h.get()), true)) return refuse(kLeadsOutReason);
    if (rules.emptied) {
        FILE_END_OF_FILE_INFO end{};
        if (!SetFileInformationByHandle(h.get(), FileEndOfFileInfo, &end, sizeof end)) {
            fail(reason, GetLastError());
            return INVALID_HANDLE_VALUE;
        }
    }
    return h.release();
}

FileStatus statusOf(HANDLE h) {
    FileStatus result;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return result;
    // A file deleted while open keeps its name until the last handle goes: it is gone all the same.
    FILE_STANDARD_INFO standard{};
    if (GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) && standard.DeletePending) {
        return result;
    }
    result.exists = true;
    result.isFolder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    result.size = combined(info.nFileSizeHigh, info.nFileSizeLow);
    result.names = info.nNumberOfLinks;
    // FILETIME counts 100 ns steps; only changes of it matter, so its epoch is kept.
    result.modifiedNs =
        static_cast<std::int64_t>(combined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)) *
        100;
    // Which file the path leads to: the volume and the file's index on it.
    result.device = info.dwVolumeSerialNumber;
    result.file = combined(info.nFileIndexHigh, info.nFileIndexLow);
    return result;
}

bool seekTo(HANDLE h, std::uint64_t offset) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) != 0;
}

constexpr DWORD kChunk = 1u << 30;

class WindowsInput : public InputFile {
public:
    explicit WindowsInput(HANDLE h) : h_(h) {}

    long long read(char* buffer, std::size_t size) override {
        DWORD n = 0;
        if (!ReadFile(h_.get(), buffer, static_cast<DWORD>(std::min<std::size_t>(size, kChunk)), &n, nullptr)) {
            error_ = reasonOf(GetLastError());
            return -1;
        }
        return n;
    }
    bool seek(std::uint64_t offset) override {
        if (seekTo(h_.get(), offset)) return true;
        error_ = reasonOf(GetLastError());
        return false;
    }
    std::string error() const override { return error_; }
    FileStatus status() override { return statusOf(h_.get()); }

private:
    Handle h_;
    std::string error_;
};

class WindowsOutput : public OutputFile {
public:
    explicit WindowsOutput(HANDLE h) : h_(h) {}

    bool write(const char* data, std::size_t size) override {
        while (size > 0) {
            DWORD n = 0;
            if (!WriteFile(h_.get(), data, static_cast<DWORD>(std::min<std::size_t>(size, kChunk)), &n, nullptr)) {
                return failed(GetLastError());
            }
            if (n == 0) return failed(ERROR_WRITE_FAULT);
            data += n;
            size -= n;
        }
        return true;
    }
    bool seek(std::uint64_t offset) override { return seekTo(h_.get(), offset) || failed(GetLastError()); }
    bool truncate(std::uint64_t size) override {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
        return SetFileInformationByHandle(h_.get(), FileEndOfFileInfo, &end, sizeof end) || failed(GetLastError());
    }
    // Returns only when the file's data and size are on the disk.
    bool sync() override { return FlushFileBuffers(h_.get()) || failed(GetLastError()); }
    bool close() override { return h_.close() || failed(GetLastError()); }
    std::string error() const override { return error_; }
    FileStatus status() override { return statusOf(h_.get()); }
    bool position(std::uint64_t& offset) override {
        LARGE_INTEGER zero{}, at{};
        if (!SetFilePointerEx(h_.get(), zero, &at, FILE_CURRENT)) return failed(GetLastError());
        offset = static_cast<std::uint64_t>(at.QuadPart);
        return true;
    }

private:
    bool failed(DWORD err) {
        error_ = reasonOf(err);
        return false;
    }
    Handle h_;
    std::string error_;
};

}  // namespace

std::unique_ptr<InputFile> Files::openRead(const fs::path& path, std::string* reason) {
    HANDLE h = openRegular(path, GENERIC_READ, {}, reason);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<WindowsInput>(h);
}

std::unique_ptr<OutputFile> Files::openWrite(const fs::path& path, WriteMode mode, std::string* reason) {
    // Only a file that Pelmar writes anew is ever created: never the log. A handle that may
    // only append writes at the end, in one piece, whatever another program appended.
    const DWORD access =
        (mode == WriteMode::Append ? FILE_APPEND_DATA | SYNCHRONIZE : GENERIC_WRITE) | FILE_READ_ATTRIBUTES;
    OpenRules rules;
    rules.create = mode == WriteMode::Truncate || mode == WriteMode::Over;
    rules.emptied = mode == WriteMode::Truncate;
    rules.noLink = rules.create || mode == WriteMode::Own;
    rules.oneName = true;
    rules.root = rootFor(path);
    HANDLE h = openRegular(path, access, rules, reason);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<WindowsOutput>(h);
}

FileStatus Files::status(const fs::path& path) {
    // Opened for no access at all, so neither a sharing mode nor a folder stands in the way.
    Handle h(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid()) return {};
    return statusOf(h.get());
}

bool Files::createFolder(const fs::path& path, std::string* reason) {
    if (!mayChange(path, reason)) return false;
    // A link or junction in the folder's place that leads out.
    auto inside = [&] {
        const std::wstring* root = rootFor(path);
        if (!root || isAtOrBelow(*root, finalPathOf(path), true)) return true;
        if (reason) *reason = kLeadsOutReason;
        return false;
    };
    if (CreateDirectoryW(path.c_str(), nullptr)) return inside();
    DWORD err = GetLastError();
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (err == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return inside();
    }
    return fail(reason, err);
}

std::vector<FolderEntry> Files::listFolder(const fs::path& path, bool hidden, std::string* reason) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileExW((path / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD err = GetLastError();
        if (err != ERROR_FILE_NOT_FOUND) fail(reason, err);
        return entries;
    }
    do {
        std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        FolderEntry e;
        // Windows hides by attribute; a leading dot is an ordinary name there.
        e.hidden = found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        if (e.hidden && !hidden) continue;
        e.isFolder = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        e.name = utf8Of(name);
        // A name with a lone surrogate has no UTF-8 form and could not be opened again.
        if (wideOf(e.name) != name) continue;
        entries.push_back(std::move(e));
    } while (FindNextFileW(find, &found));
    DWORD err = GetLastError();
    FindClose(find);
    if (err != ERROR_NO_MORE_FILES) fail(reason, err);
    return entries;
}

bool Files::removeFile(const fs::path& path, std::string* reason) {
    if (!mayChange(path, reason)) return false;
    return DeleteFileW(path.c_str()) || fail(reason, GetLastError());
}

// A folder in the new name's place is never replaced: the system refuses to.
bool Files::renameFile(const fs::path& from, const fs::path& to, bool replace, std::string* reason) {
    // A refusal keeps its own reason, not whatever error the system last had.
    if (!mayChange(from, reason) || !mayChange(to, reason)) return false;
    return MoveFileExW(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0) ||
           fail(reason, GetLastError());
}

// A folder opened for writing can be flushed like a file, which puts its entries on the disk.
// A file system that cannot flush a folder (some network shares) refuses it as a function it
// lacks; there the flushes of the files themselves are all there is, and the save goes on.
bool Files::syncFolder(const fs::path& path, std::string* reason) {
    Handle h(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid()) return fail(reason, GetLastError());
    if (FlushFileBuffers(h.get())) return true;
    DWORD err = GetLastError();
    return err == ERROR_INVALID_FUNCTION || err == ERROR_NOT_SUPPORTED || fail(reason, err);
}

namespace {

// The byte the lock covers lies far beyond what the file holds: a lock keeps others from
// reading what it covers, and the holder's process id must stay readable.
constexpr DWORD kLockedByteHigh = 0x40000000;  // byte 2^62

class WindowsLock : public FileLock {
public:
    explicit WindowsLock(HANDLE h) : h_(h) {}

private:
    Handle h_;  // closing the handle, or the end of the process, releases the lock
};

LockAttempt tryLock(const fs::path& path, const std::wstring& root, std::string* reason) {
    LockAttempt attempt;
    if (!root.empty() && !isAtOrBelow(root, finalPathOf(path.parent_path()), false)) {
        if (reason) *reason = kLeadsOutReason;
        return attempt;
    }
    // The holder cuts the file to write its id: through a link that would cut another.
    Handle h(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.valid()) {
        fail(reason, GetLastError());
        return attempt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        info.nNumberOfLinks > 1 || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (reason) *reason = kLinkedReason;
        return attempt;
    }
    if (!root.empty() && !isAtOrBelow(root, finalPathOf(h.get()), true)) {
        if (reason) *reason = kLeadsOutReason;
        return attempt;
    }
    OVERLAPPED at{};
    at.OffsetHigh = kLockedByteHigh;
    if (!LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD err = GetLastError();
        if (err == ERROR_LOCK_VIOLATION || err == ERROR_SHARING_VIOLATION || err == ERROR_IO_PENDING) {
            attempt.busy = true;
            char text[24];
            DWORD n = 0;
            if (seekTo(h.get(), 0) && ReadFile(h.get(), text, sizeof text, &n, nullptr)) {
                for (DWORD i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) attempt.holder += text[i];
            }
        } else {
            fail(reason, err);
        }
        return attempt;
    }
    // Cut to the id's length rather than emptied: the file keeps its clusters.
    const std::string id = std::to_string(GetCurrentProcessId());
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(id.size());
    DWORD n = 0;
    if (SetFileInformationByHandle(h.get(), FileEndOfFileInfo, &end, sizeof end) && seekTo(h.get(), 0) &&
        !WriteFile(h.get(), id.data(), static_cast<DWORD>(id.size()), &n, nullptr)) {
        // The id only names the holder in another window's message.
    }
    attempt.lock = std::make_unique<WindowsLock>(h.release());
    return attempt;
}

}  // namespace

LockAttempt Files::lock(const fs::path& path, std::chrono::milliseconds wait, std::string* reason) {
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(wait.count());
    for (;;) {
        const std::wstring* root = rootFor(path);
        LockAttempt attempt = tryLock(path, root ? *root : std::wstring(), reason);
        if (!attempt.busy || GetTickCount64() >= until) return attempt;
        Sleep(20);
    }
}

void Files::keepWritesIn(const fs::path& folder) {
    writeFolder_ = fs::absolute(folder).lexically_normal();
    writeRoot_ = finalPathOf(folder);
    if (writeRoot_.empty()) writeRoot_ = writeFolder_.native();
}

bool Files::mayChange(const fs::path& path, std::string* reason) const {
    const std::wstring* root = rootFor(path);
    if (!root || isAtOrBelow(*root, finalPathOf(path.parent_path()), false)) return true;
    if (reason) *reason = kLeadsOutReason;
    return false;
}

fs::path pathOfName(std::string_view name) { return fs::path(wideOf(name)); }

std::string nameOfPath(const fs::path& path) { return utf8Of(path.native()); }

std::string displayPath(const fs::path& path) {
    fs::path native = path;
    native.make_preferred();
    return utf8Of(native.native());
}

}  // namespace pelmar

#endif  // _WIN32
