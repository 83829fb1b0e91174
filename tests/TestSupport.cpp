#include "TestSupport.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace pelmar::testing {

void writeHiddenFile(const fs::path& path, const std::string& bytes) {
    writeFile(path, bytes);
#ifdef _WIN32
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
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
    fs::create_symlink(target, link);
    return true;
#endif
}

}  // namespace pelmar::testing
