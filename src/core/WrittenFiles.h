#pragma once

#include <string_view>

#include "core/Names.h"

namespace pelmar {

// Every file and folder Pelmar creates, appends to, empties, renames or removes, with the
// guard that its writes get. The guards are those of platform/Files.h, and every write goes
// through it with the application folder kept (Files::keepWritesIn): whatever links stand in
// the folder, no file outside it changes. Each guard refuses with a reason in words that says
// what to do.
enum class WriteGuard {
    // The host's log: never created, written in place and appended to. A symbolic link is
    // followed only to a file of the application folder; a file with a second name (a hard
    // link) is not written. Reading follows any link.
    HostLog,
    // A file of Pelmar's own: created or emptied, written, cut. Never through a link of any
    // kind (symbolic, hard, junction or reparse point), never a folder, pipe or device.
    Own,
    // As Own, written whole under a name of its own and renamed over its place when complete:
    // the rename replaces the name, never a file a link leads to, and never a folder.
    OwnRenamed,
    // A folder Pelmar creates and writes its files in: one that leads out of the application
    // folder is refused.
    Folder,
    // A file the operator chose in a dialog, written where it was chosen: whole under a
    // temporary name, never through a link, and renamed over the chosen name.
    Chosen,
    // The view's settings, outside the application folder by design: written by Qt, which
    // follows a link, so a link in its place is refused and the setting not written.
    Settings,
};

struct WrittenFile {
    // Below the application folder as Context::appPath takes it; "*": the log's name; "?":
    // anywhere the operator chooses.
    std::string_view path;
    std::string_view writes;
    WriteGuard guard;
};

inline constexpr WrittenFile kWrittenFiles[] = {
    {"\\*", "the log: its stamps written in place, the space for them appended", WriteGuard::HostLog},
    {kTempFile, "the new text of a save", WriteGuard::Own},
    {kSaveMarkerFile, "the record of a save under way", WriteGuard::Own},
    {kSaveLockFile, "the lock of the folder's saves; the holder's process id", WriteGuard::Own},
    {kBackupFolder, "the backup folder", WriteGuard::Folder},
    {kBackupMarkerFile, "the marker written at every start", WriteGuard::Own},
    {"\\PelmarBackup\\*_Log_*.bak", "a backup of the log, written as \"….bak.partial\"", WriteGuard::OwnRenamed},
    {"\\PelmarBackup\\*.undo", "the undo journal of a log, compacted as \"….undo.new\" and renamed",
     WriteGuard::OwnRenamed},
    {"?", "an ADIF export or a PDF of labels, where the operator chose", WriteGuard::Chosen},
    {"pelmar.ini", "the remembered log folder, in the user's settings folder", WriteGuard::Settings},
};

}  // namespace pelmar
