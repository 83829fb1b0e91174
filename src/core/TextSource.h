#pragma once

namespace pelmar {

// Where a model text comes from decides how its bytes are shown.
enum class TextSource {
    Log,         // the log and the modes file: Windows-1252
    FileSystem,  // file names, paths and the system's reasons: UTF-8
};

}  // namespace pelmar
