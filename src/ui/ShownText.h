#pragma once

#include <QString>
#include <filesystem>
#include <string_view>

#include "core/TextSource.h"

namespace pelmar::ui {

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
