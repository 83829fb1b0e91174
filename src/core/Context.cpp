#include "core/Context.h"

#include "logfiles/LogFileList.h"
#include "search/CallsList.h"

namespace pelmar {

Context::Context(std::filesystem::path folder, MessageBoxes& messageBoxes, Clock& systemClock, Files& fileSystem)
    : appFolder(std::move(folder)), messages(messageBoxes), clock(systemClock), files(fileSystem) {
    win.callslist.setSelectionHandler([this] { Callslist_Click(*this); });
    win.ListOfLogfiles.setSelectionHandler([this] { ListOfLogfiles_Click(*this); });
}

std::filesystem::path Context::appPath(std::string_view backslashPath) const {
    return pathBelow(appFolder, backslashPath);
}

std::filesystem::path Context::logPath() const { return appFolder / state.logname; }

}  // namespace pelmar
