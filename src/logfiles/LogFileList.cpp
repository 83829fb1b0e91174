#include "logfiles/LogFileList.h"

#include "core/Context.h"

namespace pelmar {

// TODO(logfiles): the log-file list and backup deletion.
void SelLogFile_Click(Context& ctx) { (void)ctx; }
int FileNamesFromFolder(Context& ctx, const std::filesystem::path& Folder, const std::string& Pattern,
                        std::vector<std::string>& sArray, bool Hidden) {
    (void)ctx, (void)Folder, (void)Pattern, (void)sArray, (void)Hidden;
    return 0;
}
void Display_ListOfLogfiles(Context& ctx) { ctx.win.ListOfLogfiles.visible = true; }
void ListOfLogfiles_Click(Context& ctx) { (void)ctx; }
void DelBakFiles_Click(Context& ctx) { (void)ctx; }

}  // namespace pelmar
