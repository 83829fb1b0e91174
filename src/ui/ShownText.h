#pragma once

#include <QString>
#include <filesystem>
#include <string_view>

namespace pelmar::ui {

// Where a model text comes from decides how its bytes are shown.
enum class TextSource {
    Log,         // the log and the modes file: Windows-1252
    FileSystem,  // file names, paths and the system's reasons: UTF-8
};

QString shownText(std::string_view bytes, TextSource source);

// A path as the system writes it: its own separators, decoded as the file system encodes names.
QString shownPath(const std::filesystem::path& path);

// A single-line text from a file (a call, a mode, a user, a file name) is shown at most this
// many characters long, cut and followed by an ellipsis: a title, a menu or a label several
// megabytes long stalls the window or is refused by the window system. The model keeps the
// whole text, and every comparison uses it.
inline constexpr int kShownLength = 256;
QString shownLine(std::string_view bytes, TextSource source);

}  // namespace pelmar::ui
