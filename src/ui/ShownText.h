#pragma once

#include <QString>
#include <string_view>

namespace pelmar::ui {

// Where a model text comes from decides how its bytes are shown.
enum class TextSource {
    Log,         // the log and the modes file: Windows-1252
    FileSystem,  // file names, paths and the system's reasons: the file system's encoding
};

QString shownText(std::string_view bytes, TextSource source);

}  // namespace pelmar::ui
