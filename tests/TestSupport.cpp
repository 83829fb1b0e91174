/*
 * Supplies the tests with file operations that differ between Windows and POSIX. An Appender opens
 * its file once and holds it until destruction, so its appends can interleave with other writers.
 * A failed open throws nothing: opened() tells it, and append() then returns false.
 */
#include "TestSupport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pelmar::testing {

#ifdef _WIN32
Appender::Appender(const fs::path& path, unsigned long windowsSharing) {
    // Append access without general write access makes the system put each write at the current
    // end; OPEN_EXISTING means a missing file is not created.
    HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, static_cast<DWORD>(windowsSharing), nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW fails with INVALID_HANDLE_VALUE, not null, so handle_ stays null and the other
    // methods need only a null test.
    if (h != INVALID_HANDLE_VALUE) handle_ = h;
}
Appender::~Appender() {
    if (handle_) CloseHandle(handle_);
}
bool Appender::opened() const { return handle_ != nullptr; }
bool Appender::append(const std::string& bytes) {
    DWORD n = 0;
    // A short write counts as failure too.
    return handle_ && WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
           n == bytes.size();
}
#else
// Without O_CREAT a missing file gives -1, which the destructor must not close.
Appender::Appender(const fs::path& path, unsigned long) : fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)) {}
Appender::~Appender() {
    if (fd_ >= 0) ::close(fd_);
}
bool Appender::opened() const { return fd_ >= 0; }
bool Appender::append(const std::string& bytes) {
    return fd_ >= 0 && ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}
#endif

void writeHiddenFile(const fs::path& path, const std::string& bytes) {
    writeFile(path, bytes);
#ifdef _WIN32
    // The attribute needs an existing file, hence after the write.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
#endif
}

bool underWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Only Wine's ntdll exports this function.
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

bool makeSymlink(const fs::path& target, const fs::path& link) {
#ifdef _WIN32
    // The standard library of MinGW makes no symbolic links; Windows makes them for users
    // with the right or in developer mode.
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        if (GetLastError() == ERROR_PRIVILEGE_NOT_HELD) return false;
        ADD_FAILURE() << "cannot make the link " << nameOfPath(link) << ", error " << GetLastError();
        return false;
    }
    // Wine 8 answers with an empty file that leads nowhere: no link at all.
    Files files;
    if (sameFile(files.status(link), files.status(target))) return true;
    DeleteFileW(link.c_str());
    return false;
#else
    // This overload throws on failure, which fails the test.
    fs::create_symlink(target, link);
    return true;
#endif
}

}  // namespace pelmar::testing
