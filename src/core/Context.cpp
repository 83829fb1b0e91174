#include "core/Context.h"

namespace pelmar {

Context::Context(std::filesystem::path folder, MessageBoxes& messageBoxes, Clock& systemClock, Files& fileSystem)
    : appFolder(std::move(folder)), messages(messageBoxes), clock(systemClock), files(fileSystem) {
    // Whatever links stand in the folder, no file outside it changes.
    files.keepWritesIn(appFolder);
}

std::filesystem::path Context::appPath(std::string_view backslashPath) const {
    return pathBelow(appFolder, backslashPath);
}

std::filesystem::path Context::logPath() const { return appFolder / pathOfName(state.logname); }

}  // namespace pelmar
