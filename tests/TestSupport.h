#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "commands/Events.h"
#include "core/Context.h"
#include "testing/CountingFiles.h"
#include "testing/FixedClock.h"
#include "testing/LineIndexOf.h"
#include "testing/RecordingMessageBoxes.h"

namespace pelmar::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end of the test.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("pelmar-test-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    // A folder another process made, as a child process of a test uses its parent's; it stays.
    explicit TempFolder(fs::path existing) : path_(std::move(existing)), owned_(false) {}
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ec;
        if (owned_) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    bool owned_ = true;
};

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `bytes` at `at` of the file, as a program that appends by seeking to the end it
// found and writing there does.
inline void writeAt(const fs::path& path, std::uint64_t at, const std::string& bytes) {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(at));
    out << bytes;
}

// A file hidden as the platform hides files: by a name that begins with "." or, on Windows,
// where such a name is an ordinary one, by the hidden attribute.
void writeHiddenFile(const fs::path& path, const std::string& bytes);

// A file opened for appending as a logging program opens its log: each append is one write
// that lands at the end, whatever others wrote. On Windows with the sharing given (by
// default reading and writing, not deleting).
class Appender {
public:
    explicit Appender(const fs::path& path, unsigned long windowsSharing = 3);
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;
    ~Appender();
    bool opened() const;
    bool append(const std::string& bytes);

private:
    void* handle_ = nullptr;  // Windows
    int fd_ = -1;             // POSIX
};

// Whether this Windows program runs under Wine, whose appends are not atomic between two
// processes: two writing at the end at once may write over each other's bytes.
bool underWine();

// Makes link a symbolic link to target; false where the system makes none (Windows for a
// user without the right, Wine), a failure of the test for any other reason.
bool makeSymlink(const fs::path& target, const fs::path& link);

// Lines joined with CR LF after each, as Pelmar writes them.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

// An application folder with a context over test doubles, its list handlers connected.
struct Harness {
    TempFolder folder;
    RecordingMessageBoxes messages;
    FixedClock clock;
    CountingFiles files;
    Context ctx{folder.path(), messages, clock, files};

    Harness() { connectSelectionHandlers(ctx); }

    fs::path path(const std::string& name) const { return folder.path() / pathOfName(name); }
    void writeLog(const std::string& bytes, const std::string& name = "MixW2.log") { writeFile(path(name), bytes); }
};

}  // namespace pelmar::testing
