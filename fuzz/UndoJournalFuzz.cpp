// The undo journal beside the backups, which anyone may have edited or a crash cut short.
// Any text parses without harm; every save it reads writes back as a record that reads as
// itself; and the text cut at any byte reads as a prefix of its saves.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "logfiles/engine/UndoJournal.h"

namespace {

using namespace pelmar;
using namespace pelmar::fuzzing;

bool same(const JournalSave& a, const JournalSave& b) {
    if (a.number != b.number || a.logname != b.logname || a.stamps.size() != b.stamps.size()) return false;
    if (eightDigitDate(a.when) != eightDigitDate(b.when)) return false;
    for (std::size_t i = 0; i < a.stamps.size(); ++i) {
        const JournalStamp &x = a.stamps[i], &y = b.stamps[i];
        if (x.line != y.line || x.field != y.field || x.stamp != y.stamp || x.after != y.after) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const Journal j = parseJournal(raw);
    for (const JournalSave& s : j.saves) {
        check(s.number <= j.lastNumber);
        const Journal again = parseJournal(formatSave(s));
        check(again.saves.size() == 1 && same(again.saves[0], s));
    }
    const Journal cut = parseJournal(raw.substr(0, size / 2));
    check(cut.saves.size() <= j.saves.size());
    for (std::size_t i = 0; i < cut.saves.size(); ++i) check(same(cut.saves[i], j.saves[i]));
    return 0;
}
