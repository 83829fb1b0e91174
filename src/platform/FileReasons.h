#pragma once

#include <string_view>

namespace pelmar {

// The reasons in words that the file system gives, on both systems, where a file is not one
// Pelmar may open as asked; each says what to do about it.

inline constexpr std::string_view kIsAFolderReason =
    "It is a folder, not a file. Move the folder away, then try again.";
inline constexpr std::string_view kNotAFileReason =
    "It is a pipe, a device or a socket, not a file. Remove it, then try again.";
inline constexpr std::string_view kLinkLoopReason =
    "It is a link that leads to no file (links that lead to each other). Remove it, then try again.";
inline constexpr std::string_view kLinkedReason =
    "It is a link to another file, and Pelmar writes its own files only where no link stands. Remove the link, "
    "then try again: Pelmar makes the file anew.";
inline constexpr std::string_view kSecondNameReason =
    "The file has a second name (a hard link, as some backup programs make one): writing it would change the file "
    "under that name too. Make it a file of its own (copy it, then put the copy in its place), then try again.";
inline constexpr std::string_view kLeadsOutReason =
    "It leads out of the application folder through a link, and Pelmar changes no file outside that folder. Put "
    "the file or folder itself in place of the link, then try again.";

}  // namespace pelmar
