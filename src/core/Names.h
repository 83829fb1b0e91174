#pragma once

#include <string_view>

namespace pelmar {

// Names that several parts of Pelmar share, each defined once.

// The files and folders of the application folder, as texts for Context::appPath: "\"
// separates the parts below the folder.
inline constexpr std::string_view kDefaultLog = "MixW2.log";  // a file name, not a path
inline constexpr std::string_view kBackupFolder = "\\PelmarBackup";
inline constexpr std::string_view kBackupMarkerFile = "\\PelmarBackup\\sysdat.dat";
inline constexpr std::string_view kModesFile = "\\PelmarModes.txt";
inline constexpr std::string_view kTempFile = "\\temp.dat";
inline constexpr std::string_view kSaveMarkerFile = "\\temp.dat.pending";
inline constexpr std::string_view kSaveLockFile = "\\temp.dat.lock";  // locked while a save runs; never removed

// The first items of the filter menus. As a filter value each lets every line pass.
inline constexpr std::string_view kAllBands = "All Bands";
inline constexpr std::string_view kAllModes = "All Modes";

// The heading above the grid; while the grid shows a page of a longer search, the page
// follows it.
inline constexpr std::string_view kLogDataHeading = "Log Data";

// The two captions of the "Select Logfile" menu item, which tell whether the list is open.
inline constexpr std::string_view kSelectLogfile = "Select Logfile";
inline constexpr std::string_view kCloseLogfileList = "Close List of Logfiles";

}  // namespace pelmar
